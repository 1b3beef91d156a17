/*
 * Turns a tree of CfbNode values into the bytes of a compound file in one Build call. Build
 * flattens the tree into entries_ (the root first, then each level's nodes before their children)
 * and packs streams under 4096 bytes into the mini stream. It then lays out sectors in a fixed
 * order, each run contiguous: FAT, directory, mini FAT, mini stream, then each large stream. The
 * header fills the sector before sector 0, so sector s starts at (s + 1) * sector size. After
 * Build, streamOffsets, directoryOffset and fatOffset say where things landed, so tests can check
 * or patch the output.
 */
#pragma once
// Writes compound files (version 3 with 512-byte sectors, or version 4 with 4096-byte
// sectors): nested storages, streams in the mini stream and in regular sectors, sibling
// trees balanced in the format's name order.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orbvane {

// One node of the tree handed to Build: a storage uses only children, a stream only data. Build
// keeps pointers to these nodes while it runs.
struct CfbNode {
    std::string name;   // ASCII
    bool storage = false;
    std::vector<uint8_t> data;
    std::vector<CfbNode> children;

    static CfbNode Stream(std::string name, std::vector<uint8_t> data)
    {
        CfbNode n;
        n.name = std::move(name);
        n.data = std::move(data);
        return n;
    }
    static CfbNode Storage(std::string name, std::vector<CfbNode> children)
    {
        CfbNode n;
        n.name = std::move(name);
        n.storage = true;
        n.children = std::move(children);
        return n;
    }
};

class CompoundFileBuilder {
public:
    // Chain markers written into the FAT and mini FAT, plus kNone for an absent sibling or child
    // link; kFree and kNone share one value.
    static constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                              kNone = 0xFFFFFFFF;

    // sectorShift is the power of two of the sector size: 9 gives 512-byte sectors and a version 3
    // header, any other value a version 4 header (12 gives 4096).
    explicit CompoundFileBuilder(uint16_t sectorShift = 9) : shift_(sectorShift), size_(1u << sectorShift) {}

