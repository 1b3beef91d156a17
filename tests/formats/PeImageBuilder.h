/*
 * Builds a small PE test image in memory. Build first lays out the import section from the spec,
 * recording where each name and thunk landed. It then places three sections around that section,
 * zero-fills the image, and writes the DOS header, file header, optional header and section table
 * over it. The import section comes first because its size sets the import directory size and
 * where .rdata starts. nameOffsets, thunkOffsets and importDirectorySize are filled only while
 * Build runs, so tests read them after calling it, and a second Build appends to the vectors
 * again.
 */
#pragma once
// Builds small PE images (PE32 or PE32+) laid out the way linkers lay them out: headers,
// a section table, and an import table in its own section.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orbvane {

// One imported library. Its names take the first thunk slots and its ordinals the slots after
// them.
struct PeImportSpec {
    std::string library;
    std::vector<std::string> names;
    std::vector<uint16_t> ordinals;
};

// One section-table row. sizeOfRawData is written both as the raw size and as VirtualSize.
struct PeSectionSpec {
    std::string name;
    uint32_t virtualAddress;
    uint32_t pointerToRawData;
    uint32_t sizeOfRawData;
    uint32_t characteristics;
};

struct PeImageSpec {
    bool wide = false;                   // PE32+
    uint32_t entryPoint = 0x1010;
    uint64_t imageBase = 0x400000;
    std::vector<PeImportSpec> imports;
    // When false, the descriptor's lookup-table RVA is written as 0 and thunkOffsets point into
    // the address table.
    bool useLookupTable = true;          // else only the address table is filled
};

// Section characteristic bits, ORed together for each row in Build.
constexpr uint32_t kScnCode = 0x00000020, kScnRead = 0x40000000, kScnWrite = 0x80000000,
                   kScnExecute = 0x20000000;

class PeImageBuilder {
public:
    // File offset of the PE signature, stored in the DOS header at byte 60.
    static constexpr uint32_t kLfanew = 0x40;
    // The import section's RVA and file offset; the raw offset 0x400 follows .text, whose raw data
    // fills 0x200 to 0x3FF.
    static constexpr uint32_t kIdataRva = 0x2000;
    static constexpr uint32_t kIdataRaw = 0x400;

    explicit PeImageBuilder(const PeImageSpec& spec) : spec_(spec) {}

    std::vector<uint8_t> Build()
    {
        std::vector<uint8_t> idata = BuildImportSection();
        // Rounds the import bytes up to the 0x200 file alignment, so the 226 bytes of the PE32
        // TwoLibraries spec take 0x200.
        uint32_t idataSize = Align(uint32_t(idata.size()), 0x200);
        // .rdata's RVA is the import section's end rounded up to 0x1000, while its file offset
        // follows the padded import bytes directly.
        sections_ = {
            {".text", 0x1000, 0x200, 0x200, kScnCode | kScnRead | kScnExecute},
            {".idata", kIdataRva, kIdataRaw, idataSize, kScnRead | kScnWrite},
            {".rdata", kIdataRva + Align(idataSize, 0x1000), kIdataRaw + idataSize, 0x200, kScnRead},
        };
        // The image ends with .rdata's raw data, which stays zero.
        image_.assign(kIdataRaw + idataSize + 0x200, 0);
        // Must run after sections_ is set, since the section count and table come from it.
        WriteHeaders();
        std::memcpy(&image_[kIdataRaw], idata.data(), idata.size());
        // Fills .text's raw bytes, so the default entry RVA 0x1010 lands on file 0x210 inside
        // non-zero code.
        for (size_t i = 0; i < 0x200; ++i)
            image_[0x200 + i] = 0xCC;   // code
        return image_;
    }

    // Where things were put, for the tests' expectations.
    uint32_t importDirectorySize = 0;
    std::vector<uint32_t> nameOffsets;       // file offsets of each function name (past the hint)
    std::vector<uint32_t> thunkOffsets;      // file offsets of each thunk, in order

