/*
 * Reads a compound file's header, the list of allocation-table sectors, the directory and the
 * root's mini-stream sectors, all through a window reader over either an owned span source or the
 * caller's source. The constructor runs ReadHeader, which checks the header and then fills
 * fatSectors_, entries_ and miniStream_ in that order, because Chain and NextSector need
 * fatSectors_ before the directory can be walked. Elements lists a storage's children, and
 * ReadStreamHead finds a stream's first bytes in regular sectors or in the mini stream. Each chain
 * stops at a sector outside the file or at one already visited.
 */
#include "formats/CompoundFile.h"
#include "formats/Utf8.h"

#include "formats/ByteSpanReader.h"

#include <cstring>
#include <vector>

namespace orbvane {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderFatEntries = 109;
constexpr size_t kEntrySize = 128;
constexpr uint32_t kMiniSectorSize = 64;
// Chains stop at sector numbers above this value.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;

// Windows Installer packs two name characters of "0-9A-Za-z._" into one character of
// U+3800..U+47FF (the first in the low six bits), one into U+4800..U+483F, and marks the
// streams of its tables with a first U+4840.
constexpr char kMsiAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._";

// The name with that packing undone, or empty when it uses none.
std::string MsiName(const std::vector<uint32_t>& units)
{
    // A name is returned only if at least one unit was packed. For example, 0x3881 is 0x3800 + 1 +
    // (2 << 6), so its low six bits give '1' and its high six bits give '2', producing "12".
    std::string name;
    bool packed = false;
    for (uint32_t c : units) {
        if (c >= 0x3800 && c < 0x4800) {
            name.push_back(kMsiAlphabet[(c - 0x3800) & 0x3F]);
            name.push_back(kMsiAlphabet[((c - 0x3800) >> 6) & 0x3F]);
            packed = true;
        } else if (c >= 0x4800 && c < 0x4840) {
            name.push_back(kMsiAlphabet[c - 0x4800]);
            packed = true;
        } else if (c == 0x4840) {
            name.push_back('!');
            packed = true;
        } else {
            // Surrogate halves, which are never paired here, become U+FFFD.
            AppendUtf8(name, (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c);
        }
    }
    return packed ? name : std::string();
}

// The entry name: UTF-16LE, at most 31 characters before the terminator.
std::string EntryName(const uint8_t* entry, std::string& msiName)
{
    std::vector<uint32_t> units16;
    // The length field at 0x40 counts bytes, terminator included. A field of 10 gives 5 units, and
    // the count is capped at 32 units.
    size_t units = ReadLe16(entry + 64) / 2;
    if (units > 32)
        units = 32;
    std::string name;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = ReadLe16(entry + 2 * i);
        if (c == 0)
            break;
        units16.push_back(c);
        // A high surrogate is paired only with a low one inside the counted units; any other
        // surrogate becomes U+FFFD below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            uint32_t low = ReadLe16(entry + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(name, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(name, (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c);
    }
    msiName = MsiName(units16);
    return name;
}

} // namespace

CompoundFile::CompoundFile(const uint8_t* data, size_t size)
    : span_(std::make_unique<SpanByteSource>(data, size)), reader_(*span_), size_(span_->Size())
{
    open_ = ReadHeader();
}

// span_ stays null here; the reader reads the caller's source directly.
CompoundFile::CompoundFile(const IByteSource& source) : reader_(source), size_(source.Size())
{
    open_ = ReadHeader();
}

const uint8_t* CompoundFile::At(uint64_t offset, size_t n) const
{
    // The available count is not checked, so callers keep offset + n inside the file, as
    // NextSector, ReadDirectory and ReadFatSectorList do before calling.
    size_t available = 0;
    return reader_.Bytes(offset, n, &available);
}

void CompoundFile::ReadInto(uint64_t offset, uint64_t count, std::vector<uint8_t>& out) const
{
    // Grows by count and then shrinks to the number of bytes actually read, so a short read
    // appends only real bytes and keeps what out already held.
    const size_t had = out.size();
    out.resize(had + size_t(count));
    out.resize(had + reader_.Read(offset, out.data() + had, size_t(count)));
}

