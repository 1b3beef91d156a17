// Find on the real byte store gives what the text component's own search gives, and
// Replace all is one undo step there too.
#include "document/find/DocumentFind.h"
#include "textview/CZqTextControl.h"
#include "textview/ScintillaByteStore.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace orbvane;

namespace {

void Load(IByteStore& store, const std::string& bytes)
{
    store.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
}

std::string Content(IByteStore& store)
{
    const auto bytes = store.GetBytes(0, store.GetLength());
    return std::string(bytes.begin(), bytes.end());
}

int32_t ComponentSearch(CZqTextControl& control, const FindParameters& p, int32_t caret)
{
    const int32_t length = int32_t(control.ByteLength());
    const int32_t start = caret >= length ? 0 : caret;
    int flags = 0;
    if (p.MatchCase) flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    if (p.MatchWord) flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    control.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, flags);
    control.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, start);
    control.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, length);
    return int32_t(control.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET,
                                         static_cast<unsigned long>(p.PatternLength()), p.Pattern.constData()));
}

TEST(TextControlFind, AgreesWithTheComponentsOwnSearch)
{
    ScintillaByteStore store;
    CZqTextControl control{TextAppearance()};
    control.ShowStore(store);
    std::mt19937 rng(5);
    const std::string alphabet("aAbZz_9 .-\n\r\t\x01\x80\xe9\xc9\x00", 19);
    for (int round = 0; round < 3000; ++round) {
        std::string doc(rng() % 40, ' ');
        for (char& c : doc) c = alphabet[rng() % alphabet.size()];
        std::string pattern(1 + rng() % 3, ' ');
        for (char& c : pattern) c = alphabet[rng() % alphabet.size()];
        if (doc.size() > 3 && rng() % 2) pattern = doc.substr(rng() % (doc.size() - 2), 1 + rng() % 2);
        FindParameters p;
        p.Pattern = QByteArray::fromStdString(pattern);
        p.MatchCase = rng() % 2;
        p.MatchWord = rng() % 2;
        Load(store, doc);
        const int32_t caret = int32_t(rng() % (doc.size() + 1));
        ASSERT_EQ(FindInStore(store, p, caret), ComponentSearch(control, p, caret))
            << "doc " << QByteArray::fromStdString(doc).toHex().constData() << " pattern "
            << p.Pattern.toHex().constData() << " case " << p.MatchCase << " word " << p.MatchWord << " caret "
            << caret;
    }
}

TEST(TextControlFind, ReplaceAllIsOneUndoStep)
{
    ScintillaByteStore control;
    Load(control, "one two one three one");
    FindParameters p;
    p.Pattern = "one";
    p.MatchCase = true;
    const ReplaceAllResult r = ReplaceAll(control, p, {0, 3}, 3, "1");
    EXPECT_EQ(r.replaced, 3);
    EXPECT_EQ(Content(control), "1 two 1 three 1");
    control.Undo();
    EXPECT_EQ(Content(control), "one two one three one");
    EXPECT_FALSE(control.CanUndo());
}

}  // namespace