    uint32_t OptionalHeaderOffset() const { return kLfanew + 24; }
    // 240 or 224 is the optional header size that WriteHeaders also stores at kLfanew + 20.
    uint32_t SectionTableOffset() const { return OptionalHeaderOffset() + (spec_.wide ? 240 : 224); }

private:
    // Rounds v up to a multiple of a, which must be non-zero; for example, Align(0x201, 0x200)
    // gives 0x400.
    static uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }
    void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
    void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
    void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) { std::memcpy(&b[at], &v, 8); }

    std::vector<uint8_t> BuildImportSection()
    {
        const size_t thunk = spec_.wide ? 8 : 4;
        const size_t count = spec_.imports.size();
        // Reserves count + 1 descriptors of 20 bytes; the extra one stays zero as the terminator.
        std::vector<uint8_t> s((count + 1) * 20, 0);
        // Covers only the descriptors, not the thunk tables and names appended after them.
        importDirectorySize = uint32_t(s.size());
        auto rva = [&](size_t at) { return uint32_t(kIdataRva + at); };
        for (size_t i = 0; i < count; ++i) {
            const PeImportSpec& lib = spec_.imports[i];
            size_t entries = lib.names.size() + lib.ordinals.size();
            // Each library gets a lookup table and then an address table, each holding entries + 1
            // thunks, with the last thunk left zero to end the table.
            size_t lookup = s.size();
            s.resize(s.size() + (entries + 1) * thunk, 0);
            size_t address = s.size();
            s.resize(s.size() + (entries + 1) * thunk, 0);
            size_t name = s.size();
            s.insert(s.end(), lib.library.begin(), lib.library.end());
            s.push_back(0);
            size_t slot = 0;
            for (const std::string& fn : lib.names) {
                // Keeps each hint/name entry on an even offset.
                if (s.size() % 2) s.push_back(0);
                size_t hint = s.size();
                s.push_back(0); s.push_back(0);
                // Recorded as a file offset just past the zero hint, at the name's first
                // character.
                nameOffsets.push_back(uint32_t(kIdataRaw + s.size()));
                s.insert(s.end(), fn.begin(), fn.end());
                s.push_back(0);
                // A named thunk holds the RVA of its hint, not of the name.
                PutThunk(s, lookup, address, slot++, rva(hint));
            }
            for (uint16_t ordinal : lib.ordinals) {
                // The top bit of the thunk width marks an ordinal import.
                uint64_t flag = spec_.wide ? (uint64_t(1) << 63) : (uint64_t(1) << 31);
                PutThunk(s, lookup, address, slot++, flag | ordinal);
            }
            // Descriptor fields at 0, 12 and 16 hold the lookup-table, name and address-table
            // RVAs.
            Put32(s, i * 20 + 0, spec_.useLookupTable ? rva(lookup) : 0);
            Put32(s, i * 20 + 12, rva(name));
            Put32(s, i * 20 + 16, rva(address));
        }
        return s;
    }

    void PutThunk(std::vector<uint8_t>& s, size_t lookup, size_t address, size_t slot, uint64_t value)
    {
        const size_t thunk = spec_.wide ? 8 : 4;
        // Records the thunk in the table a reader would use under this spec.
        size_t table = spec_.useLookupTable ? lookup : address;
        thunkOffsets.push_back(uint32_t(kIdataRaw + table + slot * thunk));
        // Writes the same value into both tables, so either can be read.
        for (size_t at : {lookup, address}) {
            if (thunk == 8) Put64(s, at + slot * thunk, value);
            else Put32(s, at + slot * thunk, uint32_t(value));
        }
    }

    void WriteHeaders()
    {
        std::vector<uint8_t>& b = image_;
        b[0] = 'M'; b[1] = 'Z';
        Put32(b, 60, kLfanew);
        std::memcpy(&b[kLfanew], "PE\0\0", 4);
        Put16(b, kLfanew + 4, spec_.wide ? 0x8664 : 0x14C);
        Put16(b, kLfanew + 6, uint16_t(sections_.size()));
        Put16(b, kLfanew + 20, spec_.wide ? 240 : 224);
        const uint32_t o = OptionalHeaderOffset();
        Put16(b, o, spec_.wide ? 0x20B : 0x10B);
        Put32(b, o + 16, spec_.entryPoint);
        // PE32+ keeps an 8-byte image base at 24, whereas PE32 puts BaseOfData there and truncates
        // the base to 4 bytes at 28.
        if (spec_.wide) {
            Put64(b, o + 24, spec_.imageBase);
        } else {
            Put32(b, o + 24, 0x3000);            // BaseOfData
            Put32(b, o + 28, uint32_t(spec_.imageBase));
        }
        Put32(b, o + 32, 0x1000);                // SectionAlignment
        Put32(b, o + 36, 0x200);                 // FileAlignment
        // Data directories start 112 or 96 bytes into the optional header, and the import
        // directory is their second 8-byte entry.
        const uint32_t directories = o + (spec_.wide ? 112 : 96);
        Put32(b, directories - 4, 16);           // NumberOfRvaAndSizes
        Put32(b, directories + 8, kIdataRva);
        Put32(b, directories + 12, importDirectorySize);
        uint32_t at = SectionTableOffset();
        for (const PeSectionSpec& s : sections_) {
            // Copies the name without a terminator; the zero-filled image pads the rest of the
            // 8-byte field.
            std::memcpy(&b[at], s.name.data(), s.name.size());
            Put32(b, at + 8, s.sizeOfRawData);   // VirtualSize
            Put32(b, at + 12, s.virtualAddress);
            Put32(b, at + 16, s.sizeOfRawData);
            Put32(b, at + 20, s.pointerToRawData);
            Put32(b, at + 36, s.characteristics);
            at += 40;
        }
    }

    PeImageSpec spec_;
    std::vector<PeSectionSpec> sections_;
    std::vector<uint8_t> image_;
};

}  // namespace orbvane
