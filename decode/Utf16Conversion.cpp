// UTF-8 and UTF-16LE conversions. Malformed input is replaced, not refused.
#include "decode/DecodeFamilies.h"

#include <QString>

namespace orbvane {

void Utf8ToUtf16Le(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(in), qsizetype(n));
    out.resize(size_t(text.size()) * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        out[size_t(i) * 2] = uint8_t(unit & 0xFF);
        out[size_t(i) * 2 + 1] = uint8_t(unit >> 8);
    }
}

void Utf16LeToUtf8(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    // Encoded here rather than through QString, whose encoder writes '?' for an unpaired
    // surrogate; U+FFFD is the usual replacement.
    out.clear();
    const size_t units = n / 2;  // an odd last byte is not part of any code unit
    out.reserve(units * 3);
    auto unitAt = [in](size_t i) { return uint32_t(in[2 * i] | in[2 * i + 1] << 8); };
    for (size_t i = 0; i < units; ++i) {
        uint32_t code = unitAt(i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (code < 0x80) {
            out.push_back(uint8_t(code));
        } else if (code < 0x800) {
            out.push_back(uint8_t(0xC0 | code >> 6));
            out.push_back(uint8_t(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(uint8_t(0xE0 | code >> 12));
            out.push_back(uint8_t(0x80 | (code >> 6 & 0x3F)));
            out.push_back(uint8_t(0x80 | (code & 0x3F)));
        } else {
            out.push_back(uint8_t(0xF0 | code >> 18));
            out.push_back(uint8_t(0x80 | (code >> 12 & 0x3F)));
            out.push_back(uint8_t(0x80 | (code >> 6 & 0x3F)));
            out.push_back(uint8_t(0x80 | (code & 0x3F)));
        }
    }
}

}  // namespace orbvane
