#include "formats/VbaDecompress.h"

#include "formats/ByteSpanReader.h"

#include <algorithm>

namespace orbvane {

namespace {

constexpr size_t kChunkSize = 4096;

std::string At(const char* what, size_t offset)
{
    return std::string(what) + " at offset " + std::to_string(offset) + " of the compressed stream";
}

// One compressed chunk's token sequences from data[at, end) onto out; the chunk's output
// starts at chunkStart. Returns the error, or empty.
std::string DecompressTokens(const uint8_t* data, size_t at, size_t end, size_t chunkStart,
                             std::vector<uint8_t>& out, size_t maxOutput)
{
    while (at < end && out.size() - chunkStart < kChunkSize) {
        const uint8_t flags = data[at++];
        for (int bit = 0; bit < 8 && at < end && out.size() - chunkStart < kChunkSize; ++bit) {
            if (out.size() >= maxOutput)
                return "the stream decompresses to more than " + std::to_string(maxOutput) + " bytes";
            if (!(flags & (1 << bit))) {
                out.push_back(data[at++]);
                continue;
            }
            if (end - at < 2)
                return At("a copy token cut by the chunk's end", at);
            const uint16_t token = ReadLe16(data + at);
            // The split between offset and length bits follows how far into the chunk the
            // output is: at least 4 offset bits, up to 12.
            const size_t difference = out.size() - chunkStart;
            unsigned bitCount = 4;
            while ((size_t(1) << bitCount) < difference)
                ++bitCount;
            const uint16_t lengthMask = uint16_t(0xFFFF >> bitCount);
            const size_t length = size_t(token & lengthMask) + 3;
            const size_t offset = size_t(token >> (16 - bitCount)) + 1;
            if (offset > difference)
                return At("a copy token that points before its chunk", at);
            at += 2;
            // Byte by byte: a copy may overlap the bytes it produces (a run).
            for (size_t i = 0; i < length; ++i) {
                if (out.size() >= maxOutput)
                    return "the stream decompresses to more than " + std::to_string(maxOutput) + " bytes";
                if (out.size() - chunkStart >= kChunkSize)
                    return At("a copy token that runs past its chunk's 4096 bytes", at - 2);
                out.push_back(out[out.size() - offset]);
            }
        }
    }
    return {};
}

}  // namespace

VbaDecompressed DecompressVbaContainer(const uint8_t* data, size_t size, size_t maxOutput)
{
    VbaDecompressed result;
    if (size == 0 || data[0] != 0x01) {
        result.error = size == 0 ? "the compressed stream is empty" : "the compressed stream does not start with 01";
        return result;
    }
    std::vector<uint8_t>& out = result.bytes;
    size_t at = 1;
    while (at < size) {
        if (size - at < 2) {
            result.error = At("a chunk header cut by the stream's end", at);
            return result;
        }
        const uint16_t header = ReadLe16(data + at);
        if (((header >> 12) & 0x7) != 0x3) {
            result.error = At("a chunk header without the chunk signature", at);
            return result;
        }
        const size_t chunkSize = size_t(header & 0x0FFF) + 3;  // header included
        const bool compressed = (header & 0x8000) != 0;
        const size_t chunkStart = out.size();
        const size_t dataStart = at + 2;
        // A chunk that claims more than the stream holds is read as far as the stream goes.
        const size_t end = std::min(at + chunkSize, size);
        if (compressed) {
            result.error = DecompressTokens(data, dataStart, end, chunkStart, out, maxOutput);
            if (!result.error.empty())
                return result;
        } else {
            // A raw chunk is always 4096 bytes.
            if (chunkSize != kChunkSize + 2 || size - dataStart < kChunkSize) {
                result.error = At("a raw chunk that is not 4096 bytes long", at);
                return result;
            }
            if (maxOutput - out.size() < kChunkSize) {
                result.error = "the stream decompresses to more than " + std::to_string(maxOutput) + " bytes";
                return result;
            }
            out.insert(out.end(), data + dataStart, data + dataStart + kChunkSize);
        }
        at = end;
    }
    return result;
}

}  // namespace orbvane
