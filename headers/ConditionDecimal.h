#pragma once

#include <cstddef>
#include <cstdint>

namespace orbvane {

// The decimal number at the start of a text, read as the C library's atoi
// reads it on a platform with a 32-bit long: leading white space, an optional
// sign, then digits; out-of-range values clamp to the 32-bit signed range.
// The result is taken as unsigned 32-bit ("-1" gives 0xFFFFFFFF).
uint32_t DecimalPrefixValue(const char* text, std::size_t length);

}  // namespace orbvane
