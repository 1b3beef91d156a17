/*
 * Clamps the selection to the document, decodes a copy of its bytes with RunDecode and replaces
 * the range only when decoding succeeds and the new length fits in 32-bit offsets. Everything runs
 * under the store's lock, so the length read first still holds when the range is replaced.
 */
#include "decode/ApplyDecodeToSelection.h"

#include "decode/RunDecode.h"

#include <algorithm>
#include <mutex>

namespace orbvane {

DecodeApplyOutcome ApplyDecodeToSelection(IByteStore& store, Offset selectionStart, Offset selectionEnd,
                                          int operation, const std::vector<uint8_t>& key)
{
    DecodeApplyOutcome outcome;
    std::lock_guard<DocumentLock> lock(store.Lock());
    const Offset length = store.GetLength();
    // Example: a selection from 10 to 4 in a 6-byte document becomes start 4, end 6.
    const Offset start = std::clamp<Offset>(std::min(selectionStart, selectionEnd), 0, length);
    const Offset end = std::clamp<Offset>(std::max(selectionStart, selectionEnd), 0, length);
    outcome.selectionStart = start;
    outcome.selectionEnd = end;

    const std::vector<uint8_t> selected = store.GetBytes(start, end);
    std::vector<uint8_t> result;
    // On failure, changed stays false and the outcome carries whatever error and warning RunDecode
    // set.
    if (!RunDecode(selected.data(), selected.size(), key, operation, result, outcome.error, &outcome.warning))
        return outcome;

    // Offsets are 32-bit: a result that would push the document past 2 GiB cannot be stored.
    const int64_t newLength = int64_t(length) - (end - start) + int64_t(result.size());
    if (newLength > INT32_MAX) {
        outcome.warning.clear();
        outcome.error = "The result is too large for the document.";
        return outcome;
    }

    store.ReplaceRange(start, end - start, result.data(), Offset(result.size()));
    outcome.changed = true;
    // The new selection covers exactly the inserted bytes; an empty result leaves start equal to
    // end.
    outcome.selectionEnd = std::min(start + Offset(result.size()), store.GetLength());
    return outcome;
}

}  // namespace orbvane
