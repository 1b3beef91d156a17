// Replace all: one undo step, the same result as replacing match after match, and a
// bound when the replacement re-creates the pattern.
#include "document/find/ByteFinder.h"
#include "document/find/DocumentFind.h"
#include "document/find/WordBoundary.h"
#include "tests/find/TextParameters.h"
#include "tests/support/InMemoryByteStore.h"

#include <gtest/gtest.h>

#include <random>

using namespace orbvane;

namespace {

// The loop spelled out on a string: replace, search on from just after the inserted text;
// a replacement ending at the end sends the search to 0 once, up to where it began.
struct Reference {
    std::string doc;
    int replaced = 0;

    size_t Search(const std::string& pattern, bool matchCase, bool matchWord, size_t from, size_t limit) const
    {
        const auto* d = reinterpret_cast<const uint8_t*>(doc.data());
        for (size_t m = from; m + pattern.size() <= limit; ++m) {
            bool same = true;
            for (size_t i = 0; i < pattern.size() && same; ++i)
                same = matchCase ? doc[m + i] == pattern[i]
                                 : FoldAscii(uint8_t(doc[m + i])) == FoldAscii(uint8_t(pattern[i]));
            if (same && (!matchWord || IsEditorWholeWord(d, doc.size(), m, m + pattern.size()))) return m;
        }
        return std::string::npos;
    }

    void Run(const std::string& pattern, bool matchCase, bool matchWord, ByteRange sel, size_t caret,
             const std::string& repl)
    {
        size_t pos, origin;
        bool wrapped = false;
        auto replace = [&](size_t start, size_t end) {
            doc.replace(start, end - start, repl);
            ++replaced;
            if (wrapped) origin = origin + repl.size() - (end - start);
            pos = start + repl.size();
            if (!wrapped && pos == doc.size()) {
                wrapped = true;
                pos = 0;
            }
        };
        if (!sel.empty()) {
            origin = pos = size_t(sel.start);
            replace(size_t(sel.start), size_t(sel.end));
        } else {
            origin = pos = caret >= doc.size() ? 0 : caret;
        }
        for (;;) {
            const size_t m = Search(pattern, matchCase, matchWord, pos, wrapped ? origin : doc.size());
            if (m == std::string::npos) break;
            replace(m, m + pattern.size());
        }
    }
};

TEST(ReplaceAll, ReplacesFromTheSelectionToTheEndAsOneUndoStep)
{
    InMemoryByteStore store("cat Cat cat scat cat.");
    const ReplaceAllResult r = ReplaceAll(store, Params("cat", false, true), {4, 7}, 7, "dog");
    EXPECT_EQ(store.Text(), "cat dog dog scat dog.");
    EXPECT_EQ(r.replaced, 3);
    EXPECT_FALSE(r.wrapped);
    EXPECT_EQ(r.caret, 0);
    EXPECT_EQ(store.UndoSteps(), 1);
    store.Undo();
    EXPECT_EQ(store.Text(), "cat Cat cat scat cat.");
}

TEST(ReplaceAll, AReplacementThatRecreatesThePatternEndsAfterOneWrap)
{
    // The match at the end sends the search back to 0; the inserted "aa" are never searched.
    InMemoryByteStore store("a xa a");
    const ReplaceAllResult r = ReplaceAll(store, Params("a", true, false), {5, 6}, 6, "aa");
    EXPECT_TRUE(r.wrapped);
    EXPECT_EQ(store.Text(), "aa xaa aa");
    EXPECT_EQ(r.replaced, 3);
    EXPECT_EQ(store.UndoSteps(), 1);

    InMemoryByteStore fromStart("abab");
    ReplaceAll(fromStart, Params("ab", true, false), {}, 4, "abab");  // a caret at the end starts at 0
    EXPECT_EQ(fromStart.Text(), "abababab");
}

TEST(ReplaceAll, MatchesReplacingOneMatchAfterAnother)
{
    std::mt19937 rng(11);
    const std::string alphabet = "aAb. _\n";
    auto randomText = [&](size_t maxLength, size_t minLength) {
        std::string s(minLength + rng() % (maxLength - minLength + 1), ' ');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string doc = randomText(24, 0);
        const std::string pattern = randomText(3, 1);
        const std::string repl = randomText(3, 0);
        const bool matchCase = rng() % 2, matchWord = rng() % 2;
        const FindParameters p = Params(QByteArray::fromStdString(pattern), matchCase, matchWord);
        InMemoryByteStore store(doc);
        const int32_t caret = int32_t(rng() % (doc.size() + 1));
        ByteRange selection;
        if (rng() % 2) {  // start from a match, as after a search
            const int32_t m = FindInStore(store, p, caret);
            if (m >= 0) selection = {m, m + p.PatternLength()};
        }
        Reference expected{doc};
        expected.Run(pattern, matchCase, matchWord, selection, size_t(caret), repl);
        const ReplaceAllResult r = ReplaceAll(store, p, selection, caret, QByteArray::fromStdString(repl));
        ASSERT_EQ(store.Text(), expected.doc) << "doc '" << doc << "' pattern '" << pattern << "' repl '" << repl
                                              << "' case " << matchCase << " word " << matchWord << " caret " << caret
                                              << " sel " << selection.start << "-" << selection.end;
        ASSERT_EQ(r.replaced, expected.replaced);
        if (r.replaced > 0) {
            store.Undo();
            ASSERT_EQ(store.Text(), doc);
        }
        // Planned in windows of a few bytes: matches and their neighbours across the edges.
        InMemoryByteStore windowed(doc);
        const Offset window = Offset(1 + rng() % 5);
        const ReplaceAllResult w =
            ReplaceAllByWindows(windowed, p, selection, caret, QByteArray::fromStdString(repl), window);
        ASSERT_EQ(windowed.Text(), expected.doc) << "doc '" << doc << "' pattern '" << pattern << "' window " << window;
        ASSERT_EQ(w.replaced, expected.replaced);
    }
}

}  // namespace
