#pragma once
// The run of bytes a double click selects.
#include "document/ByteStore.h"

#include <cstdint>

namespace orbvane {

struct ByteRun {
    int64_t Start;
    int64_t End;  // exclusive
};

// Around a byte inside the document: the maximal run of printable bytes (0x20..0x7E) when it
// is printable, otherwise the maximal run of bytes equal to it. Never empty.
ByteRun FindByteRun(const IByteStore& store, int64_t offset);

}  // namespace orbvane
