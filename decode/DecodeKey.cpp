#include "decode/DecodeKey.h"

#include "document/HexDigits.h"

#include <algorithm>

namespace orbvane {

namespace {

// Pairs of digits from the left, high digit first; a last single digit is a byte of its own.
// Any non-hex character makes the whole key empty.
std::vector<uint8_t> HexDigitsToBytes(const std::string& digits)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        int high = HexDigitValue(digits[i]);
        if (high < 0) return {};
        if (i + 1 == digits.size()) {
            bytes.push_back(uint8_t(high));
            break;
        }
        int low = HexDigitValue(digits[i + 1]);
        if (low < 0) return {};
        bytes.push_back(uint8_t(high * 16 + low));
    }
    return bytes;
}

} // namespace

std::vector<uint8_t> ParseDecodeKey(const std::string& keyText)
{
    const size_t lastH = keyText.rfind('h');
    std::string text = keyText;
    bool hex = false;
    if (text.size() > 2 && text.compare(0, 2, "0x") == 0) {
        text.erase(0, 2);
        if (lastH != std::string::npos) text.erase(lastH - 2);
        hex = true;
    } else if (lastH != std::string::npos) {
        text.erase(lastH);
        hex = true;
    }
    std::vector<uint8_t> key = hex ? HexDigitsToBytes(text) : std::vector<uint8_t>(text.begin(), text.end());
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace orbvane
