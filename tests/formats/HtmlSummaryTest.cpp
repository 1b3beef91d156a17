/*
 * Feeds HTML pages to BuildHtmlSummary and compares the root's children, as label and value pairs
 * read through ItemValueText, with lists worked out by hand. Show flattens a page this way and,
 * for every item, checks that it is muted exactly when it is no message and takes no value from
 * the document. Further tests check the byte ranges items point at, an object's attribute rows,
 * UTF-16 pages and very deep nesting. The last test checks that ScanHtml keeps every range inside
 * each prefix of a page.
 */
#include "formats/HtmlSummary.h"

#include "formats/HtmlScanner.h"
#include "tests/formats/TreeHelpers.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// One listed item as the tests compare it: operator== lets EXPECT_EQ compare whole vectors, and
// operator<< prints a mismatch as label=value.
struct Shown {
    std::string label;
    std::string value;   // empty and muted when the item shows no value
    bool operator==(const Shown& o) const { return label == o.label && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << s.label << "=" << s.value; }

// The title's trailing star is dropped from the root label, as the first test checks with
// "page.html". Exactly one root is expected, and at() throws rather than reading a missing one.
NavigationItem Summarise(const std::string& page)
{
    NavigationTree tree;
    BuildHtmlSummary(tree, "page.html*", reinterpret_cast<const uint8_t*>(page.data()), page.size());
    EXPECT_EQ(tree.roots.size(), 1u);
    return tree.roots.at(0);
}

std::vector<Shown> Show(const std::string& page)
{
    NavigationItem root = Summarise(page);
    std::vector<Shown> shown;
    for (const NavigationItem& item : root.children) {
        std::string value = ItemValueText(item, reinterpret_cast<const uint8_t*>(page.data()), page.size());
        // The muted rule is checked for every item of every page, not only in the cases that
        // mention muting.
        EXPECT_EQ(item.muted, item.icon != IconMessage && !item.valueFromDocument) << item.label;
        shown.push_back({item.label, value});
    }
    return shown;
}

// Label of the item added when a page ends inside a tag or end tag outside script code. It must
// match the summary's text exactly.
const char* const kError = "An error occured during parsing.";

TEST(HtmlSummary, TwoScriptsShowTheirSourceAndTheirCode)
{
    const std::string page =
        "<html><head><script type=\"text/javascript\" SRC=\"a.js\"></script>\n"
        "<script>\n  var x = 1;\n</script></head></html>";
    NavigationItem root = Summarise(page);
    EXPECT_EQ(root.label, "page.html");
    EXPECT_EQ(root.icon, IconDocumentRoot);
    ASSERT_EQ(Labels(root), (std::vector<std::string>{"script", "script"}));

    const NavigationItem& first = root.children[0];
    EXPECT_EQ(first.kind, NavigationKind::HtmlElement);
    EXPECT_EQ(first.icon, IconScript);
    // A script with a src points at the 4 bytes of the src value, not at its empty body.
    EXPECT_EQ(first.offset, int64_t(page.find("a.js")));
    EXPECT_EQ(first.length, 4);
    EXPECT_TRUE(first.valueFromDocument);

    const NavigationItem& second = root.children[1];
    // Adding 8 skips only "<script>", so the range starts at the newline after it and runs up to
    // "</script>", covering "\n  var x = 1;\n".
    size_t codeStart = page.find("<script>\n") + 8;
    EXPECT_EQ(second.offset, int64_t(codeStart));
    EXPECT_EQ(second.length, int64_t(page.rfind("</script>") - codeStart));
    EXPECT_TRUE(second.valueFromDocument);
    EXPECT_FALSE(second.muted);
}

// Each page's expected list is what a browser's tokenizer makes of it (the HTML rules on
// comments, end tags and script code), worked out by hand.
TEST(HtmlSummary, ListsTheElementsWhereverTheyStand)
{
    // Each case holds the page and the full list of the root's children as label and value; an
    // empty list means nothing is listed. The zero-byte pages are built with explicit lengths (64
    // and 34), so each string keeps its zero byte and every byte after it.
    struct {
        const char* name;
        std::string page;
        std::vector<Shown> expected;
    } cases[] = {
        {"script in a div in a table",
         "<table><tr><td><div><script>go()</script></div></td></tr></table>", {{"script", "go()"}}},
        {"iframe nested in an object comes after it",
         "<object data=x><iframe src=\"f.html\"></iframe></object>", {{"object", "x"}, {"iframe", "f.html"}}},
        {"object with params and an embed",
         "<object classid=\"c\"><param name=movie value=\"m.swf\"><embed src=\"m.swf\"></object>",
         {{"object", "c"}, {"embed", "m.swf"}}},
        {"object shows its data", "<object data=\"http://evil.example/x.swf\"></object>",
         {{"object", "http://evil.example/x.swf"}}},
        {"upper-case tags start a script", "<SCRIPT>a()</script>", {{"script", "a()"}}},
        {"an upper-case end tag ends a script", "<SCRIPT>a()</SCRIPT><script>b()</script>",
         {{"script", "a()"}, {"script", "b()"}}},
        {"blanks before the end tag's '>'", "<script>a()</script ><script>b()</SCRIPT\n><iframe src=f></iframe>",
         {{"script", "a()"}, {"script", "b()"}, {"iframe", "f"}}},
        {"'</scripts>' does not end a script", "<script>a()</scripts>b()</script>", {{"script", "a()</scripts>b()"}}},
        {"'scripts' is no script", "<scripts>c()</scripts><iframe src=f>", {{"iframe", "f"}}},
        {"a script after a quote in the text is live", "<p>\"<script>x()</script>\"</p>", {{"script", "x()"}}},
        {"'<script' in an attribute value is no tag", "<p onclick=\"<script>x()</script>\">", {}},
        {"a '>' in a quoted value does not end the tag",
         "<a title=\"x > <script>no()</script>\">link</a><script>yes()</script>", {{"script", "yes()"}}},
        {"a string written into a script ends at its end tag, as in a browser",
         "<script>document.write(\"<script src='e.js'></script>\");</script>",
         {{"script", "document.write(\"<script src='e.js'>"}}},
        {"after '<!--' in a script, an inner script's end tag does not end it",
         "<script><!--\ndocument.write(\"<script src='e.js'></script>\");\n--></script><iframe src=f>",
         {{"script", "<!--\ndocument.write(\"<script src='e.js'></script>\");\n-->"}, {"iframe", "f"}}},
        {"script holding only comments is muted", "<script>/* a */ // b\n</script>", {{"script", ""}}},
        {"an HTML comment after code is code", "<script>x;<!-- hide -->\n</script>",
         {{"script", "x;<!-- hide -->\n"}}},
        {"a line of HTML comment is no code", "<script>\n<!-- hide() -->\n</script>", {{"script", ""}}},
        {"empty iframe is muted", "<iframe></iframe>", {{"iframe", ""}}},
        {"iframe content is its value", "<iframe>fallback</iframe>", {{"iframe", "fallback"}}},
        {"embed ended by '/>' lets the walk go on", "<embed src=\"x.swf\"/><script>y()</script>",
         {{"embed", "x.swf"}, {"script", "y()"}}},
        {"a self-closing script ends there", "<script src=b.js/><iframe src=f.html></iframe>",
         {{"script", "b.js"}, {"iframe", "f.html"}}},
        {"a self-closing script with a quoted src", "<script src=\"b.js\" /><embed src=e>",
         {{"script", "b.js"}, {"embed", "e"}}},
        {"unquoted src", "<embed src=e.swf width=1>", {{"embed", "e.swf"}}},
        {"apostrophes", "<iframe src='q.html'></iframe>", {{"iframe", "q.html"}}},
        {"a zero byte is text", std::string("<script>eval(p);</script>\0<iframe src=f></iframe><object data=o>", 64),
         {{"script", "eval(p);"}, {"iframe", "f"}, {"object", "o"}}},
        {"zero and control bytes in script code", std::string("<script>a\0\x01</script><iframe\tsrc=f>", 34),
         {{"script", std::string("a\0\x01", 3)}, {"iframe", "f"}}},
        {"a script in a comment is not live", "<!-- <script>x()</script> --><iframe src=f>", {{"iframe", "f"}}},
        {"a '>' in a comment does not end it", "<!-- a > <script>x()</script> -->", {}},
        {"'--!>' ends a comment", "<!-- x --!><script>y()</script>", {{"script", "y()"}}},
        {"'<!-->' is a whole comment", "<!--><script>y()</script>", {{"script", "y()"}}},
        {"what a conditional comment wraps is live", "<!--[if IE]><script>ie()</script><![endif]--><embed src=e>",
         {{"script", "ie()"}, {"embed", "e"}}},
        {"a comment that never ends hides the rest, as in a browser", "<!-- <script>x()</script>", {}},
        {"doctype and processing instruction", "<!DOCTYPE html><?xml x?><iframe src=f>", {{"iframe", "f"}}},
        {"page cut inside an attribute value", "<script src=\"a.js\"></script><iframe src=\"http://x",
         {{"script", "a.js"}, {"iframe", "http://x"}, {kError, ""}}},
        {"page cut inside a tag name", "<iframe></iframe><object><div", {{"iframe", ""}, {"object", ""}, {kError, ""}}},
        {"page cut inside an end tag", "<iframe>a</ifr", {{"iframe", "a</ifr"}, {kError, ""}}},
        {"a script cut in its end tag runs to the end", "<script>a()</scr", {{"script", "a()</scr"}}},
        {"page cut after '/'", "<iframe src=a /", {{"iframe", "a"}, {kError, ""}}},
        {"page cut inside script code", "<script>var a = 1;", {{"script", "var a = 1;"}}},
        {"a first '=' belongs to the name", "<iframe =x src=y></iframe><embed src=z>",
         {{"iframe", "y"}, {"embed", "z"}}},
        {"the first of two src values counts", "<script src=a.js src=b.js></script>", {{"script", "a.js"}}},
    };
    // A failing case is reported under its name.
    for (const auto& c : cases)
        EXPECT_EQ(Show(c.page), c.expected) << c.name;
}

TEST(HtmlSummary, AnObjectListsEachWayItNamesItsCode)
{
    const std::string page =
        "<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\"http://e.example/f.cab\" "
        "data=\"m.swf\"></object>";
    NavigationItem root = Summarise(page);
    ASSERT_EQ(root.children.size(), 1u);
    const NavigationItem& object = root.children[0];
    // The object's own range is its data value, "m.swf" at 5 bytes, even though data is the last
    // attribute in the tag.
    EXPECT_EQ(object.offset, int64_t(page.find("m.swf")));
    EXPECT_EQ(object.length, 5);
    // The rows come out data first, then classid and codebase.
    std::vector<Shown> rows;
    for (const NavigationItem& row : object.children)
        rows.push_back({row.label, ItemValueText(row, reinterpret_cast<const uint8_t*>(page.data()), page.size())});
    EXPECT_EQ(rows, (std::vector<Shown>{{"data", "m.swf"},
                                        {"classid", "clsid:D27CDB6E-AE6D-11cf-96B8-444553540000"},
                                        {"codebase", "http://e.example/f.cab"}}));
}

// Pages saved as UTF-16, with and without a byte-order mark: the same elements, their ranges
// in bytes of the document, their values read as UTF-16.
TEST(HtmlSummary, ReadsUtf16Pages)
{
    const std::string ascii = "<html><script src=\"a.js\"></script><iframe>fallback</iframe></html>";
    // Widens the ASCII page byte by byte: each character gets a zero byte after it (little-endian)
    // or before it (big-endian), with the matching mark in front when asked.
    auto widen = [&](bool big, bool mark) {
        std::string out;
        if (mark)
            out += big ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : ascii) {
            out += big ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
        return out;
    };
    for (bool big : {false, true}) {
        for (bool mark : {false, true}) {
            const std::string page = widen(big, mark);
            EXPECT_EQ(Show(page), (std::vector<Shown>{{"script", "a.js"}, {"iframe", "fallback"}}))
                << "big " << big << " mark " << mark;
            NavigationItem root = Summarise(page);
            // Offsets count bytes of the UTF-16 document. "a.js" starts at ASCII index 19, so at
            // byte 38, or 40 after a two-byte mark, and its 4 characters span 8 bytes.
            const size_t at = (mark ? 2 : 0) + 2 * ascii.find("a.js");
            EXPECT_EQ(root.children.at(0).offset, int64_t(at));
            EXPECT_EQ(root.children.at(0).length, 8);
        }
    }
}

TEST(HtmlSummary, DeepNestingIsNoError)
{
    // 100000 unclosed divs inside an object. The summary must still finish and list only the
    // object and the script, with no error item.
    std::string page = "<object>";
    for (int i = 0; i < 100000; ++i)
        page += "<div>";
    page += "<script>x()</script>";
    EXPECT_EQ(Show(page), (std::vector<Shown>{{"object", ""}, {"script", "x()"}}));
}

TEST(HtmlSummary, EveryPrefixOfAPageEndsCleanly)
{
    const std::string page =
        "<html><body><object data=\"a\"><param name=\"p\" value='v'><embed src=\"e.swf\" /></object>"
        "<iframe src=f.html width=1></iframe><img src=\"i.png\"><br><meta charset=utf-8><!-- c -->"
        "<script>var s = \"</x>\"; /* c */ // d\n<!-- <script></script> --><!DOCTYPE x></script ></body></html>";
    // cut runs up to the full length, so both the empty page and the whole page are scanned.
    // ScanHtml is called directly with the shortened length.
    for (size_t cut = 0; cut <= page.size(); ++cut) {
        std::deque<HtmlElement> found;
        ScanHtml(reinterpret_cast<const uint8_t*>(page.data()), cut, found);
        for (const HtmlElement& e : found) {
            // Every content range and attribute value must lie within the first cut bytes,
            // whatever tag, value or comment the cut falls in.
            EXPECT_GE(e.contentStart, 0);
            EXPECT_LE(e.contentStart + e.contentLength, int64_t(cut));
            for (const HtmlAttribute& a : e.attributes)
                EXPECT_LE(a.valueStart + a.valueLength, int64_t(cut));
        }
    }
}

} // namespace
