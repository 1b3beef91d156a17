/*
 * Checks DetectFormat against a table of byte strings, each named after the rule it exercises, and
 * checks the name FormatKindName gives each kind. The helpers build inputs of exact lengths and
 * UTF-16 encodings, so the size limits and the text scan can be hit right at their boundaries.
 */
#include "formats/DetectFormat.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbvane;

namespace {

struct DetectCase {
    const char* name;
    std::string bytes;
    FormatKind expected;
};

// Pads with fill up to length, or cuts head when it is longer; Padded("MZ", 41) is "MZ" followed
// by 39 zero bytes.
std::string Padded(std::string head, size_t length, char fill = '\0')
{
    head.resize(length, fill);
    return head;
}

// ASCII text as UTF-16, optionally after a byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian, bool mark)
{
    std::string out;
    if (mark)
        out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each character becomes two bytes, with the zero byte first for big-endian: "<h" gives '<',
    // 0, 'h', 0 little-endian and 0, '<', 0, 'h' big-endian.
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

// Built with an explicit length so the string holds exactly the eight signature bytes as written.
const std::string kOle2Signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

TEST(DetectFormat, FollowsTheSignatureSizeAndTextRules)
{
    // As the cases show, a PE mark needs at least 41 bytes and an OLE2 signature at least 513;
    // shorter inputs fall through to the text scan. A tag counts only when it ends within the
    // first 2048 bytes, so 2042 spaces plus "<html>" (2048 bytes) match, while 2044 spaces plus it
    // (2050 bytes) do not.
    const DetectCase cases[] = {
        {"empty", "", FormatNone},
        {"MZ, 41 bytes", Padded("MZ", 41), FormatPe},
        {"MZ, 40 bytes is scanned as text", Padded("MZ", 40), FormatNone},
        {"ZM, 41 bytes", Padded("ZM", 41), FormatPe},
        {"MZ, 40 bytes, with a keyword", Padded("MZ var", 40), FormatJavaScript},
        {"OLE2, 513 bytes", Padded(kOle2Signature, 513), FormatOle2},
        {"OLE2, 512 bytes", Padded(kOle2Signature, 512), FormatNone},
        {"FWS", "FWS\x09", FormatFlash},
        {"CWS", "CWS\x0A\x01\x02", FormatFlash},
        {"ZWS", "ZWS", FormatFlash},
        {"two bytes of a signature", "FW", FormatNone},
        {"upper-case HTML tag", "hello <HTML><p>", FormatHtml},
        {"each tag", "<Div>", FormatHtml},
        {"font", "<font", FormatHtml},
        {"body", "  <body>", FormatHtml},
        {"script", "<SCRIPT>", FormatHtml},
        {"xml declaration then html", "<?xml version=\"1.0\"?><html>", FormatXml},
        {"any '<?' sets the xml flag", "<?php ?><body>", FormatXml},
        {"tag after a double quote", "\"<html>", FormatNone},
        {"tag inside a quoted run", "x = '<html>';", FormatNone},
        {"tag beyond the 2048-byte window", Padded("", 2048, ' ') + "<html>", FormatNone},
        {"tag cut by the window", Padded("", 2044, ' ') + "<html>", FormatNone},
        {"tag just inside the window", Padded("", 2042, ' ') + "<html>", FormatHtml},
        {"keyword without word boundary", "a variable text", FormatJavaScript},
        {"keyword case-insensitive", "EVAL(x)", FormatJavaScript},
        {"toLowerCase", "s.tolowercase()", FormatJavaScript},
        {"keyword inside a quoted run", "'var'", FormatNone},
        {"escaped quote keeps the run open", "'it\\'s <html>'", FormatNone},
        {"doubled backslash closes the run", "'a\\\\' <html>", FormatHtml},
        {"line break ends a quoted run", "'abc\n<html>", FormatHtml},
        {"unclosed run continues after its quote", "\"abc <html>", FormatHtml},
        {"plain text", "Hello world, nothing here.", FormatNone},
        {"doctype and a head with only an iframe", "<!DOCTYPE html><HEAD><iframe src=x></iframe>", FormatHtml},
        {"doctype before a title that reads like code", "<!doctype html><title>function list</title>", FormatHtml},
        {"a lone iframe", "<iframe src=\"http://x.example/\">", FormatHtml},
        {"a lone object", "  <OBJECT data=x.swf>", FormatHtml},
        {"a lone embed", "<embed src=x>", FormatHtml},
        {"UTF-8 mark then doctype", "\xEF\xBB\xBF<!DOCTYPE html>", FormatHtml},
        {"UTF-16LE with a mark", Utf16("<html>", false, true), FormatHtml},
        {"UTF-16LE without a mark", Utf16("<!DOCTYPE html><iframe src=x>", false, false), FormatHtml},
        {"UTF-16BE with a mark", Utf16("<iframe src=x>", true, true), FormatHtml},
        {"UTF-16BE without a mark", Utf16("\r\n<script>x()</script>", true, false), FormatHtml},
        {"UTF-16 script", Utf16("var a = 1;", false, false), FormatJavaScript},
        {"UTF-16 xml", Utf16("<?xml version=\"1.0\"?><html>", false, true), FormatXml},
        {"UTF-16 plain text", Utf16("Hello world", false, true), FormatNone},
    };
    for (const DetectCase& c : cases) {
        EXPECT_EQ(DetectFormat(c.bytes.size(), reinterpret_cast<const uint8_t*>(c.bytes.data())), c.expected)
            << c.name;
    }
    // A null buffer yields FormatNone even with a nonzero size.
    EXPECT_EQ(DetectFormat(10, nullptr), FormatNone);
}

// Pins the name of each kind as the command line spells it.
TEST(DetectFormat, NamesTheKindsForTheCommandLine)
{
    EXPECT_STREQ(FormatKindName(FormatNone), "none");
    EXPECT_STREQ(FormatKindName(FormatPe), "pe");
    EXPECT_STREQ(FormatKindName(FormatOle2), "ole2");
    EXPECT_STREQ(FormatKindName(FormatHtml), "html");
    EXPECT_STREQ(FormatKindName(FormatXml), "xml");
    EXPECT_STREQ(FormatKindName(FormatJavaScript), "javascript");
    EXPECT_STREQ(FormatKindName(FormatFlash), "flash");
}

} // namespace
