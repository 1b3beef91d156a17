/*
 * Reads and inserts at the stream's own position under the store's lock; Seek clamps that position
 * to the store's current length.
 */
#include "document/DataStream.h"

#include <algorithm>

namespace orbvane {

Offset ByteStoreStream::Read(uint8_t* buffer, Offset count)
{
    // A read may end at the last byte of the document.
    if (!buffer || count <= 0 || position_ + count > store_.GetLength())
        return 0;
    std::lock_guard<DocumentLock> guard(store_.Lock());
    store_.GetBytes(position_, position_ + count, buffer);
    position_ += count;
    return count;
}

Offset ByteStoreStream::Seek(Offset offset, int origin)
{
    const Offset length = store_.GetLength();
    Offset target = position_;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = position_ + offset;
    else if (origin == 2)
        target = length - offset;
    // Origin 2 counts back from the end, so Seek(3, 2) on 10 bytes puts the position at 7; an
    // unknown origin keeps the position, and -5 from the start clamps to 0.
    position_ = std::clamp<Offset>(target, 0, length);
    return length;
}

void ByteStoreStream::Write(const uint8_t* data, Offset count)
{
    if (!data || count <= 0)
        return;
    std::lock_guard<DocumentLock> guard(store_.Lock());
    store_.InsertBytes(position_, data, count);
    position_ += count;
}

}  // namespace orbvane
