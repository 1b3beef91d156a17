#pragma once
// A byte stream over a document's bytes with its own position. Scripts and plugins read
// and insert through it.
#include <cstdint>

class IDataStream {
public:
    virtual ~IDataStream() = default;
    // Copies count bytes from the position and advances it; 0 when the range leaves the
    // document or buffer is null.
    virtual int32_t Read(uint8_t* buffer, int32_t count) = 0;
    // origin 0: from the start, 1: from the position, 2: back from the end. The position
    // is clamped to 0..length; returns the document length.
    virtual int32_t Seek(int32_t offset, int origin) = 0;
    // Inserts count bytes at the position (never overwrites) and advances it.
    virtual void Write(const uint8_t* data, int32_t count) = 0;
};
