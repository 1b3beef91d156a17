// Key text parsing, operation names and the context-menu command table.
#include "decode/DecodeKey.h"
#include "decode/DecodeMenu.h"
#include "decode/DecodeOperation.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbvane;

namespace {

// Hexadecimal keys come back lowest byte first, so 0x1234 gives 34 12, and an odd digit count
// reads as if a leading zero stood, so 0x123 gives 03 12; any other text is taken as its
// characters in reverse, and hex text that is not all digits gives no key.
TEST(ParseDecodeKey, ReadsHexOrTextAndReversesTheBytes)
{
    // The hex form needs a lowercase "0x" prefix, a trailing lowercase 'h', or both as in "0xA8h",
    // and it takes at least one digit after the prefix.
    const struct {
        const char* text;
        std::vector<uint8_t> key;
    } cases[] = {
        {"0xA8", {0xA8}},
        {"A8h", {0xA8}},
        {"a8h", {0xA8}},
        {"0x1234", {0x34, 0x12}},
        {"1234h", {0x34, 0x12}},
        {"0x123", {0x03, 0x12}},
        {"0xA8h", {0xA8}},
        {"0x12hzz", {0x12}},          // everything from the last 'h' is cut
        {"abc", {'c', 'b', 'a'}},     // plain text, reversed
        {"A8", {'8', 'A'}},
        {"0x", {'x', '0'}},           // too short to be a prefix
        {"0X12", {'2', '1', 'X', '0'}},  // only a lowercase x makes a prefix
        {"12H", {'H', '2', '1'}},     // only a lowercase h marks hex
        {"0xZZ", {}},
        {"xyz h", {}},
        {"h", {}},
        {"", {}},
    };
    // The quoted text in the failure message names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecodeKey(c.text), c.key) << '"' << c.text << '"';
}

// What the pane shows under the key as it is typed: the bytes in the order they are applied.
TEST(DescribeDecodeKey, ShowsTheBytesAKeyTextStandsFor)
{
    // Each case pairs a key text with the pane line it produces: the bytes in hex, a word for an
    // empty key, a reason for unusable hex, and for long keys the first 16 bytes then the count,
    // here 18.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"5A", "Key bytes: 41 35"},       // the text "5A" (35 41), reversed
        {"0x0102", "Key bytes: 02 01"},
        {"0102h", "Key bytes: 02 01"},
        {"0xA8", "Key bytes: A8"},
        {"0x123", "Key bytes: 03 12"},
        {"", "Key bytes: none yet"},
        {"0xZZ", "Key bytes: none (after 0x, or before a final h, only hex digits may stand)"},
        {"0123456789abcdefXY", "Key bytes: 59 58 66 65 64 63 62 61 39 38 37 36 35 34 33 32 ... (18 bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeDecodeKey(c.text), c.shown) << '"' << c.text << '"';
}

// Each short name must map back to its own index, and lookup is exact: a change of case, a
// trailing blank or an unknown word gives -1.
TEST(DecodeOperationNames, ShortNamesRoundTripAndAreExact)
{
    for (int op = 0; op < kDecodeOperationCount; ++op)
        EXPECT_EQ(DecodeOperationFromName(DecodeOperationShortName(op)), op);
    for (const char* name : {"XOR", "Xor", "xor ", "", "base", "md5sum", "utf8_to_utf16le"})
        EXPECT_EQ(DecodeOperationFromName(name), -1) << name;
    EXPECT_STREQ(DecodeOperationShortName(DecodeJavaScriptEscapes), "ucs");
    EXPECT_STREQ(DecodeOperationDisplayName(DecodeShiftRight), "Shift Right");
    EXPECT_STREQ(DecodeOperationDisplayName(DecodeUtf16ToUtf8), "UTF-16LE to UTF-8");
    // 18 is one past the last operation, since the pane choices list indices 0 to 17 each once.
    EXPECT_EQ(DecodeOperationDisplayName(18), nullptr);
    EXPECT_EQ(DecodeOperationShortName(-1), nullptr);
}

TEST(DecodeOperationNames, OnlyByteArithmeticNeedsAKey)
{
    for (int op = 0; op < kDecodeOperationCount; ++op) {
        // This relies on the enum order: every operation up to DecodeXor and the run from
        // DecodeShiftLeft to DecodeRotateRight take a key.
        const bool keyed = op <= DecodeXor || (op >= DecodeShiftLeft && op <= DecodeRotateRight);
        EXPECT_EQ(DecodeOperationNeedsKey(op), keyed) << op;
    }
}

// Choices with a negative value are headings and are written in brackets; the rest are written as
// their operation index.
TEST(DecodePaneChoices, GroupsEveryOperationOnceUnderItsHeading)
{
    std::string listed;
    std::vector<int> seen(kDecodeOperationCount, 0);
    for (const auto& choice : DecodePaneChoices()) {
        listed += choice.value < 0 ? std::string("[") + choice.text + "]" : std::to_string(choice.value);
        listed += ' ';
        if (choice.value >= 0) {
            EXPECT_STREQ(choice.text, DecodeOperationDisplayName(choice.value));
            ++seen[choice.value];
        }
    }
    // The order under each heading is the table's order, not index order: Built-in lists 11 before
    // 10.
    EXPECT_EQ(listed, "[Binary] 0 1 2 3 4 5 [Shift] 6 7 8 9 [Hash] 13 [Built-in] 11 10 12 "
                      "[Convert] 14 15 16 17 ");
    // Every operation appears under exactly one heading, exactly once.
    EXPECT_EQ(seen, std::vector<int>(kDecodeOperationCount, 1));
}

TEST(DecodeMenu, CommandsMapToTheKeylessOperations)
{
    // The command ids run from 12141 to 12149 in table order, and each maps to an operation that
    // takes no key.
    const std::vector<std::pair<int, int>> expected = {
        {12141, DecodeInvert},      {12142, DecodeComputeMd5},        {12143, DecodeInflate},
        {12144, DecodeBase64},      {12145, DecodeJavaScriptEscapes}, {12146, DecodeAsciiToHex},
        {12147, DecodeHexToAscii},  {12148, DecodeUtf8ToUtf16},       {12149, DecodeUtf16ToUtf8},
    };
    ASSERT_EQ(DecodeMenuCommands().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(DecodeMenuCommands()[i].commandId, expected[i].first);
        EXPECT_EQ(DecodeOperationForCommand(expected[i].first), expected[i].second);
        EXPECT_FALSE(DecodeOperationNeedsKey(expected[i].second));
    }
    // The menu text can differ from the display name, as here for the UTF-8 to UTF-16LE entry.
    EXPECT_STREQ(DecodeMenuCommands()[7].menuText, "UTF8 to UTF16LE");
    // The ids just below and just above the range map to no operation.
    EXPECT_EQ(DecodeOperationForCommand(12140), -1);
    EXPECT_EQ(DecodeOperationForCommand(12150), -1);
}

} // namespace