    // Each call rebuilds entries_ from scratch; the entries point into rootChildren, which must
    // stay alive and unchanged until the call returns.
    std::vector<uint8_t> Build(const std::vector<CfbNode>& rootChildren)
    {
        entries_.clear();
        // Entry 0 is the root storage (type 5); its start and size are set later to the mini
        // stream's chain.
        entries_.push_back({"Root Entry", 5, {}, kNone, kNone, kNone, 0, 0, nullptr});
        AddChildren(0, rootChildren);

        // Mini stream: every small stream, 64-byte aligned.
        std::vector<uint8_t> mini;
        std::vector<uint32_t> miniFat;
        // Streams of 1 to 4095 bytes go into the mini stream in entries_ order, and start counts
        // 64-byte mini sectors. A 300-byte stream at an empty mini stream gets start 0 and five
        // mini sectors, padded to 320 bytes, with mini FAT links 1, 2, 3, 4, then kEnd.
        for (Entry& e : entries_) {
            if (e.type != 2 || e.node->data.size() >= 4096 || e.node->data.empty())
                continue;
            e.start = uint32_t(mini.size() / 64);
            size_t sectors = (e.node->data.size() + 63) / 64;
            mini.insert(mini.end(), e.node->data.begin(), e.node->data.end());
            mini.resize(mini.size() + (sectors * 64 - e.node->data.size()), 0);
            for (size_t i = 0; i < sectors; ++i)
                miniFat.push_back(i + 1 < sectors ? uint32_t(e.start + i + 1) : kEnd);
        }
        // Empty streams own no sectors in either FAT, so their start is the end-of-chain marker.
        for (Entry& e : entries_) {
            if (e.type == 2 && e.node->data.empty())
                e.start = kEnd;
        }

        // perSector is the count of 4-byte FAT links in one sector: 128 for 512-byte sectors, 1024
        // for 4096-byte ones. Directory entries take 128 bytes each.
        const uint32_t perSector = size_ / 4;
        uint32_t dirSectors = Sectors(entries_.size() * 128);
        uint32_t miniFatSectors = Sectors(miniFat.size() * 4);
        uint32_t miniStreamSectors = Sectors(mini.size());
        uint32_t bigSectors = 0;
        for (Entry& e : entries_) {
            if (e.type == 2 && e.node->data.size() >= 4096)
                bigSectors += Sectors(e.node->data.size());
        }
        uint32_t other = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
        // The FAT must also cover its own sectors, so it grows until it does. With 200 other
        // sectors and 128 links per sector, one FAT sector gives 128 < 201 and two give 256 >=
        // 202, so fatSectors is 2.
        uint32_t fatSectors = 1;
        while (fatSectors * perSector < other + fatSectors)
            ++fatSectors;
        const uint32_t total = fatSectors + other;

        // Sector numbers are handed out upward from next = 0, so the FAT sectors come first and
        // are marked kFatSector.
        std::vector<uint32_t> fat(fatSectors * perSector, kFree);
        uint32_t next = 0;
        for (uint32_t i = 0; i < fatSectors; ++i)
            fat[next++] = kFatSector;
        // Allocates count consecutive sectors, links each to the next and the last to kEnd, and
        // returns the first; a count of zero allocates nothing and returns kEnd. Every chain is
        // thus one contiguous run, which the offset arithmetic below relies on.
        auto chain = [&](uint32_t count) {
            uint32_t first = count ? next : kEnd;
            for (uint32_t i = 0; i < count; ++i, ++next)
                fat[next] = i + 1 < count ? next + 1 : kEnd;
            return first;
        };
        const uint32_t dirStart = chain(dirSectors);
        const uint32_t miniFatStart = chain(miniFatSectors);
        // The root entry's chain is the mini stream; with no small streams it is kEnd with size 0.
        entries_[0].start = chain(miniStreamSectors);
        entries_[0].size = mini.size();
        // Streams of exactly 4096 bytes count as large, which matches the 4096-byte mini stream
        // cutoff written into the header.
        for (Entry& e : entries_) {
            if (e.type == 2 && e.node->data.size() >= 4096)
                e.start = chain(Sectors(e.node->data.size()));
        }

        // One extra sector holds the header. The buffer starts zeroed, which leaves unused header
        // fields and the high bytes of the UTF-16 names at zero.
        std::vector<uint8_t> out(size_t(total + 1) * size_, 0);
        WriteHeader(out, fatSectors, dirStart, dirSectors, miniFatStart, miniFatSectors);
        for (uint32_t i = 0; i < fatSectors; ++i)
            std::memcpy(&out[SectorOffset(i)], &fat[i * perSector], size_);
        for (size_t i = 0; i < entries_.size(); ++i)
            WriteEntry(&out[SectorOffset(dirStart) + i * 128], entries_[i]);
        // Fills the rest of the last directory sector (4 entries per 512-byte sector, 32 per
        // 4096-byte one) with unnamed type-0 entries that have no links.
        for (size_t i = entries_.size(); i < size_t(dirSectors) * (size_ / 128); ++i)
            WriteEntry(&out[SectorOffset(dirStart) + i * 128], {"", 0, {}, kNone, kNone, kNone, 0, 0, nullptr});
        if (!miniFat.empty())
            std::memcpy(&out[SectorOffset(miniFatStart)], miniFat.data(), miniFat.size() * 4);
        if (!mini.empty())
            std::memcpy(&out[SectorOffset(entries_[0].start)], mini.data(), mini.size());
        for (Entry& e : entries_) {
            if (e.type == 2 && e.node->data.size() >= 4096)
                std::memcpy(&out[SectorOffset(e.start)], e.node->data.data(), e.node->data.size());
        }
        // File offsets of the streams, for the tests' expectations.
        streamOffsets.clear();
        // A small stream's file offset is the mini stream's first sector plus 64 bytes per mini
        // sector. This holds only because the mini stream was allocated as one contiguous run.
        // Empty streams get no offset.
        for (Entry& e : entries_) {
            if (e.type != 2 || e.node->data.empty())
                continue;
            size_t at = e.node->data.size() >= 4096 ? SectorOffset(e.start)
                                                    : SectorOffset(entries_[0].start) + e.start * 64;
            streamOffsets.push_back({e.name, at});
        }
        directoryOffset = SectorOffset(dirStart);
        // The FAT starts at sector 0, right after the header.
        fatOffset = SectorOffset(0);
        return out;
    }

    // Filled by Build in entries_ order: the name of each non-empty stream and the file offset of
    // its first byte.
    std::vector<std::pair<std::string, size_t>> streamOffsets;
    size_t directoryOffset = 0;
    size_t fatOffset = 0;

private:
    // A flattened directory entry. Type 1 is a storage, 2 a stream, 5 the root and 0 unused. left,
    // right and child are indexes into entries_ or kNone, and start is a sector number, counted in
    // mini sectors for small streams.
    struct Entry {
        std::string name;
        uint8_t type;
        std::vector<uint32_t> children;
        uint32_t left, right, child;
        uint32_t start;
        uint64_t size;
        const CfbNode* node;
    };

    // Rounds up: 513 bytes with 512-byte sectors gives 2, and zero bytes gives 0.
    uint32_t Sectors(size_t bytes) const { return uint32_t((bytes + size_ - 1) / size_); }
    size_t SectorOffset(uint32_t sector) const { return size_t(sector + 1) * size_; }

