#pragma once
// The headless store, filled from a string or a vector, with readers for test assertions.
#include "document/HeadlessByteStore.h"

#include <string>
#include <vector>

namespace orbvane {

class InMemoryByteStore : public HeadlessByteStore {
public:
    explicit InMemoryByteStore(const std::string& bytes = {})
        : HeadlessByteStore(std::vector<uint8_t>(bytes.begin(), bytes.end())) {}
    explicit InMemoryByteStore(const std::vector<uint8_t>& bytes) : HeadlessByteStore(bytes) {}

    std::vector<uint8_t> Bytes() const { return GetBytes(0, GetLength()); }
    std::string Text() const
    {
        const auto bytes = Bytes();
        return std::string(bytes.begin(), bytes.end());
    }
};

}  // namespace orbvane
