#include "ApplyDecodeToSelection.h"

#include "RunDecode.h"

#include <algorithm>
#include <mutex>

DecodeApplyOutcome ApplyDecodeToSelection(IByteStore& store, int32_t selectionStart, int32_t selectionEnd,
                                          int operation, const std::vector<uint8_t>& key)
{
    DecodeApplyOutcome outcome;
    std::lock_guard<DocumentLock> lock(store.Lock());
    const int32_t length = store.GetLength();
    const int32_t start = std::clamp(std::min(selectionStart, selectionEnd), 0, length);
    const int32_t end = std::clamp(std::max(selectionStart, selectionEnd), 0, length);
    outcome.selectionStart = start;
    outcome.selectionEnd = end;

    const std::vector<uint8_t> selected = store.GetBytes(start, end);
    std::vector<uint8_t> result;
    if (!RunDecode(selected.data(), selected.size(), key, operation, result, outcome.error))
        return outcome;

    // Offsets are 32-bit: a result that would push the document past 2 GiB cannot be stored.
    const int64_t newLength = int64_t(length) - (end - start) + int64_t(result.size());
    if (newLength > INT32_MAX) {
        outcome.error = "The result is too large for the document.";
        return outcome;
    }

    store.ReplaceRange(start, end - start, result.data(), int32_t(result.size()));
    outcome.changed = true;
    outcome.selectionEnd = std::min(start + int32_t(result.size()), store.GetLength());
    return outcome;
}
