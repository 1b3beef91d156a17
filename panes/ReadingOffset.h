#pragma once
// Where the value and structure panes read in a hex view: the start of the selection, as the
// status bar's offset, or the caret when nothing is selected (the caret of a selection made
// forwards sits at its end).
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"

namespace orbvane {

inline int64_t ReadingOffset(const CZqView& view)
{
    const CZqByteControl* hex = view.HexControl();
    const HexSelection& selection = hex->GetSelection();
    return selection.IsEmpty() ? hex->CaretOffset() : selection.Start;
}

}  // namespace orbvane
