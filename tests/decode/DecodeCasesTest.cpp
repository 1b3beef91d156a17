// One table of worked cases per operation family, all run through RunDecode with the key text
// parsed as the user would type it.
#include "decode/DecodeKey.h"
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbvane;

using namespace std::string_literals;

namespace {

// One worked case. keyText goes through ParseDecodeKey, as typed text would, before RunDecode sees
// it, and input and expected are compared as raw bytes, so the literals with an s suffix keep any
// zero byte a plain C string would end at.
struct DecodeCase {
    const char* name;
    int operation;
    std::string keyText;
    std::string input;
    std::string expected;  // empty: nothing is produced
};

// Copies each char as one byte, embedded zeros included, so an expected string compares directly
// with the vector RunDecode fills.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Keeps the test names short in ctest's listing.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state of its own; each instantiation below feeds it one table.
class DecodeCaseTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCaseTest, ProducesExpectedBytes)
{
    const DecodeCase& c = GetParam();
    std::vector<uint8_t> result;
    std::string error;
    // The length comes from size(), not from a terminator, so zero bytes inside the input are
    // decoded like any other.
    const bool produced = RunDecode(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size(),
                                    ParseDecodeKey(c.keyText), c.operation, result, error);
    // The flag must be true exactly when bytes are expected, and error must stay empty even when
    // nothing comes out, so these cases treat producing nothing as a quiet result, not a reported
    // failure.
    EXPECT_EQ(produced, !c.expected.empty());
    EXPECT_EQ(result, Bytes(c.expected));
    EXPECT_EQ(error, "");
}

std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& info)
{
    // gtest appends this to the instantiation prefix, so names must be unique within a table and
    // use only letters, digits and underscores.
    return info.param.name;
}

