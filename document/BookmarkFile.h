#pragma once
// The bookmark file of a document: "ZQ", version 1, section records ended by six zero bytes,
// then 80-byte entries (offset, length, back colour, text colour, 32 UTF-16 name units),
// little-endian. Plain C++ so that the reader can be fuzzed without Qt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

struct BookmarkRecord {
    uint32_t Offset = 0;
    uint32_t Length = 0;
    uint32_t BackColor = 0;
    uint32_t TextColor = 0;
    std::u16string Name;  // at most 32 units; longer names are cut when written
};

constexpr size_t kBookmarkEntrySize = 80;
constexpr size_t kBookmarkNameUnits = 32;
// The count field of a section record is 16 bits wide.
constexpr size_t kMaxStoredBookmarks = 65535;

// The file for `records` in list order: entries are written from the last to the first.
// Records beyond kMaxStoredBookmarks are left out.
std::vector<uint8_t> WriteBookmarkRecords(const std::vector<BookmarkRecord>& records);

// Every entry that lies wholly inside the data, in file order. Never reads outside
// [data, data + size) and stops after kMaxStoredBookmarks entries, so a file whose sections
// all point at the same entries cannot make the work grow without bound.
std::vector<BookmarkRecord> ReadBookmarkRecords(const uint8_t* data, size_t size);

}  // namespace orbvane
