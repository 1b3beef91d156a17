/*
 * Turns byte strings into valid UTF-8 for JSON. Latin1ToUtf8Text maps every byte to the character
 * of the same number. ValidUtf8 walks the text, keeps each well-formed sequence that
 * Utf8SequenceLength measures, and passes any other byte through AppendLatin1.
 */
#include "cli/CliText.h"

namespace orbvane {

namespace {

void AppendLatin1(std::string& out, unsigned char c)
{
    if (c < 0x80) {
        out += char(c);
    } else {
        // A byte of 0x80 or more shifted right by six gives 2 or 3, so the lead byte is 0xC2 or
        // 0xC3: 0xE9 becomes C3 A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    auto continuation = [&](size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
        // The bound check makes a sequence cut off by the end of the text count as invalid, so the
        // length is 0.
        return k < text.size() && at(k) >= low && at(k) <= high;
    };
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return continuation(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;  // no surrogates
        return continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
        return continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

std::string Latin1ToUtf8Text(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendLatin1(out, static_cast<unsigned char>(c));
    return out;
}

std::string ValidUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            // A byte that starts no valid sequence, such as 0xC3 followed by '(', becomes C3 83,
            // so the output is valid UTF-8 whatever the input.
            AppendLatin1(out, static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

}  // namespace orbvane