bool CompoundFile::ReadHeader()
{
    uint8_t h[kHeaderSize];
    if (size_ < kHeaderSize || reader_.Read(0, h, kHeaderSize) != kHeaderSize ||
        std::memcmp(h, kSignature, sizeof kSignature) != 0)
        return false;
    uint16_t sectorShift = ReadLe16(h + 0x1E);
    // The byte-order field must be 0xFFFE, the sector shift 9 or 12 (512- or 4096-byte sectors),
    // and the mini-sector shift 6 (64 bytes).
    if (ReadLe16(h + 0x1C) != 0xFFFE || (sectorShift != 9 && sectorShift != 12) || ReadLe16(h + 0x20) != 6)
        return false;
    sectorSize_ = 1u << sectorShift;
    miniStreamCutoff_ = ReadLe32(h + 0x38);
    // Counts the sectors after the header's sector, including a partial last one. With 512-byte
    // sectors, a 1600-byte file gives (1600 - 512 + 511) / 512 = 3.
    sectorCount_ = size_ > sectorSize_ ? (size_ - sectorSize_ + sectorSize_ - 1) / sectorSize_ : 0;

    ReadFatSectorList(h);
    ReadDirectory(ReadLe32(h + 0x30));
    // The directory's first entry must be the root.
    if (entries_.empty() || entries_[0].type != Root)
        return false;
    // The root's chain holds the regular sectors that contain the mini stream.
    miniStream_ = Chain(entries_[0].startSector);
    return true;
}

void CompoundFile::ReadFatSectorList(const uint8_t* header)
{
    // Only as many table sectors as can describe the sectors the file really has.
    const uint32_t perSector = sectorSize_ / 4;
    // Rounds up, so that 2 sectors with 128 entries per table sector need one table sector.
    const uint64_t needed = (sectorCount_ + perSector - 1) / perSector;
    uint64_t declared = ReadLe32(header + 0x2C);
    uint64_t wanted = declared < needed ? declared : needed;

    // The header holds the first 109 table-sector numbers, starting at 0x4C.
    for (size_t i = 0; i < kHeaderFatEntries && fatSectors_.size() < wanted; ++i)
        fatSectors_.push_back(ReadLe32(header + 0x4C + 4 * i));

    std::vector<bool> seen(sectorCount_, false);
    uint32_t difat = ReadLe32(header + 0x44);
    // Each DIFAT sector lists perSector - 1 table sectors and names the next DIFAT sector in its
    // last slot. The seen flags end a chain that loops.
    while (fatSectors_.size() < wanted && difat < sectorCount_ && !seen[difat]) {
        seen[difat] = true;
        const int64_t at = SectorOffset(difat);
        // A DIFAT sector cut by the end of the file ends the list.
        if (at < 0 || size_ - at < sectorSize_)
            break;
        const uint8_t* s = At(uint64_t(at), sectorSize_);
        for (uint32_t i = 0; i + 1 < perSector && fatSectors_.size() < wanted; ++i)
            fatSectors_.push_back(ReadLe32(s + 4 * i));
        difat = ReadLe32(s + 4 * (perSector - 1));
    }
}

int64_t CompoundFile::SectorOffset(uint32_t sector) const
{
    if (sector >= sectorCount_)
        return -1;
    // Sector n starts at (n + 1) * sectorSize, because the header fills the first sector-sized
    // slot.
    return (int64_t(sector) + 1) * sectorSize_;
}

uint32_t CompoundFile::NextSector(uint32_t sector) const
{
    const uint32_t perSector = sectorSize_ / 4;
    // With 512-byte sectors, sector 300 is entry 44 of table sector 2.
    size_t tableIndex = sector / perSector;
    if (tableIndex >= fatSectors_.size())
        return kNoEntry;
    int64_t at = SectorOffset(fatSectors_[tableIndex]);
    uint64_t entryAt = uint64_t(at) + 4 * (sector % perSector);
    if (at < 0 || entryAt + 4 > size_)
        return kNoEntry;
    return ReadLe32(At(entryAt, 4));
}

