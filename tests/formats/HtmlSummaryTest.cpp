#include "formats/HtmlSummary.h"

#include "formats/HtmlScanner.h"
#include "tests/formats/TreeHelpers.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

struct Shown {
    std::string label;
    std::string value;   // empty and muted when the item shows no value
    bool operator==(const Shown& o) const { return label == o.label && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << s.label << "=" << s.value; }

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
        EXPECT_EQ(item.muted, item.icon != IconMessage && !item.valueFromDocument) << item.label;
        shown.push_back({item.label, value});
    }
    return shown;
}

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
    EXPECT_EQ(first.offset, int64_t(page.find("a.js")));
    EXPECT_EQ(first.length, 4);
    EXPECT_TRUE(first.valueFromDocument);

    const NavigationItem& second = root.children[1];
    size_t codeStart = page.find("<script>\n") + 8;
    EXPECT_EQ(second.offset, int64_t(codeStart));
    EXPECT_EQ(second.length, int64_t(page.rfind("</script>") - codeStart));
    EXPECT_TRUE(second.valueFromDocument);
    EXPECT_FALSE(second.muted);
}

TEST(HtmlSummary, ListsTheElementsWhereverTheyStand)
{
    struct {
        const char* name;
        std::string page;
        std::vector<Shown> expected;
    } cases[] = {
        {"script in a div in a table",
         "<table><tr><td><div><script>go()</script></div></td></tr></table>", {{"script", "go()"}}},
        {"iframe nested in an object comes after it",
         "<object data=x><iframe src=\"f.html\"></iframe></object>", {{"object", ""}, {"iframe", "f.html"}}},
        {"object with params and an embed",
         "<object classid=\"c\"><param name=movie value=\"m.swf\"><embed src=\"m.swf\"></object>",
         {{"object", ""}, {"embed", "m.swf"}}},
        {"upper-case tags start a script", "<SCRIPT>a()</script>", {{"script", "a()"}}},
        {"only '</script>' ends a script", "<SCRIPT>a()</SCRIPT> b()", {{"script", "a()</SCRIPT> b()"}}},
        {"a script after an unmatched closing tag is nested and listed",
         "<SCRIPT>a()</SCRIPT><script>b()</script>", {{"script", "a()"}, {"script", "b()"}}},
        {"'scripts' counts as a script", "<scripts>c()</script>", {{"script", "c()"}}},
        {"'<script' after a quote is no tag", "<p onclick=\"<script>x()</script>\">", {}},
        {"a string written into a script hides its tags",
         "<script>document.write(\"<script src='e.js'></script>\");</script>",
         {{"script", "document.write(\"<script src='e.js'></script>\");"}}},
        {"script holding only comments is muted", "<script>/* a */ // b\n</script>", {{"script", ""}}},
        {"an HTML comment in script code counts as code", "<script>x;<!-- hide -->\n</script>",
         {{"script", "x;<!-- hide -->\n"}}},
        {"an HTML comment opening a script is passed over", "<script>\n<!-- hide() -->\n</script>",
         {{"script", ""}}},
        {"empty iframe is muted", "<iframe></iframe>", {{"iframe", ""}}},
        {"iframe content is its value", "<iframe>fallback</iframe>", {{"iframe", "fallback"}}},
        {"embed ended by '/>' lets the walk go on", "<embed src=\"x.swf\"/><script>y()</script>",
         {{"embed", "x.swf"}, {"script", "y()"}}},
        {"unquoted src", "<embed src=e.swf width=1>", {{"embed", "e.swf"}}},
        {"apostrophes", "<iframe src='q.html'></iframe>", {{"iframe", "q.html"}}},
        {"a zero byte ends the scan quietly", std::string("<script>a()</script>\0<script>b()</script>", 41),
         {{"script", "a()"}}},
        {"page cut inside an attribute value", "<script src=\"a.js\"></script><iframe src=\"http://x",
         {{"script", "a.js"}, {"iframe", ""}, {kError, ""}}},
        {"page cut inside a tag name", "<iframe></iframe><object><div", {{"iframe", ""}, {"object", ""}, {kError, ""}}},
        {"page cut inside a closing tag", "<script>a()</scr", {{"script", "a()"}, {kError, ""}}},
        {"page cut after '/'", "<iframe src=a /", {{"iframe", "a"}, {kError, ""}}},
        {"page cut inside script code", "<script>var a = 1;", {{"script", "var a = 1;"}}},
        {"'=' with no attribute name is passed over", "<iframe =x src=y></iframe><embed src=z>",
         {{"iframe", ""}, {"embed", "z"}}},
        {"a script with a nameless attribute ends there and the walk goes on",
         "<script =\"x\">a()</script><iframe src=\"f.html\"></iframe><script>b()</script>",
         {{"script", ""}, {"iframe", "f.html"}, {"script", "b()"}}},
        {"the same script nested in other tags hides nothing after it",
         "<div><p><script ='x'>a()</script></p></div><object data=o></object><embed src=e>",
         {{"script", ""}, {"object", ""}, {"embed", "e"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(c.page), c.expected) << c.name;
}

TEST(HtmlSummary, DeepNestingIsAnErrorNotACrash)
{
    std::string page = "<object>";
    for (int i = 0; i < 100000; ++i)
        page += "<div>";
    NavigationItem root = Summarise(page);
    ASSERT_EQ(Labels(root), (std::vector<std::string>{"object", kError}));
}

TEST(HtmlSummary, EveryPrefixOfAPageEndsCleanly)
{
    const std::string page =
        "<html><body><object data=\"a\"><param name=\"p\" value='v'><embed src=\"e.swf\" /></object>"
        "<iframe src=f.html width=1></iframe><img src=\"i.png\"><br><meta charset=utf-8>"
        "<script>var s = \"</x>\"; /* c */ // d\n<!DOCTYPE x></script></body></html>";
    for (size_t cut = 0; cut <= page.size(); ++cut) {
        std::deque<HtmlElement> found;
        try {
            ScanHtml(reinterpret_cast<const uint8_t*>(page.data()), cut, found);
        } catch (const HtmlException&) {
        }
        for (const HtmlElement& e : found) {
            EXPECT_GE(e.contentStart, 0);
            EXPECT_LE(e.contentStart, int64_t(cut));
            for (const HtmlAspect& a : e.attributes)
                EXPECT_LE(a.valueStart + a.valueLength, int64_t(cut));
        }
    }
}

} // namespace
