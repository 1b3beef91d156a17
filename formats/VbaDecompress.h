#pragma once
// The compression of VBA project streams (a compressed container of chunks, each at most
// 4096 bytes once decompressed, of literal bytes and copy tokens that point back into the
// same chunk). Chunk headers and copy tokens come straight from the file and may lie: every
// one is checked, and decompression stops with the reason at the first that does not fit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

struct VbaDecompressed {
    std::vector<uint8_t> bytes;  // everything decompressed up to the first fault
    std::string error;           // empty when the whole container was read
};

// Decompresses the container in data[0, size); at most maxOutput bytes are produced (a
// container that would give more ends with an error after them).
VbaDecompressed DecompressVbaContainer(const uint8_t* data, size_t size, size_t maxOutput);

}  // namespace orbvane
