// ASCII to Hex and back.
#include "decode/DecodeFamilies.h"
#include "document/HexDigits.h"

namespace orbvane {

namespace {

// A pair read as a hex number of at most two digits: a leading space or tab is passed over and
// reading stops at the first non-hex character; a pair without any digit gives 0.
uint8_t ReadHexPair(const uint8_t* pair, size_t available)
{
    size_t i = 0;
    if (i < available && (pair[i] == ' ' || pair[i] == '\t')) ++i;
    int value = 0;
    for (; i < available; ++i) {
        const int digit = HexDigitValue(char(pair[i]));
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return uint8_t(value);
}

} // namespace

void AsciiToHexText(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out.resize(n * 2);
    uint8_t* dst = out.data();
    for (size_t i = 0; i < n; ++i) {
        dst[2 * i] = uint8_t(kDigits[in[i] >> 4]);
        dst[2 * i + 1] = uint8_t(kDigits[in[i] & 15]);
    }
}

void HexTextToAscii(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    if (n >= 2 && in[0] == '0' && in[1] == 'x') {
        in += 2;
        n -= 2;
    }
    // An odd last character is a pair of its own (as if a zero byte followed it).
    out.resize((n + 1) / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t offset = 2 * i;
        out[i] = ReadHexPair(in + offset, n - offset < 2 ? n - offset : 2);
    }
}

}  // namespace orbvane
