#pragma once
// Maps an RVA to a file offset by the first section, in table order, whose
// [VirtualAddress, VirtualAddress + SizeOfRawData) holds it. Built once so that large
// section tables and long import lists stay fast.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbvane {

struct SectionSpan {
    uint32_t virtualAddress = 0;
    uint32_t sizeOfRawData = 0;
    uint32_t pointerToRawData = 0;
};

class SectionMap {
public:
    explicit SectionMap(const std::vector<SectionSpan>& sections);

    // The file offset for rva, or 0 when no section holds it. Only the sections with an
    // index up to lastSection take part (those read so far while the table is listed).
    uint32_t ToFileOffset(uint32_t rva, size_t lastSection = SIZE_MAX) const;

private:
    struct Piece {
        uint64_t start;       // pieces cover [start, next piece's start)
        uint32_t section;     // the first section holding it, or kNone
    };
    static constexpr uint32_t kNone = UINT32_MAX;

    const std::vector<SectionSpan>& sections_;
    std::vector<Piece> pieces_;
};

}  // namespace orbvane
