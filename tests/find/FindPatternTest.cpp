// The two readings of a search text: the find dialog's and find in folders'.
#include "document/find/FindTextPattern.h"
#include "document/find/FolderPattern.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

struct FindTextCase {
    const char* text;
    bool hex;
    const char* bytesHex;  // the pattern, as hex digits
};

TEST(FindTextPattern, TheTextForABytesSelectionReadsBackAsThoseBytes)
{
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"hello world", "hello world"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 text stays text
        {"tab\there", "tab\there"},
        {QByteArray("MZ\x90", 3), "4D 5A 90"},
        {QByteArray("a\0b", 3), "61 00 62"},
        {QByteArray("\x90", 1), "0x90"},
        {"\r\n", "0x0D0A"},
        {"ca fe ba", "63 61 20 66 65 20 62 61"},  // would read as the bytes CA FE BA
        {"cafeh", "63 61 66 65 68"},
        {"\x7F", "0x7F"},
    };
    for (const auto& c : cases) {
        const QByteArray text = FindTextForBytes(c.bytes);
        EXPECT_EQ(text, QByteArray(c.text)) << c.bytes.toHex().toStdString();
        EXPECT_EQ(MakeFindParameters(text, false, false).Pattern, c.bytes) << c.text;
    }
}

TEST(FindTextPattern, ReadsTextsAndHexadecimalPatterns)
{
    const FindTextCase cases[] = {
        {"cafe", false, "63616665"},
        {"ca fe", false, "63612066 65"},
        {"ca fe ba", true, "cafeba"},
        {"0xcafe", true, "cafe"},
        {"cafeh", true, "cafe"},
        {"0x4 5A", true, "405a"},
        {"0xABC", true, "ab0c"},
        {"4D 5A 90", true, "4d5a90"},
        {"4d5a", false, "34643561"},
        {"0XCAFE", false, "30584341 4645"},  // only a lower-case prefix makes it hexadecimal
        {"0x4d5ah", true, "4d5a"},
        {"ca 0x fe", true, ""},               // "0x" inside: the first two characters go, the 'x' stays
        {"0xbadhex", true, "ba0d"},             // from the last 'h' on, all goes
        {"a  b", true, "a00b"},               // a blank after a digit is its low nibble
        {"0x", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsHexFindText(c.text), c.hex);
        const FindParameters p = MakeFindParameters(c.text, false, true);
        EXPECT_EQ(p.Pattern, QByteArray::fromHex(QByteArray(c.bytesHex).replace(' ', "")));
        EXPECT_EQ(p.MatchCase, c.hex);  // forced on for bytes
        EXPECT_TRUE(p.MatchWord);
    }
}

struct FolderCase {
    const char* text;
    bool hex;
    const char* bytesHex;
    bool valid;
    bool readAsText;
};

TEST(FolderPattern, ReadsTextsAndHexadecimalPatterns)
{
    const FolderCase cases[] = {
        {"MZ", false, "4d5a", true, false},
        {"0x4D5A90", true, "4d5a90", true, false},
        {"4D5A90h", true, "4d5a90", true, false},
        {"0x4d5a9", true, "4d5a09", true, false},      // a last lone digit is a byte of its own
        {"0x4D 5A 90", true, "4d5a90", true, false},   // blanks between pairs
        {"cafeh", true, "cafe", true, false},          // a word that is valid hex keeps its meaning
        // Texts the hexadecimal rule cannot read are searched as themselves.
        {"push", false, "70757368", true, true},
        {"0xZZ", false, "30785a5a", true, true},
        {"0x4D5Gh", false, "3078344435476 8", true, true},
        {"0x4 D", false, "30783420 44", true, true},   // a blank inside a pair
        {"0x", false, "3078", true, true},
        {"h", false, "68", true, true},
        {"", false, "", false, false},
        {"ca fe ba", false, "63612066 65206261", true, false},  // blanks alone do not make bytes here
        {"\xc3\xa9t\xc3\xa9", false, "c3a974c3 a9", true, false},  // UTF-8 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FolderPattern p = ReadFolderPattern(c.text);
        EXPECT_EQ(p.isHex, c.hex);
        EXPECT_EQ(p.error.empty(), c.valid) << p.error;
        EXPECT_EQ(p.hexReadAsText, c.readAsText);
        EXPECT_EQ(p.note.empty(), !c.readAsText);
        EXPECT_EQ(p.bytes, QByteArray::fromHex(QByteArray(c.bytesHex).replace(' ', "")));
    }
}

}  // namespace
