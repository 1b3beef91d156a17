#include "document/BookmarkFile.h"

#include <algorithm>

namespace orbvane {

namespace {

constexpr uint8_t kSectionBookmarks = 1;
constexpr size_t kHeaderSize = 3;
constexpr size_t kRecordSize = 6;

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

}  // namespace

std::vector<uint8_t> WriteBookmarkRecords(const std::vector<BookmarkRecord>& records)
{
    const size_t count = std::min(records.size(), kMaxStoredBookmarks);
    std::vector<uint8_t> out{'Z', 'Q', 1};
    if (count > 0) {
        // One section; its entries follow the terminator, so they start at 3 + 6 + 6 = 15.
        out.push_back(kSectionBookmarks);
        out.push_back(0);
        Put16(out, uint32_t(count));
        Put16(out, uint32_t(kHeaderSize + 2 * kRecordSize));
    }
    out.insert(out.end(), kRecordSize, 0);
    out.reserve(out.size() + count * kBookmarkEntrySize);
    for (size_t i = count; i-- > 0;) {
        const BookmarkRecord& r = records[i];
        Put32(out, r.Offset);
        Put32(out, r.Length);
        Put32(out, r.BackColor);
        Put32(out, r.TextColor);
        const size_t units = std::min(r.Name.size(), kBookmarkNameUnits);
        for (size_t u = 0; u < kBookmarkNameUnits; ++u)
            Put16(out, u < units ? r.Name[u] : 0);
    }
    return out;
}

std::vector<BookmarkRecord> ReadBookmarkRecords(const uint8_t* data, size_t size)
{
    std::vector<BookmarkRecord> out;
    if (!data)
        return out;
    // The header's content is not checked: older writers may differ in it.
    for (size_t at = kHeaderSize; at <= size && size - at >= kRecordSize; at += kRecordSize) {
        const uint8_t* record = data + at;
        if (std::all_of(record, record + kRecordSize, [](uint8_t b) { return b == 0; }))
            break;
        if (record[0] != kSectionBookmarks)
            continue;
        const size_t count = Get16(record + 2);
        size_t entry = Get16(record + 4);
        for (size_t i = 0; i < count; ++i, entry += kBookmarkEntrySize) {
            if (out.size() >= kMaxStoredBookmarks)
                return out;
            if (entry > size || size - entry < kBookmarkEntrySize)
                break;  // the rest of this section lies beyond the end of the file
            const uint8_t* p = data + entry;
            BookmarkRecord r;
            r.Offset = Get32(p);
            r.Length = Get32(p + 4);
            r.BackColor = Get32(p + 8);
            r.TextColor = Get32(p + 12);
            for (size_t u = 0; u < kBookmarkNameUnits; ++u) {
                const char16_t unit = char16_t(Get16(p + 16 + 2 * u));
                if (unit == 0)
                    break;
                r.Name.push_back(unit);
            }
            out.push_back(std::move(r));
        }
    }
    return out;
}

}  // namespace orbvane
