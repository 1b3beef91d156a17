// The script interface's rules, once, without an interpreter: what each call answers inside
// and outside a document, for a closed one, and for offsets no document has. The bridges'
// own tests check only how they convert values.
#include "document/CZqDocument.h"
#include "scripting/HeadlessScriptEnvironment.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptInterface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace orbvane;

namespace {

// Each test gets its own HeadlessScriptEnvironment, so documents added, closed or bookmarked in
// one test never reach the next.
class ScriptInterfaceTest : public ::testing::Test {
protected:
    ScriptDocId Doc(std::vector<uint8_t> bytes) { return env_.AddBytes(bytes, QStringLiteral("doc.bin")); }
    std::vector<uint8_t> Bytes(ScriptDocId id)
    {
        CZqDocument* doc = env_.Find(id);
        // Reads the document's whole store from offset 0; an id the environment no longer finds
        // gives an empty vector instead of a null dereference.
        return doc ? doc->Store().GetBytes(0, doc->Store().GetLength()) : std::vector<uint8_t>();
    }

    HeadlessScriptEnvironment env_;
};

// Each case feeds one offset to both ByteAt and SetByteAt, and a write must succeed exactly where
// the read found a byte. So only offsets 0 and 3 take 0x55, while 4 (one past the end) and the
// extreme values are refused.
TEST_F(ScriptInterfaceTest, OffsetsOutsideTheDocumentReadNothingAndWriteNothing)
{
    const ScriptDocId id = Doc({10, 20, 30, 40});
    ScriptRun run(env_, id);
    ScriptInterface face(run);
    EXPECT_EQ(face.Length(), 4);
    struct Case {
        int64_t offset;
        int byte;  // what ByteAt answers; -1 outside
    } cases[] = {
        {0, 10}, {3, 40}, {4, -1}, {-1, -1}, {INT64_MIN, -1}, {INT64_MAX, -1}, {int64_t(1) << 62, -1},
        {int64_t(1) << 32, -1},  // not taken modulo 2^32
    };
    for (const Case& c : cases) {
        EXPECT_EQ(face.ByteAt(c.offset), c.byte) << c.offset;
        EXPECT_EQ(face.SetByteAt(c.offset, 0x55), c.byte >= 0) << c.offset;
    }
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{0x55, 20, 30, 0x55}));
}

// Indexes go from 0 upward, and only accepted marks get one; a refused call answers -1 and uses no
// index, so expectedIndex ends at 2 after 0+100 and 99+1.
TEST_F(ScriptInterfaceTest, BookmarksOnlyInsideTheDocumentWhateverTheNumbers)
{
    const ScriptDocId id = Doc(std::vector<uint8_t>(100, 0));
    ScriptRun run(env_, id);
    ScriptInterface face(run);
    const std::string name = "x";
    struct Case {
        int64_t offset, length;
        bool added;
    } cases[] = {
        {0, 100, true},      {99, 1, true},  {50, 0, false},  // a mark covers at least one byte
        {100, 1, false},     {0, 101, false}, {-1, 1, false}, {1, -1, false},
        // Sums that overflow a signed 64-bit number must not wrap into the document.
        {int64_t(1) << 62, int64_t(1) << 62, false}, {INT64_MAX, 1, false}, {1, INT64_MAX, false},
    };
    int expectedIndex = 0;
    for (const Case& c : cases) {
        // For 2^62 + 2^62 the true end is 2^63, one past INT64_MAX, so a plain signed sum would
        // wrap negative; the call must refuse it, as it does INT64_MAX + 1.
        const int index = face.AddBookmark(c.offset, c.length, &name, kScriptBookmarkColour);
        EXPECT_EQ(index, c.added ? expectedIndex : -1) << c.offset << "+" << c.length;
        if (c.added)
            ++expectedIndex;
    }
    EXPECT_EQ(env_.Find(id)->Bookmarks().Count(), expectedIndex);
}

