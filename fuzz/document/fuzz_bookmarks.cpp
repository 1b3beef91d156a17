// The bookmark file reader on any bytes; whatever it returns must survive being written
// and read again unchanged.
#include "document/BookmarkFile.h"

#include <cstdlib>
#include <vector>

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that any read past the end is caught.
    std::vector<uint8_t> file(data, data + size);
    const std::vector<BookmarkRecord> records = ReadBookmarkRecords(file.data(), file.size());
    if (records.size() > kMaxStoredBookmarks)
        std::abort();
    const std::vector<uint8_t> written = WriteBookmarkRecords(records);
    std::vector<BookmarkRecord> reversed = ReadBookmarkRecords(written.data(), written.size());
    if (reversed.size() != records.size())
        std::abort();
    for (size_t i = 0; i < records.size(); ++i) {
        const BookmarkRecord& a = records[i];
        const BookmarkRecord& b = reversed[records.size() - 1 - i];  // stored last to first
        if (a.Offset != b.Offset || a.Length != b.Length || a.BackColor != b.BackColor ||
            a.TextColor != b.TextColor || a.Name != b.Name)
            std::abort();
    }
    return 0;
}
