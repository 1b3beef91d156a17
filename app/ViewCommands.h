#pragma once
// What the frame asks of a document view: its selection for the status bar, and the
// commands routed to it. Kept in one place so the frame stays independent of the view's
// inner controls.
#include "commands/CommandId.h"
#include <cstdint>
#include <utility>

namespace orbvane {

class CZqView;

// [start, end) of the visible control's selection.
std::pair<int64_t, int64_t> ViewSelection(const CZqView& view);
bool ViewCommandEnabled(const CZqView& view, CommandId command);
void RunViewCommand(CZqView& view, CommandId command);
// The view's document has a path naming an existing file.
bool ViewPathIsExistingFile(const CZqView& view);

}  // namespace orbvane
