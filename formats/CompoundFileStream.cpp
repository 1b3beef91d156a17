// Reading a compound file's streams whole, through the allocation table or, for small
// streams, the mini stream's own table. Chains from the file are followed only while they
// stay inside it and visit no sector twice.
#include "formats/ByteSpanReader.h"
#include "formats/CompoundFile.h"

#include <algorithm>

namespace orbvane {

namespace {

constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;

}  // namespace

bool CompoundFile::ReadStream(const Entry& stream, uint64_t limit, std::vector<uint8_t>& out, std::string& error) const
{
    out.clear();
    if (!open_) {
        error = "not a compound file";
        return false;
    }
    const uint64_t wanted = std::min<uint64_t>(stream.size, limit);
    if (wanted == 0)
        return true;

    if (stream.size >= miniStreamCutoff_) {
        std::vector<bool> seen(sectorCount_, false);
        uint32_t sector = stream.startSector;
        while (out.size() < wanted) {
            if (sector > kMaxRegularSector || sector >= sectorCount_) {
                error = "the stream's sector chain ends after " + std::to_string(out.size()) + " of its " +
                        std::to_string(stream.size) + " bytes";
                return false;
            }
            if (seen[sector]) {
                error = "the stream's sector chain runs into itself";
                return false;
            }
            seen[sector] = true;
            const int64_t at = SectorOffset(sector);
            const uint64_t take = std::min<uint64_t>({wanted - out.size(), sectorSize_, size_ - uint64_t(at)});
            ReadInto(uint64_t(at), take, out);
            if (take < sectorSize_ && out.size() < wanted) {
                error = "the stream's last sector is cut by the end of the file";
                return false;
            }
            sector = NextSector(sector);
        }
        return true;
    }

    // The mini stream's table: a chain of regular sectors named by the header.
    const std::vector<uint32_t> miniFat = Chain(ReadLe32(At(0x3C, 4)));
    const uint32_t perSector = sectorSize_ / 4;
    const uint64_t miniSectors = uint64_t(miniStream_.size()) * (sectorSize_ / kMiniSectorSize);
    auto nextMini = [&](uint32_t mini) -> uint32_t {
        const size_t index = mini / perSector;
        if (index >= miniFat.size())
            return kNoEntry;
        const uint64_t entryAt = uint64_t(SectorOffset(miniFat[index])) + 4 * (mini % perSector);
        return entryAt + 4 <= size_ ? ReadLe32(At(entryAt, 4)) : kNoEntry;
    };
    std::vector<bool> seen(miniSectors, false);
    uint32_t mini = stream.startSector;
    while (out.size() < wanted) {
        if (mini >= miniSectors) {
            error = "the stream's mini sector chain ends after " + std::to_string(out.size()) + " of its " +
                    std::to_string(stream.size) + " bytes";
            return false;
        }
        if (seen[mini]) {
            error = "the stream's mini sector chain runs into itself";
            return false;
        }
        seen[mini] = true;
        const uint64_t inMiniStream = uint64_t(mini) * kMiniSectorSize;
        const int64_t at = SectorOffset(miniStream_[inMiniStream / sectorSize_]) + int64_t(inMiniStream % sectorSize_);
        // The mini stream's last sector may be cut by the end of the file, past this mini sector.
        if (uint64_t(at) >= size_) {
            error = "the stream's mini sector lies past the end of the file";
            return false;
        }
        const uint64_t take = std::min<uint64_t>({wanted - out.size(), kMiniSectorSize, size_ - uint64_t(at)});
        ReadInto(uint64_t(at), take, out);
        if (take < kMiniSectorSize && out.size() < wanted) {
            error = "the stream's last mini sector is cut by the end of the file";
            return false;
        }
        mini = nextMini(mini);
    }
    return true;
}

}  // namespace orbvane
