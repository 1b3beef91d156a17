#include "formats/PeImageHeaders.h"

#include "formats/ByteSpanReader.h"
#include "formats/WindowCursor.h"
#include "formats/WindowReader.h"

#include <algorithm>

namespace orbvane {

namespace {

constexpr size_t kDosHeaderSize = 64;
constexpr size_t kNtHeadersSize = 248;  // the 32-bit layout
constexpr uint16_t kOptionalHeader32Size = 224;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr size_t kSectionHeaderSize = 40;

// Where the two optional-header layouts keep ImageBase and the import directory, from the
// start of the NT headers. PE32+ widens ImageBase to 64 bits and drops BaseOfData, which
// moves the data directories 16 bytes on.
struct PeLayout {
    size_t imageBase;
    size_t importDirectory;
};
constexpr PeLayout kPe32 = {52, 128};
constexpr PeLayout kPe32Plus = {48, 144};

// Over bytes in one piece (ByteSpanReader) or read in windows (WindowCursor): both seek,
// skip and read with zeros past the end.
template <class Cursor>
bool ReadHeaders(Cursor& reader, uint64_t fileSize, PeImageHeaders& headers)
{
    headers = PeImageHeaders();
    uint8_t dos[kDosHeaderSize] = {};
    reader.Read(dos, sizeof dos);
    if (ReadLe16(dos) != 0x5A4D)
        return false;

    uint8_t nt[kNtHeadersSize] = {};
    reader.Seek(ReadLe32(dos + 60));
    reader.Read(nt, sizeof nt);
    uint16_t optionalHeaderSize = ReadLe16(nt + 20);
    if (optionalHeaderSize != kOptionalHeader32Size)
        reader.Skip(int64_t(optionalHeaderSize) - kOptionalHeader32Size);
    if (!(nt[0] == 'P' && nt[1] == 'E' && nt[2] == 0 && nt[3] == 0))
        return false;

    headers.machine = ReadLe16(nt + 4);
    headers.wide = ReadLe16(nt + 24) == kPe32PlusMagic;
    const PeLayout& layout = headers.wide ? kPe32Plus : kPe32;
    headers.imageBase = headers.wide ? ReadLe64(nt + layout.imageBase) : ReadLe32(nt + layout.imageBase);
    headers.entryRva = ReadLe32(nt + 40);
    headers.importRva = ReadLe32(nt + layout.importDirectory);
    headers.importSize = ReadLe32(nt + layout.importDirectory + 4);

    // Headers that start past the end of the data are not read: the count is the image's
    // claim, and a short file claiming 65535 sections must not cost 65535 entries.
    uint16_t count = ReadLe16(nt + 6);
    headers.sectionsClaimed = count;
    uint64_t available = reader.Position() < reader.Size() ? reader.Size() - reader.Position() : 0;
    uint64_t present = (available + kSectionHeaderSize - 1) / kSectionHeaderSize;
    if (present < count) {
        headers.sectionsCut = true;
        count = uint16_t(present);
    }
    headers.sections.resize(count);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t raw[kSectionHeaderSize] = {};
        reader.Read(raw, sizeof raw);
        PeSectionHeader& h = headers.sections[i];
        size_t nameLength = 0;
        while (nameLength < 8 && raw[nameLength] != 0)
            ++nameLength;
        h.name.assign(reinterpret_cast<const char*>(raw), nameLength);
        h.span.virtualAddress = ReadLe32(raw + 12);
        h.span.sizeOfRawData = ReadLe32(raw + 16);
        h.span.pointerToRawData = ReadLe32(raw + 20);
        h.characteristics = ReadLe32(raw + 36);
        if (h.span.sizeOfRawData > fileSize)
            h.span.sizeOfRawData = 1;
    }
    headers.endOfSectionTable = reader.Position();
    return true;
}

}  // namespace

bool ReadPeImageHeaders(const uint8_t* data, size_t size, PeImageHeaders& headers, uint64_t fileSize)
{
    ByteSpanReader reader(data, size);
    return ReadHeaders(reader, std::max<uint64_t>(fileSize, size), headers);
}

bool ReadPeImageHeaders(WindowReader& source, PeImageHeaders& headers)
{
    WindowCursor reader(source);
    return ReadHeaders(reader, source.Size(), headers);
}

std::vector<SectionSpan> SectionSpans(const PeImageHeaders& headers)
{
    std::vector<SectionSpan> spans;
    spans.reserve(headers.sections.size());
    for (const PeSectionHeader& h : headers.sections)
        spans.push_back(h.span);
    return spans;
}

bool PeFileOffsetToVirtualAddress(const PeImageHeaders& headers, uint64_t offset, uint64_t& address)
{
    uint64_t firstRawData = UINT64_MAX;
    for (const PeSectionHeader& h : headers.sections) {
        const SectionSpan& s = h.span;
        if (s.sizeOfRawData == 0)
            continue;
        if (s.pointerToRawData < firstRawData)
            firstRawData = s.pointerToRawData;
        if (offset >= s.pointerToRawData && offset - s.pointerToRawData < s.sizeOfRawData) {
            address = headers.imageBase + s.virtualAddress + (offset - s.pointerToRawData);
            return true;
        }
    }
    if (offset < firstRawData) {
        address = headers.imageBase + offset;
        return true;
    }
    return false;
}

}  // namespace orbvane
