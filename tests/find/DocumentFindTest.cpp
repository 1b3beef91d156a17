// Find and Replace on a byte store, with the text component's case and word rules.
#include "document/find/DocumentFind.h"
#include "document/HeadlessByteStore.h"
#include "document/find/FindTextPattern.h"
#include "tests/find/TextParameters.h"
#include "tests/support/InMemoryByteStore.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

struct FindCase {
    std::string document;
    const char* pattern;
    bool matchCase;
    bool matchWord;
    int32_t caret;
    int32_t expected;
};

// The word cases are the answers of the text component itself (8-bit, default word
// characters) for the same documents and patterns.
TEST(FindInStore, FollowsTheComponentsCaseAndWordRules)
{
    const FindCase cases[] = {
        {"xABC abc", "abc", false, false, 0, 1},
        {"xABC abc", "abc", true, false, 0, 5},
        {"\xc9", "\xe9", false, false, 0, -1},  // only ASCII letters fold
        {"[", "{", false, false, 0, -1},
        {"xab ab", "ab", true, true, 0, 4},
        {"_ab", "ab", true, true, 0, -1},
        {"ab_", "ab", true, true, 0, -1},
        {".ab.ab", "ab", true, true, 0, 1},
        {"a.b", ".", true, true, 0, 1},
        {"a..b", ".", true, true, 0, -1},
        {"a .", " .", true, true, 0, -1},     // a match that begins with a blank ...
        {" x", " x", true, true, 0, 0},       // ... is found only at the start
        {"a. ", ". ", true, true, 0, 1},      // or, ending with one, only at the end
        {"a. x", ". ", true, true, 0, -1},
        {"a\nb", "\n", true, true, 0, -1},
        {"\xe9" "ab", "ab", true, true, 0, -1},  // bytes from 0x80 are word characters
        {"\x01" "ab", "ab", true, true, 0, 1},
        {"x.a", "x.", true, true, 0, 0},
        {"x..", "x.", true, true, 0, -1},
        {"abXab", "ab", true, false, 1, 3},   // from the caret on
        {"abXab", "ab", true, false, 4, -1},  // no wrap before the end
        {"abXab", "ab", true, false, 5, 0},   // a caret at the end starts at 0
        {"ab", "", true, false, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document + " / " + c.pattern);
        InMemoryByteStore store(c.document);
        EXPECT_EQ(FindInStore(store, Params(c.pattern, c.matchCase, c.matchWord), c.caret), c.expected);
        // Read window by window, however small, the answers are the same: matches and their
        // neighbours across window edges included.
        for (Offset window : {1, 2, 3, 5})
            EXPECT_EQ(FindInStoreByWindows(store, Params(c.pattern, c.matchCase, c.matchWord), c.caret, window),
                      c.expected)
                << "window " << window;
    }
}

TEST(FindInStore, AnEditedPieceTableIsSearchedWithoutGatheringIt)
{
    HeadlessByteStore store(std::vector<uint8_t>(100000, 'x'));
    store.InsertBytes(50000, reinterpret_cast<const uint8_t*>("needle"), 6);
    store.InsertBytes(99000, reinterpret_cast<const uint8_t*>(" needle "), 8);
    ASSERT_FALSE(store.IsContiguous());
    EXPECT_EQ(FindInStore(store, Params("needle", true, false), 0), 50000);
    EXPECT_EQ(FindInStore(store, Params("needle", true, true), 0), 99001) << "the whole word";
    EXPECT_EQ(FindInStore(store, Params("NEEDLE", false, false), 50001), 99001);
    EXPECT_FALSE(store.IsContiguous()) << "no contiguous copy was made";
}

TEST(FindInStore, HexPatternsFindBytesWhateverTheCaseBox)
{
    InMemoryByteStore store(std::string("4d5a\x4d\x5a\x90", 7));
    EXPECT_EQ(FindInStore(store, MakeFindParameters("4D 5A 90", false, false), 0), 4);
    EXPECT_EQ(FindInStore(store, MakeFindParameters("4D5A", false, false), 0), 0);  // searched as text
}

TEST(FindInStore, RepeatedSearchesWalkTheMatchesThenStartAgain)
{
    InMemoryByteStore store("ab ab ab");
    const FindParameters p = Params("ab", true, false);
    int32_t caret = 0;
    std::vector<int32_t> found;
    for (int i = 0; i < 5; ++i) {
        const int32_t m = FindInStore(store, p, caret);
        found.push_back(m);
        caret = m < 0 ? 0 : m + p.PatternLength();  // not found: the selection goes to 0
    }
    EXPECT_EQ(found, (std::vector<int32_t>{0, 3, 6, 0, 3}));  // the last match ends at the end
    InMemoryByteStore tail("ab ab x");
    caret = 5;
    EXPECT_EQ(FindInStore(tail, p, caret), -1);
    EXPECT_EQ(FindInStore(tail, p, 0), 0);
}

TEST(ReplaceSelection, IsOneUndoStepAndLeavesTheCaretAfterTheText)
{
    InMemoryByteStore store("hello world");
    EXPECT_EQ(ReplaceSelection(store, {6, 11}, "there!"), 12);
    EXPECT_EQ(store.Text(), "hello there!");
    EXPECT_EQ(store.UndoSteps(), 1);
    store.Undo();
    EXPECT_EQ(store.Text(), "hello world");
    EXPECT_EQ(ReplaceSelection(store, {3, 3}, "x"), -1);
    EXPECT_EQ(store.Text(), "hello world");
}

}  // namespace
