// Decodes the escape forms of JavaScript and HTML text: %XX, %uXXXX, \xXX, \uXXXX, &#DD;,
// &#DDD; and &#xXX;. A small mode machine; the digits of an escape are dropped by counting
// ordinary characters to skip.
#include "decode/DecodeFamilies.h"

#include <cstring>

namespace orbvane {

namespace {

enum class Mode { Plain, AfterPercentU, AfterAmpersand, AfterAmpersandHashX, AfterBackslash };

// The characters are not tested for being digits: anything outside A-F and a-f counts as its
// code minus '0', as the escapes were always read.
int HexCharValue(uint8_t c)
{
    if (c >= 'A' && c <= 'F') return c - 55;
    if (c >= 'a' && c <= 'f') return c - 87;
    return int(c) - 48;
}

class EscapeDecoder {
public:
    EscapeDecoder(const uint8_t* text, size_t length, std::vector<uint8_t>& out) : text_(text), length_(length), out_(out) {}

    void Run()
    {
        for (size_t i = 0; i < length_; ++i)
            Handle(i);
    }

private:
    // An escape cut off by the end of the text reads '0' for each missing character.
    uint8_t At(size_t i) const { return i < length_ ? text_[i] : uint8_t('0'); }
    uint8_t Hex(size_t i) const { return uint8_t(HexCharValue(At(i)) * 16 + HexCharValue(At(i + 1))); }
    int Digit(size_t i) const { return int(At(i)) - 48; }
    void Emit(uint8_t byte) { out_.push_back(byte); }
    void Finish(size_t skip)
    {
        skip_ = skip;
        mode_ = Mode::Plain;
    }

    void Handle(size_t i)
    {
        const uint8_t c = text_[i];
        switch (c) {
        case '%':
            if (At(i + 1) == 'u') {
                mode_ = Mode::AfterPercentU;
            } else {
                Emit(Hex(i + 1));
                Finish(2);
            }
            return;
        case '&':
            mode_ = Mode::AfterAmpersand;
            return;
        case '\\':
            mode_ = Mode::AfterBackslash;
            return;
        case '#':
            if (mode_ != Mode::AfterAmpersand) {
                Emit(c);
            } else if (At(i + 1) == 'x') {
                mode_ = Mode::AfterAmpersandHashX;
            } else if (At(i + 3) == ';') {
                Emit(uint8_t(Digit(i + 1) * 10 + Digit(i + 2)));
                Finish(3);
            } else {
                Emit(uint8_t(Digit(i + 1) * 100 + Digit(i + 2) * 10 + Digit(i + 3)));
                Finish(4);
            }
            return;
        case 'u':
            if (mode_ == Mode::AfterPercentU) {
                // %uXXXX: the code unit little-endian.
                Emit(Hex(i + 3));
                Emit(Hex(i + 1));
                Finish(4);
            } else if (mode_ == Mode::AfterBackslash) {
                // \uXXXX: only the low byte.
                Emit(Hex(i + 3));
                Finish(4);
            } else {
                Emit(c);
                mode_ = Mode::Plain;
            }
            return;
        case 'x':
            if (mode_ == Mode::AfterBackslash) {
                Emit(Hex(i + 1));
                Finish(2);
            } else if (mode_ == Mode::AfterAmpersandHashX) {
                // The two digits and the ';' after them.
                Emit(Hex(i + 1));
                Finish(3);
            } else {
                Emit(c);
            }
            return;
        default:
            if (skip_ > 0)
                --skip_;
            else
                Emit(c);
            return;
        }
    }

    const uint8_t* text_;
    size_t length_;
    std::vector<uint8_t>& out_;
    Mode mode_ = Mode::Plain;
    size_t skip_ = 0;
};

} // namespace

void DecodeJavaScriptEscapeText(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    // The text ends at its first zero byte.
    const void* zero = std::memchr(in, 0, n);
    const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - in) : n;
    EscapeDecoder(in, length, out).Run();
}

}  // namespace orbvane