// Worked numbers: with key 0x0102 the low byte 02 is applied first, then 01, repeating; 0xFF plus
// 1 wraps to 0x00; 0x80 shifted right by 1 gives 0xC0 because the sign bit is copied, and a count
// of 0x21 acts as 1 once masked; rotating left by 9 acts as by 1, so 0x81 becomes 0x03; rotating
// by 8 leaves 0x5A as it is; Invert needs no key and maps 0x41 to 0x40. An empty or unparsable key
// gives nothing.
const DecodeCase kKeyedCases[] = {
    {"XorHexPrefix", DecodeXor, "0xA8", "\x00\x01\xFF"s, "\xA8\xA9\x57"s},
    {"XorHexSuffix", DecodeXor, "A8h", "\x00\x01\xFF"s, "\xA8\xA9\x57"s},
    // Without "0x" or 'h' the key is the characters themselves, reversed: '8' 'A'.
    {"XorTextKey", DecodeXor, "A8", "\x00\x00\x00"s, "\x38\x41\x38"s},
    {"AddKeyRepeatsLittleEndian", DecodeAdd, "0x0102", "\x00\x00\x00\x00"s, "\x02\x01\x02\x01"s},
    {"AddWraps", DecodeAdd, "0x01", "\xFF\x10"s, "\x00\x11"s},
    {"SubWraps", DecodeSub, "0x01", "\x00\x10"s, "\xFF\x0F"s},
    {"And", DecodeAnd, "0x0F", "\xA5\xFF"s, "\x05\x0F"s},
    {"Or", DecodeOr, "0x0F", "\xA0\x00"s, "\xAF\x0F"s},
    {"ShiftRightIsArithmetic", DecodeShiftRight, "0x01", "\x80\x7F"s, "\xC0\x3F"s},
    {"ShiftRightBeyondEightKeepsSign", DecodeShiftRight, "0x08", "\x80\x7F"s, "\xFF\x00"s},
    {"ShiftRightCountIsMaskedTo31", DecodeShiftRight, "0x21", "\x80\x7F"s, "\xC0\x3F"s},
    {"ShiftLeftByEightClears", DecodeShiftLeft, "0x08", "\xFF\x01\x80"s, "\x00\x00\x00"s},
    {"ShiftLeftByOne", DecodeShiftLeft, "0x01", "\x81\x7F"s, "\x02\xFE"s},
    {"RotateLeftNineIsOne", DecodeRotateLeft, "0x09", "\x81\x40"s, "\x03\x80"s},
    {"RotateRightThree", DecodeRotateRight, "0x03", "\x01\x0F"s, "\x20\xE1"s},
    {"RotateByZero", DecodeRotateLeft, "0x08", "\x5A"s, "\x5A"s},
    {"InvertSubtractsOne", DecodeInvert, "", "\x00\x41"s, "\xFF\x40"s},
    {"EmptyKeyProducesNothing", DecodeXor, "", "\x01\x02"s, ""},
    {"NonHexKeyProducesNothing", DecodeXor, "0xZZ", "\x01\x02"s, ""},
    {"BadKeyBeforeHProducesNothing", DecodeAdd, "xyz h", "\x01\x02"s, ""},
    {"EmptyInputProducesNothing", DecodeInvert, "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Keyed, DecodeCaseTest, ::testing::ValuesIn(kKeyedCases), CaseName);

// Input is read in groups of four characters and each full group gives up to three bytes. In
// "Q=JD", Q is 16, '=' is 61, J is 9 and D is 3, so the bits 010000 111101 001001 000011 regroup
// into 0x43 0xD2 0x43. Fewer than four usable characters at the end give nothing.
const DecodeCase kBase64Cases[] = {
    {"ThreeBytes", DecodeBase64, "", "QUJD", "ABC"},
    {"TwoBytes", DecodeBase64, "", "QUI=", "AB"},
    {"OneByte", DecodeBase64, "", "QQ==", "A"},
    {"PaddedGroupsFollowEachOther", DecodeBase64, "", "QQ==QQ==", "AA"},
    {"SkipsSpacesAndLineBreaks", DecodeBase64, "", "QU JD\r\n", "ABC"},
    {"IncompleteFinalGroupIgnored", DecodeBase64, "", "QUJDRA", "ABC"},
    {"SkipsCharactersOutsideAlphabet", DecodeBase64, "", "Q-U*J\x00\xFF" "D"s, "ABC"},
    // '=' outside the pad places counts as 61.
    {"MisplacedPadIsSixtyOne", DecodeBase64, "", "Q=JD", "\x43\xD2\x43"s},
    {"LonePadBeforeLastIsValue", DecodeBase64, "", "QU=J", "\x41\x4F\x49"s},
    {"OnlyIncompleteGroup", DecodeBase64, "", "QUJ", ""},
    {"NothingDecodable", DecodeBase64, "", "!!!!", ""},
};
INSTANTIATE_TEST_SUITE_P(Base64, DecodeCaseTest, ::testing::ValuesIn(kBase64Cases), CaseName);

// "%u4142" makes one 16-bit unit written low byte first, 0x42 then 0x41; "&#321" gives 321 modulo
// 256, which is 65, 'A'; "%4" reads its missing digit as '0', giving 0x40. A zero byte ends
// decoding, so one at the start leaves nothing, and a lone '&' is dropped from plain text.
const DecodeCase kEscapeCases[] = {
    {"Percent", DecodeJavaScriptEscapes, "", "%41%42", "AB"},
    {"PercentUIsLittleEndian", DecodeJavaScriptEscapes, "", "%u4142", "\x42\x41"s},
    {"BackslashUKeepsLowByte", DecodeJavaScriptEscapes, "", "\\u0041\\x42", "AB"},
    {"HtmlEntities", DecodeJavaScriptEscapes, "", "&#65;&#066;&#x43;", "ABC"},
    {"HtmlHexLowercase", DecodeJavaScriptEscapes, "", "&#x4a;", "J"},
    {"HashOutsideEntity", DecodeJavaScriptEscapes, "", "a#b", "a#b"},
    {"NamedEntityLosesAmpersand", DecodeJavaScriptEscapes, "", "&amp;", "amp;"},
    // The mode set by '&' lasts until an escape completes.
    {"AmpersandModePersists", DecodeJavaScriptEscapes, "", "&ab#65;", "abA"},
    {"StopsAtZeroByte", DecodeJavaScriptEscapes, "", "%41\x00%42"s, "A"},
    {"PlainTextUnchanged", DecodeJavaScriptEscapes, "", "hello, x & u", "hello, x  u"},
    {"DecimalIsModulo256", DecodeJavaScriptEscapes, "", "&#321", "A"},
    // Characters missing at the end read as '0'.
    {"EscapeCutByEnd", DecodeJavaScriptEscapes, "", "%4", "\x40"},
    {"LeadingZeroByte", DecodeJavaScriptEscapes, "", "\x00%41"s, ""},
};
INSTANTIATE_TEST_SUITE_P(Escapes, DecodeCaseTest, ::testing::ValuesIn(kEscapeCases), CaseName);

// MD5 comes out as 32 lowercase hex characters, while AsciiToHex writes uppercase. In "414" the
// odd last digit becomes a byte of its own, 0x04. UTF-16 is read and written as little-endian
// units, a malformed UTF-8 byte becomes U+FFFD, written FD FF, and the unit 0x07FF becomes the two
// bytes DF BF.
const DecodeCase kConversionCases[] = {
    {"Md5OfAbc", DecodeComputeMd5, "", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"Md5OfZeroByte", DecodeComputeMd5, "", "\x00"s, "93b885adfe0da089cdf634904fd59f71"},
    {"AsciiToHex", DecodeAsciiToHex, "", "Az", "417A"},
    {"AsciiToHexZeroAndHigh", DecodeAsciiToHex, "", "\x00\xFF"s, "00FF"},
    {"HexToAsciiWithPrefix", DecodeHexToAscii, "", "0x417a", "Az"},
    {"HexToAsciiOddLength", DecodeHexToAscii, "", "414", "\x41\x04"s},
    {"HexToAsciiPrefixOnlyAtStart", DecodeHexToAscii, "", "410x", "\x41\x00"s},
    {"HexToAsciiLeadingBlank", DecodeHexToAscii, "", " 4\t5", "\x04\x05"s},
    {"HexToAsciiStopsAtNonHex", DecodeHexToAscii, "", "4g", "\x04"s},
    {"HexToAsciiPrefixAlone", DecodeHexToAscii, "", "0x", ""},
    {"Utf8ToUtf16", DecodeUtf8ToUtf16, "", "A\xC3\xA9", "A\x00\xE9\x00"s},
    {"Utf8ToUtf16Astral", DecodeUtf8ToUtf16, "", "\xF0\x9F\x98\x80", "\x3D\xD8\x00\xDE"s},
    {"Utf8MalformedIsReplaced", DecodeUtf8ToUtf16, "", "A\xFF", "A\x00\xFD\xFF"s},
    {"Utf16ToUtf8OddByteIgnored", DecodeUtf16ToUtf8, "", "\x41\x00\xE9\x00\x42"s, "\x41\xC3\xA9"s},
    {"Utf16ToUtf8SurrogatePair", DecodeUtf16ToUtf8, "", "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
    {"Utf16ToUtf8LoneSurrogateReplaced", DecodeUtf16ToUtf8, "", "\x00\xD8\x41\x00"s, "\xEF\xBF\xBD\x41"},
    {"Utf16ToUtf8TrailingLowSurrogate", DecodeUtf16ToUtf8, "", "\x41\x00\x00\xDC"s, "\x41\xEF\xBF\xBD"},
    {"Utf16ToUtf8HighSurrogateAtEnd", DecodeUtf16ToUtf8, "", "\x3D\xD8"s, "\xEF\xBF\xBD"},
    {"Utf16ToUtf8ZeroUnit", DecodeUtf16ToUtf8, "", "\x00\x00\xFF\x07"s, "\x00\xDF\xBF"s},
    {"Utf16ToUtf8SingleByte", DecodeUtf16ToUtf8, "", "\x41", ""},
};
INSTANTIATE_TEST_SUITE_P(Conversions, DecodeCaseTest, ::testing::ValuesIn(kConversionCases), CaseName);

// Uses the overload that takes input and key as vectors and returns the result; operation numbers
// below, just past and far past the table must all give an empty vector.
TEST(RunDecode, UnknownOperationProducesNothing)
{
    for (int operation : {-1, 18, 1000})
        EXPECT_TRUE(RunDecode({1, 2, 3}, {1}, operation).empty()) << operation;
}

// The keyed loops read a repeated key pattern in blocks, and large inputs take a streaming
// vector path; keys of awkward lengths must still line up with every byte across blocks.
TEST(RunDecode, KeyedOperationsMatchPlainLoopAcrossBlocks)
{
    // One mebibyte plus 4099 bytes, so the length is no power of two and ends in a partial tail;
    // the i >> 7 term keeps the byte pattern from repeating with a short period.
    std::vector<uint8_t> input((size_t(1) << 20) + 4099);
    for (size_t i = 0; i < input.size(); ++i) input[i] = uint8_t(i * 131 + (i >> 7));
    // Pairs each operation with a one-byte reference. For rotate with k & 7 equal to 0, the left
    // shift is by 8 on the int-promoted byte, and the uint8_t cast drops those bits, leaving b
    // unchanged.
    const struct {
        int operation;
        uint8_t (*byte)(uint8_t b, uint8_t k);
    } operations[] = {
        {DecodeXor, [](uint8_t b, uint8_t k) { return uint8_t(b ^ k); }},
        {DecodeSub, [](uint8_t b, uint8_t k) { return uint8_t(b - k); }},
        {DecodeRotateRight, [](uint8_t b, uint8_t k) { return uint8_t((b >> (k & 7)) | (b << (8 - (k & 7)))); }},
    };
    // Lengths of one byte, odd, small, just past 4096 and 16384, and longer than the 100000-byte
    // cut, so for the short input the key never wraps at all.
    for (size_t keyLength : {size_t(1), size_t(3), size_t(32), size_t(4097), size_t(16385), size_t(150000)}) {
        std::vector<uint8_t> key(keyLength);
        for (size_t i = 0; i < keyLength; ++i) key[i] = uint8_t(i * 7 + 3);
        for (const auto& op : operations) {
            std::vector<uint8_t> expected(input.size());
            // The reference restarts the key at input position 0, which also makes every prefix of
            // expected valid for a prefix of input.
            for (size_t i = 0; i < input.size(); ++i) expected[i] = op.byte(input[i], key[i % keyLength]);
            for (size_t length : {input.size(), size_t(100000)}) {
                const std::vector<uint8_t> part(input.begin(), input.begin() + length);
                EXPECT_TRUE(RunDecode(part, key, op.operation) == std::vector<uint8_t>(expected.begin(), expected.begin() + length))
                    << "operation " << op.operation << " key length " << keyLength << " input length " << length;
            }
        }
    }
}

// Arbitrary bytes, cut at every short length, through every operation: nothing may read out of
// bounds (escapes and hex pairs cut by the end, stray '=' and '%'), and sizes follow the rules.
TEST(RunDecode, EveryOperationTakesArbitraryBytes)
{
    std::vector<uint8_t> noise(300);
    uint32_t state = 7;
    // sizeof specials minus 1 leaves out the terminating zero, so only the listed characters are
    // picked.
    const char specials[] = "%u&#x\\;=0x";
    for (size_t i = 0; i < noise.size(); ++i) {
        state = state * 1103515245 + 12345;
        // About one byte in three is taken from specials, so escapes, pads and hex prefixes turn
        // up often and get cut by the end.
        noise[i] = (state >> 20) % 3 == 0 ? uint8_t(specials[(state >> 8) % (sizeof specials - 1)]) : uint8_t(state >> 16);
    }
    // Lengths 1, 8, 15 and so on up to 295.
    for (size_t length = 1; length <= noise.size(); length += 7) {
        const std::vector<uint8_t> input(noise.begin(), noise.begin() + length);
        for (int op = 0; op < kDecodeOperationCount; ++op) {
            const std::vector<uint8_t> result = RunDecode(input, {0x05, 0x81, 0xFF}, op);
            // Relies on every operation numbered up to DecodeRotateRight keeping the length;
            // Base64 gives at most three bytes per four input bytes, MD5 always 32 characters,
            // AsciiToHex two per byte, and the rest are only run.
            if (op <= DecodeRotateRight) {
                EXPECT_EQ(result.size(), length) << op;
            } else if (op == DecodeBase64) {
                EXPECT_LE(result.size(), length / 4 * 3);
            } else if (op == DecodeComputeMd5) {
                EXPECT_EQ(result.size(), 32u);
            } else if (op == DecodeAsciiToHex) {
                EXPECT_EQ(result.size(), 2 * length);
            }
        }
    }
}

TEST(RunDecode, ReusedResultBufferHoldsOnlyTheNewResult)
{
    // Prefilled with 1000 bytes of 0xEE, so any leftover from before would show.
    std::vector<uint8_t> result(1000, 0xEE);
    std::string error;
    const uint8_t input[] = {'Q', 'Q', '=', '='};
    // The empty key does not matter to Base64, which decodes "QQ==" to 'A'.
    ASSERT_TRUE(RunDecode(input, sizeof input, {}, DecodeBase64, result, error));
    EXPECT_EQ(result, std::vector<uint8_t>{'A'});
    // XOR with an empty key fails, and the buffer must then be emptied, not left holding 'A'.
    EXPECT_FALSE(RunDecode(input, sizeof input, {}, DecodeXor, result, error));
    EXPECT_TRUE(result.empty());
}

} // namespace