// ParseScriptColour reads "#" and six hex digits as red, green and blue, and packs red into the
// low byte: "#123456" gives 0x563412. Three digits, a name, empty text or digits without "#" give
// 0.
TEST_F(ScriptInterfaceTest, BookmarkColoursAreHashRrGgBbWithRedLow)
{
    struct Case {
        const char* text;
        uint32_t colour;
    } cases[] = {
        {"#ff0000", 0x0000FF}, {"#00ff00", 0x00FF00}, {"#0000ff", 0xFF0000}, {"#123456", 0x563412},
        {"#123456 and more", 0x563412},  // what follows the six digits is not read
        {"#fff", 0}, {"red", 0}, {"", 0}, {"123456", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseScriptColour(c.text), c.colour) << c.text;
}

TEST_F(ScriptInterfaceTest, AClosedOrMissingDocumentAnswersNeutrallyAndSaysSoWhereTheRulesSay)
{
    const ScriptDocId id = Doc({1, 2, 3});
    // The document is closed before the run is made, so the run's target is an id the environment
    // no longer finds.
    env_.CloseDocument(id, false);
    ScriptRun run(env_, id);
    ScriptInterface face(run);
    // These eight calls come first, so the empty-output check proves they stayed silent; each of
    // the three calls after it must leave an error line naming its script function.
    EXPECT_EQ(face.ByteAt(0), -1);
    EXPECT_FALSE(face.SetByteAt(0, 1));
    EXPECT_EQ(face.Length(), -1);
    EXPECT_EQ(face.AddBookmark(0, 1, nullptr, 0), -1);
    EXPECT_EQ(face.DocumentName(), "");
    EXPECT_EQ(face.UrlOf(id), "");
    EXPECT_FALSE(face.ContentOf(id));
    EXPECT_FALSE(face.SaveAs(id, "/nonexistent/x.bin"));
    EXPECT_TRUE(env_.OutputText().empty()) << "these answer without an error line";

    EXPECT_FALSE(face.ContentSnapshot());
    EXPECT_FALSE(face.Selection().has_value());
    EXPECT_FALSE(face.SetContent(nullptr));
    const std::string out = env_.OutputText();
    EXPECT_NE(out.find("Error: getDocument"), std::string::npos) << out;
    EXPECT_NE(out.find("Error: getSelection"), std::string::npos) << out;
    EXPECT_NE(out.find("Error: setDocument"), std::string::npos) << out;

    // With no target document at all, closing the current one fails and reports closeDocument.
    ScriptRun none(env_, kNoScriptDoc);
    ScriptInterface noFace(none);
    EXPECT_FALSE(noFace.CloseCurrent(true));
    EXPECT_NE(env_.OutputText().find("Error: closeDocument"), std::string::npos);
}

// SelectionRange reports the view's range unchanged, while Selection cuts it at the end, so 3+10
// over five bytes gives bytes 3 and 4, "de".
TEST_F(ScriptInterfaceTest, SelectionIsCutAtTheEndAndContentIsTheWholeDocument)
{
    const ScriptDocId id = Doc({'a', 'b', 'c', 'd', 'e'});
    ScriptRun run(env_, id);
    ScriptInterface face(run);
    env_.SetSelection(id, 3, 10);
    int64_t start = -1, length = -1;
    face.SelectionRange(start, length);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(length, 10);  // as the view has it
    EXPECT_EQ(face.Selection().value_or("?"), "de");
    const SnapshotPtr whole = face.ContentSnapshot();
    ASSERT_TRUE(whole);
    // The buffer is filled with '?', so any byte that Read left unwritten would show in the
    // comparison.
    std::string content(size_t(whole->Length()), '?');
    whole->Read(0, whole->Length(), reinterpret_cast<uint8_t*>(content.data()));
    EXPECT_EQ(content, "abcde");

    env_.SetSelection(id, 5, 1);  // starts at the end: nothing to give
    EXPECT_FALSE(face.Selection().has_value());

    std::string replaced = "xyz";
    // A non-empty value replaces the whole content, so five bytes become three.
    EXPECT_TRUE(face.SetContent(&replaced));
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{'x', 'y', 'z'}));
    std::string empty;
    EXPECT_TRUE(face.SetContent(&empty));  // an empty value changes nothing
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{'x', 'y', 'z'}));
}

// The run's target follows the current document: NewDocument moves it to the new document,
// ActivateDocumentAt(0) moves it back to the first, and it becomes kNoScriptDoc once both are
// closed.
TEST_F(ScriptInterfaceTest, CreatingActivatingAndClosingMoveTheCurrentDocument)
{
    const ScriptDocId first = Doc({1});
    ScriptRun run(env_, first);
    ScriptInterface face(run);
    face.NewDocument("made.bin", true);
    const ScriptDocId made = run.Target();
    EXPECT_NE(made, first);
    EXPECT_EQ(face.DocumentName(), "made.bin");
    EXPECT_EQ(face.DocumentCount(), 2u);

    face.ActivateDocumentAt(0);
    EXPECT_EQ(run.Target(), first);
    face.Close(made, false);  // not the current one: the current stays
    EXPECT_EQ(run.Target(), first);
    EXPECT_TRUE(face.CloseCurrent(false));
    EXPECT_EQ(run.Target(), kNoScriptDoc);
    EXPECT_EQ(face.DocumentCount(), 0u);
}

}  // namespace
