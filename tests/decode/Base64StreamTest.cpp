// Base64 over long encoded text, wrapped as mail and tools wrap it, against Qt's encoder; the
// clean-run shortcut against awkward inputs and against a plain character-by-character decoder.
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <string>

using namespace orbvane;
using namespace std::string_literals;

namespace {

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& text)
{
    return RunDecode(text, {}, DecodeBase64);
}

// The rules one character at a time: skip what is not in the alphabet or '=', take groups of
// four, a '=' in a pad place shortens its group, anywhere else it is worth 61.
std::vector<uint8_t> PlainDecode(const std::vector<uint8_t>& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    std::string group;
    for (uint8_t c : text) {
        if (c != '=' && alphabet.find(char(c)) == std::string::npos) continue;
        group.push_back(char(c));
        if (group.size() < 4) continue;
        uint32_t bits = 0;
        for (char g : group) bits = bits << 6 | uint32_t(g == '=' ? 61 : alphabet.find(g));
        const size_t bytes = group[2] == '=' && group[3] == '=' ? 1 : group[3] == '=' ? 2 : 3;
        for (size_t i = 0; i < bytes; ++i) out.push_back(uint8_t(bits >> (16 - 8 * i)));
        group.clear();
    }
    return out;
}

TEST(Base64, DecodesWrappedTextOfEveryTailLength)
{
    for (int size : {3000, 3001, 3002}) {
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) data[i] = char(i * 37 + (i >> 5));
        const QByteArray encoded = data.toBase64();
        std::vector<uint8_t> wrapped;
        for (int i = 0; i < encoded.size(); ++i) {
            if (i > 0 && i % 76 == 0) wrapped.insert(wrapped.end(), {'\r', '\n'});
            wrapped.push_back(uint8_t(encoded[i]));
        }
        const std::vector<uint8_t> decoded = RunDecode(wrapped, {}, DecodeBase64);
        EXPECT_EQ(decoded, std::vector<uint8_t>(data.begin(), data.end())) << size;
    }
}

// Clean runs of one, two and three groups interrupted at every place, so each break falls at
// every position of the two-group step and of a single group.
TEST(Base64, SkippedCharacterAtEveryPosition)
{
    const std::string clean = "QUJDREVGR0hJ";  // "ABCDEFGHI"
    for (const std::string& inserted : {"\n"s, "\r\n"s, " "s, "\t\t"s, "-"s, "\x80"s, "\0"s}) {
        for (size_t length : {size_t(4), size_t(8), size_t(12)}) {
            const std::string text = clean.substr(0, length);
            for (size_t at = 0; at <= text.size(); ++at) {
                std::string input = text;
                input.insert(at, inserted);
                EXPECT_EQ(Decode(Bytes(input)), Bytes(std::string("ABCDEFGHI").substr(0, length / 4 * 3)))
                    << "length " << length << " insert at " << at << " code " << int(uint8_t(inserted[0]));
            }
        }
    }
}

// Line breaks are how Base64 is wrapped and pass unremarked; anything else skipped is counted,
// and so are the characters of an incomplete last group.
TEST(Base64, SaysHowManyCharactersItSkipped)
{
    const struct {
        std::string input;
        std::string expected;
        const char* warning;
    } cases[] = {
        {"QUJD\r\nREVG\n", "ABCDEF", ""},
        {"QUJD REVG", "ABCDEF", "Base64 skipped 1 character that is not Base64 (line breaks aside)."},
        {"Q-U*J\x00\xFF" "D"s, "ABC", "Base64 skipped 4 characters that are not Base64 (line breaks aside)."},
        {"QUJD!", "ABC", "Base64 skipped 1 character that is not Base64 (line breaks aside)."},
        {"QUJDRA", "ABC", "Base64 skipped 2 characters that are not Base64 (line breaks aside)."},
        // Prose: 25 letters make 6 groups and one left over; 6 blanks, ',' and '!' are skipped.
        // base64.b64decode(b"Hellothisisnotbase64atal") gives the expected bytes.
        {"Hello, this is not base64 at all!", "\x1D\xE9\x65\xA2\xD8\x62\xB2\x2B\x27\xA2\xD6\xDA\xB1\xEE\xB8\x6A\xD6\xA5"s,
         "Base64 skipped 9 characters that are not Base64 (line breaks aside)."},
    };
    for (const auto& c : cases) {
        std::string error, warning = "stale";
        EXPECT_EQ(RunDecode(Bytes(c.input), {}, DecodeBase64, &error, &warning), Bytes(c.expected)) << c.input;
        EXPECT_EQ(warning, c.warning) << c.input;
    }
}

TEST(Base64, PadsAndStrayPadsInAndAroundCleanRuns)
{
    const struct {
        const char* input;
        std::string expected;
    } cases[] = {
        {"QQ==QUI=QUJD", "AAB" "ABC"},
        {"QUJDQQ==QUJDQUJD", "ABC" "A" "ABC" "ABC"},
        {"QUJDREVGQUI=", "ABCDEF" "AB"},
        {"Q===", "\x43"s},
        {"====", "\xF7"s},
        {"QQ=A", "\x41\x0F\x40"s},
        {"Q=Q=", "\x43\xD4"s},
        {"=QUJD", "\xF5\x05\x09"s},                 // the lone 'D' is an incomplete group
        {"QU=JDREVG", "\x41\x4F\x49\x0D\x11\x15"s},  // the '=' shifts every later group
        {"QUJD=REVG", "ABC\xF5\x11\x15"s},
        {"QUJDR=VG", "ABC\x47\xD5\x46"s},
        {"QQ=", ""},
        {"QUJDREVGR", "ABCDEF"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(Bytes(c.input)), Bytes(c.expected)) << c.input;
}

// Long random texts of alphabet, pads, white space and other bytes in varying proportions,
// against the plain decoder.
TEST(Base64, RandomTextsMatchThePlainDecoder)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint32_t state = 2024;
    auto next = [&state] { return state = state * 1664525u + 1013904223u, state >> 8; };
    for (uint32_t mix = 0; mix < 40; ++mix) {
        // Per thousand: other bytes, pads, white space; the rest is alphabet.
        const uint32_t other = mix % 5 == 0 ? 0 : next() % 60, pads = mix % 3 == 0 ? 0 : next() % 40,
                       space = next() % 50;
        std::vector<uint8_t> text(1 + next() % 20000);
        for (uint8_t& c : text) {
            const uint32_t r = next() % 1000;
            c = r < other                  ? uint8_t(next())
                : r < other + pads         ? uint8_t('=')
                : r < other + pads + space ? uint8_t(" \r\n\t"[next() % 4])
                                           : uint8_t(alphabet[next() % 64]);
        }
        EXPECT_EQ(Decode(text), PlainDecode(text)) << "mix " << mix << " length " << text.size();
    }
}

} // namespace
