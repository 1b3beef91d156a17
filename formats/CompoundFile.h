#pragma once
// A read-only compound-file (OLE2 structured storage) reader over a byte source, read in
// windows (a file of any size costs the sectors it looks at). It reads
// what the summary needs: the directory and where each stream's first bytes lie. Sector
// chains that leave the file or run into themselves end where they go wrong.
#include "formats/ByteSource.h"
#include "formats/WindowReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

class CompoundFile {
public:
    enum EntryType : uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };
    static constexpr uint32_t kNoEntry = 0xFFFFFFFF;

    struct Entry {
        std::string name;        // UTF-8
        std::string msiName;     // UTF-8, the Windows Installer name packing undone; empty when unused
        uint8_t type = Unused;
        uint32_t left = kNoEntry;
        uint32_t right = kNoEntry;
        uint32_t child = kNoEntry;
        uint32_t startSector = 0;
        uint64_t size = 0;
    };

    // Where a stream's first bytes are, and those bytes.
    struct StreamHead {
        std::vector<uint8_t> bytes;
        int64_t fileOffset = -1;   // -1 when the first sector lies outside the file
    };

    CompoundFile(const uint8_t* data, size_t size);
    // The source must outlive the reader.
    explicit CompoundFile(const IByteSource& source);

    // False when the header is not a compound file's or the directory has no root entry.
    bool IsOpen() const { return open_; }
    const std::vector<Entry>& Entries() const { return entries_; }

    // The elements of a storage in the storage's own order (the in-order walk of its
    // sibling tree). Entries already marked in seen are passed over and every entry
    // returned is marked, so a directory whose trees loop or share nodes still ends.
    std::vector<uint32_t> Elements(uint32_t storage, std::vector<bool>& seen) const;

    StreamHead ReadStreamHead(const Entry& stream, size_t maxBytes) const;

    // A stream's bytes, at most limit of them (CompoundFileStream.cpp). False with the
    // reason, and the bytes read so far, when its chain ends early or runs into itself.
    bool ReadStream(const Entry& stream, uint64_t limit, std::vector<uint8_t>& out, std::string& error) const;

private:
    bool ReadHeader();
    void ReadFatSectorList(const uint8_t* header);
    uint32_t NextSector(uint32_t sector) const;
    std::vector<uint32_t> Chain(uint32_t start) const;
    void ReadDirectory(uint32_t firstSector);
    int64_t SectorOffset(uint32_t sector) const;
    // n bytes at offset (inside the file, n at most a window), valid until the next read.
    const uint8_t* At(uint64_t offset, size_t n) const;
    void ReadInto(uint64_t offset, uint64_t count, std::vector<uint8_t>& out) const;

    std::unique_ptr<SpanByteSource> span_;
    mutable WindowReader reader_;
    uint64_t size_;
    bool open_ = false;
    uint32_t sectorSize_ = 512;
    uint32_t miniStreamCutoff_ = 4096;
    uint64_t sectorCount_ = 0;           // sectors that start inside the file
    std::vector<uint32_t> fatSectors_;   // the sectors holding the allocation table, in order
    std::vector<uint32_t> miniStream_;   // the sectors of the root's mini stream, in order
    std::vector<Entry> entries_;
};

}  // namespace orbvane
