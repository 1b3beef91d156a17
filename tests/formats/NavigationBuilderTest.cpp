/*
 * Checks what BuildNavigationTree gives for empty, unsupported and compressed Flash documents, and
 * checks the helpers RootLabel and ItemValueText.
 */
#include "formats/NavigationBuilder.h"

#include "tests/formats/TreeHelpers.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

NavigationResult Build(const std::string& title, const std::string& bytes)
{
    return BuildNavigationTree(title, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(NavigationBuilder, EmptyAndUnsupportedDocumentsShowOneBoldMessage)
{
    struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"", "Supported for HTML, OLE2 and PE."},
        {"a plain text with a variable in it", "Supported for HTML, OLE2, PE and Flash."},
        {"<?xml version='1.0'?><html/>", "Supported for HTML, OLE2, PE and Flash."},
        {"nothing to see", "Supported for HTML, OLE2, PE and Flash."},
    };
    // An empty document gets a message that leaves Flash out, while plain text, an XML page and
    // other unsupported text get the longer one. Each message is a single bold root with no range
    // and no children.
    for (const auto& c : cases) {
        NavigationResult r = Build("doc.txt", c.bytes);
        ASSERT_EQ(r.tree.roots.size(), 1u);
        const NavigationItem& message = r.tree.roots[0];
        EXPECT_EQ(message.label, c.message);
        EXPECT_TRUE(message.bold);
        EXPECT_EQ(message.icon, IconMessage);
        EXPECT_FALSE(message.hasRange);
        EXPECT_TRUE(message.children.empty());
    }
}

TEST(NavigationBuilder, CompressedFlashShowsOnlyItsMagicBytes)
{
    // Only the three signature bytes form a range; the rest of the compressed movie is not listed.
    // The stars around the title are stripped from the root label.
    NavigationResult r = Build("**movie.swf*", std::string("CWS\x0A\x78\x9C\x00\x01", 8));
    EXPECT_EQ(r.format, FormatFlash);
    ASSERT_EQ(r.tree.roots.size(), 1u);
    const NavigationItem& root = r.tree.roots[0];
    EXPECT_EQ(root.label, "movie.swf");
    EXPECT_TRUE(root.bold);
    EXPECT_EQ(root.icon, IconDocumentRoot);
    ASSERT_EQ(Labels(root), std::vector<std::string>{"Magic Bytes"});
    const NavigationItem& magic = root.children[0];
    EXPECT_TRUE(magic.hasRange);
    EXPECT_EQ(magic.kind, NavigationKind::Range);
    EXPECT_EQ(magic.offset, 0);
    EXPECT_EQ(magic.length, 3);
    EXPECT_EQ(magic.icon, IconOle2Root);
}

TEST(NavigationBuilder, RootLabelDropsOnlyTheOuterStars)
{
    // Only leading and trailing stars go, inner ones stay, and a title of nothing but stars leaves
    // an empty label.
    EXPECT_EQ(RootLabel("*a*b*"), "a*b");
    EXPECT_EQ(RootLabel("***"), "");
    EXPECT_EQ(RootLabel("page.html"), "page.html");
}

TEST(NavigationBuilder, ValueFromDocumentReadsTheClampedRangeAsLatin1)
{
    const std::string bytes = "ab\xE9z";
    // Offset 1 with length 10 runs past the 4-byte document and is clamped to its last three
    // bytes. The byte above 0x7F is read as Latin-1 and comes back as two UTF-8 bytes.
    NavigationItem item = MakeRangeItem("x", IconScript, NavigationKind::HtmlElement, 1, 10);
    item.valueFromDocument = true;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(ItemValueText(item, data, bytes.size()), "b\xC3\xA9z");
    // An offset past the end, or a negative one, gives an empty value.
    item.offset = 7;
    EXPECT_EQ(ItemValueText(item, data, bytes.size()), "");
    item.offset = -1;
    EXPECT_EQ(ItemValueText(item, data, bytes.size()), "");
}

} // namespace
