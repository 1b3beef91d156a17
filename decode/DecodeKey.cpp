/*
 * Parses key text into bytes. A leading 0x or a last 'h' marks hex digits, read in pairs; any
 * other text is used as its own bytes. The bytes are then reversed, so the byte written last is
 * applied first. DescribeDecodeKey previews that result for the user, and kDecodeKeyRules explains
 * it.
 */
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
        // An odd digit count ends with a byte of its own: "123" gives 0x12, then 0x03.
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
    // lastH is found in the untrimmed text, so on the 0x path it sits two places further right
    // than in the trimmed text.
    const size_t lastH = keyText.rfind('h');
    std::string text = keyText;
    bool hex = false;
    // "0x" by itself is not taken as a prefix and stays as two plain text bytes.
    if (text.size() > 2 && text.compare(0, 2, "0x") == 0) {
        text.erase(0, 2);
        // For "0x12h", lastH is 4; after the prefix goes, erasing from 2 leaves "12".
        if (lastH != std::string::npos) text.erase(lastH - 2);
        hex = true;
    } else if (lastH != std::string::npos) {
        // Text from the last 'h' on is dropped, wherever that 'h' stands: "A8h" reads as hex "A8".
        text.erase(lastH);
        hex = true;
    }
    std::vector<uint8_t> key = hex ? HexDigitsToBytes(text) : std::vector<uint8_t>(text.begin(), text.end());
    // Example: "0x0102" parses to 01 02 and comes out as 02 01.
    std::reverse(key.begin(), key.end());
    return key;
}

std::string DescribeDecodeKey(const std::string& keyText)
{
    if (keyText.empty())
        return "Key bytes: none yet";
    const std::vector<uint8_t> key = ParseDecodeKey(keyText);
    // Non-empty text gives no bytes only on the hex path, through a bad digit or no digits at all,
    // as in "h" or "0xh".
    if (key.empty())
        return "Key bytes: none (after 0x, or before a final h, only hex digits may stand)";
    constexpr size_t kListed = 16;
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "Key bytes:";
    for (size_t i = 0; i < key.size() && i < kListed; ++i) {
        text += ' ';
        text += digits[key[i] >> 4];
        text += digits[key[i] & 15];
    }
    // Only the first 16 bytes are listed; a 20-byte key ends with " ... (20 bytes)".
    if (key.size() > kListed)
        text += " ... (" + std::to_string(key.size()) + " bytes)";
    return text;
}

const char* const kDecodeKeyRules =
    "KEY rules: 0x or a final h means hex digits, taken in pairs; any other text stands for its\n"
    "own bytes. The bytes are then reversed and applied from the first one on, repeating:\n"
    "  0xA8 and A8h    key byte A8\n"
    "  0x0102, 0102h   key bytes 02 01 (the little-endian number 0x0102)\n"
    "  0x123           key bytes 03 12 (a last single digit is a byte of its own)\n"
    "  A8              key bytes 38 41 (the text \"A8\" reversed: no 0x, no h)\n"
    "  abc             key bytes 63 62 61 (\"cba\")\n"
    "  0xZZ            no key: a hex key with a character that is not a hex digit\n";

}  // namespace orbvane
