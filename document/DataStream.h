#pragma once
// A byte stream over a document's bytes with its own position. Scripts and plugins read
// and insert through it.
#include "document/ByteStore.h"

#include <cstdint>

namespace orbvane {

class IDataStream {
public:
    virtual ~IDataStream() = default;
    // Copies count bytes from the position and advances it; 0 when the range leaves the
    // document or buffer is null.
    virtual Offset Read(uint8_t* buffer, Offset count) = 0;
    // origin 0: from the start, 1: from the position, 2: back from the end. The position
    // is clamped to 0..length; returns the document length.
    virtual Offset Seek(Offset offset, int origin) = 0;
    // Inserts count bytes at the position (never overwrites) and advances it.
    virtual void Write(const uint8_t* data, Offset count) = 0;
};

// The stream over a byte store, reading and inserting under the store's lock.
class ByteStoreStream : public IDataStream {
public:
    explicit ByteStoreStream(IByteStore& store) : store_(store) {}
    Offset Read(uint8_t* buffer, Offset count) override;
    Offset Seek(Offset offset, int origin) override;
    void Write(const uint8_t* data, Offset count) override;

private:
    IByteStore& store_;
    Offset position_ = 0;
};

}  // namespace orbvane