std::vector<uint32_t> CompoundFile::Chain(uint32_t start) const
{
    std::vector<uint32_t> chain;
    std::vector<bool> seen(sectorCount_, false);
    // Stops at a special marker, a sector outside the file, or a sector already in the chain.
    for (uint32_t s = start; s <= kMaxRegularSector && s < sectorCount_ && !seen[s]; s = NextSector(s)) {
        seen[s] = true;
        chain.push_back(s);
    }
    return chain;
}

void CompoundFile::ReadDirectory(uint32_t firstSector)
{
    for (uint32_t sector : Chain(firstSector)) {
        const int64_t at = SectorOffset(sector);
        // A sector holds sectorSize / 128 entries. A last sector cut by the end of the file yields
        // only its whole entries.
        for (uint32_t i = 0; i + kEntrySize <= sectorSize_ && uint64_t(at) + i + kEntrySize <= size_; i += kEntrySize) {
            const uint8_t* e = At(uint64_t(at) + i, kEntrySize);
            Entry entry;
            entry.name = EntryName(e, entry.msiName);
            entry.type = e[0x42];
            entry.left = ReadLe32(e + 0x44);
            entry.right = ReadLe32(e + 0x48);
            entry.child = ReadLe32(e + 0x4C);
            entry.startSector = ReadLe32(e + 0x74);
            // Version 3 files may leave garbage in the high half of the size.
            entry.size = sectorSize_ == 512 ? ReadLe32(e + 0x78) : ReadLe64(e + 0x78);
            entries_.push_back(std::move(entry));
        }
    }
}

std::vector<uint32_t> CompoundFile::Elements(uint32_t storage, std::vector<bool>& seen) const
{
    std::vector<uint32_t> elements;
    if (storage >= entries_.size())
        return elements;
    // seen is grown but never cleared, so marks from earlier calls still exclude those entries.
    seen.resize(entries_.size(), false);
    std::vector<uint32_t> pending;
    uint32_t current = entries_[storage].child;
    // An in-order walk with an explicit stack: descend left first, emit a node, then continue from
    // its right sibling.
    for (;;) {
        while (current < entries_.size() && !seen[current]) {
            seen[current] = true;
            pending.push_back(current);
            current = entries_[current].left;
        }
        if (pending.empty())
            break;
        uint32_t node = pending.back();
        pending.pop_back();
        elements.push_back(node);
        current = entries_[node].right;
    }
    return elements;
}

CompoundFile::StreamHead CompoundFile::ReadStreamHead(const Entry& stream, size_t maxBytes) const
{
    StreamHead head;
    const uint64_t wanted = stream.size < maxBytes ? stream.size : maxBytes;
    if (wanted == 0) {
        // An empty stream reports offset 0 with no bytes, unlike the -1 of a start outside the
        // file.
        head.fileOffset = 0;
        return head;
    }
    int64_t at = -1;
    // Below the cutoff, a stream lives in the mini stream. With 512-byte sectors, mini sector 10
    // is byte 640 of the mini stream, which is container sector 1 at offset 128.
    if (stream.size < miniStreamCutoff_) {
        uint64_t inMiniStream = uint64_t(stream.startSector) * kMiniSectorSize;
        uint64_t index = inMiniStream / sectorSize_;
        if (index < miniStream_.size())
            at = SectorOffset(miniStream_[index]) + int64_t(inMiniStream % sectorSize_);
    } else {
        at = SectorOffset(stream.startSector);
    }
    if (at < 0 || uint64_t(at) >= size_)
        return head;
    // The first 64 bytes never cross a sector or mini-sector boundary.
    uint64_t count = wanted < size_ - at ? wanted : size_ - at;
    ReadInto(uint64_t(at), count, head.bytes);
    head.fileOffset = at;
    return head;
}

}  // namespace orbvane
