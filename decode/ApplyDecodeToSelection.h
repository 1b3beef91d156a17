#pragma once
// Runs a decode operation on a document's selected bytes and puts the result in their place.
// The view supplies its selection, turns redrawing off around the call, and afterwards selects
// the returned range, updates its scroll ranges, takes the focus and shows any error text in a
// message box with the error icon.
#include "document/ByteStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

struct DecodeApplyOutcome {
    bool changed = false;        // false: document and selection stay as they were
    Offset selectionStart = 0;   // the new bytes, to be selected (when changed)
    Offset selectionEnd = 0;
    std::string error;           // a message for the user, e.g. "ZLib Error: data error"
    std::string warning;         // beside a result the user must not take at face value
};

// [selectionStart, selectionEnd) in either order; the range is clamped to the document. When the
// operation produces something, the selected bytes are deleted and the result inserted at the
// start as one undo step, under the document's lock.
DecodeApplyOutcome ApplyDecodeToSelection(IByteStore& store, Offset selectionStart, Offset selectionEnd,
                                          int operation, const std::vector<uint8_t>& key);

}  // namespace orbvane
