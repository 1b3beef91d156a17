#pragma once
// Reading little- and big-endian numbers from byte buffers, shared by the value and structure rows.
#include <cstddef>
#include <cstdint>

namespace orbvane {

// Display switches of the value and structure panes; the live values belong to the settings.
struct ValueDisplayOptions {
    bool bigEndian = false;
    bool hexadecimal = false;
};

// The first size bytes (at most 8) as one number in the given byte order.
inline uint64_t ReadUnsigned(const uint8_t* bytes, size_t size, bool bigEndian)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size && i < 8; ++i) {
        size_t index = bigEndian ? i : size - 1 - i;
        value = (value << 8) | bytes[index];
    }
    return value;
}

inline bool IsPrintableByte(uint8_t c)
{
    return c >= 0x20 && c < 0x7F;
}

inline bool IsPrintableWide(uint16_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && (c < 0xD800 || c > 0xDFFF) && c < 0xFFFE);
}

}  // namespace orbvane