    // The format's sibling order puts shorter names first and compares equal lengths character by
    // character after upper-casing, so "dir" < "VBA" < "Module1".
    static bool Less(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        for (size_t i = 0; i < a.size(); ++i) {
            char x = char(toupper(a[i])), y = char(toupper(b[i]));
            if (x != y)
                return x < y;
        }
        return false;
    }

    // Registers all of one level's nodes before recursing, so siblings get consecutive ids. It
    // then sorts those ids by Less and hangs the balanced tree from the parent's child link; an
    // empty level leaves that link at kNone.
    void AddChildren(uint32_t parent, const std::vector<CfbNode>& nodes)
    {
        std::vector<uint32_t> ids;
        for (const CfbNode& n : nodes) {
            ids.push_back(uint32_t(entries_.size()));
            entries_.push_back({n.name, uint8_t(n.storage ? 1 : 2), {}, kNone, kNone, kNone, 0,
                                n.storage ? 0 : n.data.size(), &n});
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].storage)
                AddChildren(ids[i], nodes[i].children);
        }
        std::sort(ids.begin(), ids.end(),
                  [&](uint32_t a, uint32_t b) { return Less(entries_[a].name, entries_[b].name); });
        entries_[parent].child = Balance(ids, 0, ids.size());
    }

    uint32_t Balance(const std::vector<uint32_t>& ids, size_t from, size_t to)
    {
        if (from >= to)
            return kNone;
        // The middle of the sorted range becomes the subtree root. For sorted ids a, b, c, d, mid
        // is 2, so c is the root, b (with a on its left) its left child and d its right.
        size_t mid = (from + to) / 2;
        uint32_t id = ids[mid];
        entries_[id].left = Balance(ids, from, mid);
        entries_[id].right = Balance(ids, mid + 1, to);
        return id;
    }

    // Fields follow the compound file header layout: signature, minor and major version,
    // byte-order mark, sector shift, mini sector shift, directory sector count (left zero for
    // version 3), FAT count, directory start, mini stream cutoff, mini FAT start and count, and
    // the DIFAT.
    void WriteHeader(std::vector<uint8_t>& out, uint32_t fatSectors, uint32_t dirStart, uint32_t dirSectors,
                     uint32_t miniFatStart, uint32_t miniFatSectors)
    {
        static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        std::memcpy(&out[0], signature, 8);
        Put16(out, 0x18, 0x3E);
        Put16(out, 0x1A, shift_ == 9 ? 3 : 4);
        Put16(out, 0x1C, 0xFFFE);
        Put16(out, 0x1E, shift_);
        Put16(out, 0x20, 6);
        Put32(out, 0x28, shift_ == 9 ? 0 : dirSectors);
        Put32(out, 0x2C, fatSectors);
        Put32(out, 0x30, dirStart);
        Put32(out, 0x38, 4096);
        Put32(out, 0x3C, miniFatSectors ? miniFatStart : kEnd);
        Put32(out, 0x40, miniFatSectors);
        // No DIFAT sectors are written, so the header's 109 slots are the only list of FAT
        // sectors, and unused slots hold kFree.
        Put32(out, 0x44, kEnd);
        for (uint32_t i = 0; i < 109; ++i)
            Put32(out, 0x4C + 4 * i, i < fatSectors ? i : kFree);
    }

    // Each ASCII character becomes one UTF-16LE unit: its low byte is written and the zeroed high
    // byte is left alone. Names are cut at 31 characters, and the length counts the terminator, so
    // "Root Entry" gives (10 + 1) * 2 = 22 bytes.
    void WriteEntry(uint8_t* e, const Entry& entry)
    {
        for (size_t i = 0; i < entry.name.size() && i < 31; ++i)
            e[2 * i] = uint8_t(entry.name[i]);
        uint16_t nameBytes = entry.name.empty() ? 0 : uint16_t((std::min<size_t>(entry.name.size(), 31) + 1) * 2);
        std::memcpy(e + 0x40, &nameBytes, 2);
        e[0x42] = entry.type;
        e[0x43] = 1;   // black
        // Links, start and size are copied in host byte order, which gives the format's
        // little-endian fields on a little-endian host.
        std::memcpy(e + 0x44, &entry.left, 4);
        std::memcpy(e + 0x48, &entry.right, 4);
        std::memcpy(e + 0x4C, &entry.child, 4);
        std::memcpy(e + 0x74, &entry.start, 4);
        std::memcpy(e + 0x78, &entry.size, 8);
    }

    void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
    void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

    uint16_t shift_;
    uint32_t size_;
    std::vector<Entry> entries_;
};

}  // namespace orbvane
