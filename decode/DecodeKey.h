#pragma once
// Turns the user's key text into key bytes: "0x" prefix or trailing 'h' means hex digits,
// anything else is the text's own bytes. The bytes come out reversed, so that a hex key
// such as 0x1234 is applied as the little-endian number it writes.
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

std::vector<uint8_t> ParseDecodeKey(const std::string& keyText);

// What the key text will be, for the user to see before applying it: "Key bytes: 41 35" (in the
// order they are applied), or why there are none. At most 16 bytes are listed, then the count.
std::string DescribeDecodeKey(const std::string& keyText);

// The key rules with an example of each, for help texts.
extern const char* const kDecodeKeyRules;

}  // namespace orbvane
