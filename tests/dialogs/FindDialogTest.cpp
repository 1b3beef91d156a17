// The find dialog on a real view in both modes: how its text becomes a pattern, where
// searches start, its messages and captions, replacing, and its history across runs.
#include "dialogs/CZqFindDialog.h"
#include "dialogs/DialogPlacement.h"
#include "document/find/FindHistory.h"
#include "hexview/CZqByteControl.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/docview/ViewFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

using namespace orbvane;

namespace {

using Range = std::pair<int64_t, int64_t>;

class FindDialogTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        GetSettings().MatchCase = 0;
        GetSettings().MatchWord = 0;
        OpenUserSettingsFile()->remove(QStringLiteral("FindDialog/FindWhat"));
        dialog = std::make_unique<CZqFindDialog>(nullptr);
        dialog->SetTargetView(view.get());
    }
    int64_t Find(const QString& text)
    {
        dialog->SearchBox()->setEditText(text);
        dialog->FindNext();
        if (!dialog->FoundOnce())
            return -1;
        return view->GetSelectionRange().first;
    }
    QByteArray Content()
    {
        const auto bytes = Store().GetBytes(0, Store().GetLength());
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    std::unique_ptr<CZqFindDialog> dialog;
};

const ViewMode kModes[] = {ViewMode::Hex, ViewMode::Text};

TEST_F(FindDialogTest, HexPatternsIgnoreMatchCaseAndPlainDigitsAreText)
{
    struct Case {
        const char* text;
        bool matchCase;
        int64_t found;
        int64_t length;
    };
    // Bytes: "ab" 4D 5A 90 " 4d5a 4D5A"
    const QByteArray bytes("ab\x4d\x5a\x90 4d5a 4D5A", 15);
    const Case cases[] = {
        {"4D 5A 90", false, 2, 3},
        {"4D 5A 90", true, 2, 3},
        {"4d 5a 90", true, 2, 3},   // hexadecimal digits of either case are the same bytes
        {"0x4d5a90", false, 2, 3},
        {"4d5a90h", true, 2, 3},
        {"4d5a", true, 6, 4},       // no blanks, prefix or suffix: the text itself
        {"4d5a", false, 6, 4},
        {"4D5A", true, 11, 4},
        {"0xZZ", false, -1, 0},     // unusable hexadecimal: nothing is searched
    };
    for (ViewMode mode : kModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (mode == ViewMode::Hex ? " hex" : " text") +
                         (c.matchCase ? " case" : ""));
            Load(bytes, mode);
            dialog->MatchCaseBox()->setChecked(c.matchCase);
            EXPECT_EQ(Find(c.text), c.found);
            if (c.found >= 0) {
                EXPECT_EQ(view->GetSelectionRange().second - c.found, c.length);
            }
        }
    }
}

TEST_F(FindDialogTest, CaretAtTheEndStartsAtTheTop)
{
    for (ViewMode mode : kModes) {
        Load("abc abc", mode);
        view->SelectRange(7, 7);
        EXPECT_EQ(Find("abc"), 0);
        EXPECT_EQ(Find("abc"), 4);  // the next search starts right after the match
    }
}

TEST_F(FindDialogTest, AfterTheLastMatchSaysNoMoreThenStartsAgain)
{
    for (ViewMode mode : kModes) {
        SCOPED_TRACE(mode == ViewMode::Hex ? "hex" : "text");
        // A match ending at the very end would start the next search at 0 by itself.
        Load("one two one.", mode);
        view->SelectRange(0, 0);
        dialog = std::make_unique<CZqFindDialog>(nullptr);
        dialog->SetTargetView(view.get());
        EXPECT_EQ(Find("zebra"), -1);
        EXPECT_TRUE(dialog->MessageLabel()->isVisibleTo(dialog.get()));
        EXPECT_EQ(dialog->MessageLabel()->text(), CZqFindDialog::NotFoundText);
        EXPECT_EQ(dialog->FindButton()->text(), "Find");

        EXPECT_EQ(Find("one"), 0);
        EXPECT_FALSE(dialog->MessageLabel()->isVisibleTo(dialog.get()));
        EXPECT_EQ(dialog->FindButton()->text(), "Find Next");
        EXPECT_EQ(Find("one"), 8);
        EXPECT_EQ(Find("one"), -1);
        EXPECT_EQ(dialog->MessageLabel()->text(), CZqFindDialog::NoMoreText);
        EXPECT_TRUE(dialog->MessageLabel()->isVisibleTo(dialog.get()));
        EXPECT_EQ(dialog->FindButton()->text(), "Find");
        EXPECT_EQ(view->GetSelectionRange(), Range(0, 0));
        EXPECT_EQ(Find("one"), 0);
    }
}

TEST_F(FindDialogTest, MatchWordFollowsTheCheckBoxAndBothAreStoredAtOnce)
{
    Load("cat concat cat", ViewMode::Text);
    dialog->MatchWordBox()->setChecked(true);
    EXPECT_EQ(GetSettings().MatchWord, 1);
    view->SelectRange(1, 1);
    EXPECT_EQ(Find("cat"), 11);  // "concat" holds the text but not the word
    dialog->MatchCaseBox()->setChecked(true);
    EXPECT_EQ(GetSettings().MatchCase, 1);
    dialog->MatchCaseBox()->setChecked(false);
    dialog->MatchWordBox()->setChecked(false);
    EXPECT_EQ(GetSettings().MatchCase, 0);
    EXPECT_EQ(GetSettings().MatchWord, 0);
    // A new dialog starts from the stored states.
    GetSettings().MatchCase = 1;
    CZqFindDialog other(nullptr);
    EXPECT_TRUE(other.MatchCaseBox()->isChecked());
    EXPECT_FALSE(other.MatchWordBox()->isChecked());
    GetSettings().MatchCase = 0;
}

TEST_F(FindDialogTest, TheSelectionsBytesBecomeTheSearchTextExactly)
{
    // Binary bytes were passed through UTF-8 ("MZ\uFFFD") or cut at a zero byte, and the
    // search then missed the very bytes the user had selected.
    Load(QByteArray("MZ\x90\0ab\0cd hello ca fe ba", 24), ViewMode::Hex);
    const struct {
        int64_t start, end;
        const char* shown;
    } cases[] = {
        {0, 3, "4D 5A 90"},
        {4, 9, "61 62 00 63 64"},
        {10, 15, "hello"},
        {2, 3, "0x90"},
        {16, 24, "63 61 20 66 65 20 62 61"},  // the text "ca fe ba" would read as three bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        view->SelectRange(c.start, c.end);
        ASSERT_EQ(view->GetSelectionRange(), Range(c.start, c.end));
        dialog->SearchBox()->setEditText(QString());
        dialog->ShowFor(view.get());
        EXPECT_EQ(dialog->SearchBox()->currentText(), c.shown);
        EXPECT_TRUE(dialog->FindButton()->isEnabled());
        view->SelectRange(0, 0);
        dialog->FindNext();
        EXPECT_EQ(view->GetSelectionRange(), Range(c.start, c.end));
        dialog->hide();
    }
}

TEST_F(FindDialogTest, ReplaceAndReplaceAllAreUndoneAsTheyWereDone)
{
    for (ViewMode mode : kModes) {
        SCOPED_TRACE(mode == ViewMode::Hex ? "hex" : "text");
        Load("one two one three one", mode);
        view->SelectRange(0, 0);
        dialog->ReplacementBox()->setEditText("1");
        EXPECT_FALSE(dialog->ReplaceButton()->isEnabled());
        EXPECT_EQ(Find("one"), 0);
        EXPECT_TRUE(dialog->ReplaceButton()->isEnabled());
        EXPECT_TRUE(dialog->ReplaceAllButton()->isEnabled());
        dialog->Replace();
        EXPECT_EQ(Content(), "1 two one three one");
        EXPECT_EQ(view->GetSelectionRange(), Range(1, 1));

        EXPECT_EQ(Find("one"), 6);
        dialog->ReplaceAll();
        EXPECT_EQ(Content(), "1 two 1 three 1");
        EXPECT_EQ(dialog->MessageLabel()->text(), CZqFindDialog::NoMoreText);
        EXPECT_EQ(view->GetSelectionRange(), Range(0, 0));

        Store().Undo();  // the whole replace-all at once
        EXPECT_EQ(Content(), "1 two one three one");
        Store().Undo();
        EXPECT_EQ(Content(), "one two one three one");
    }
}

TEST_F(FindDialogTest, AReplacementHoldingThePatternEndsAfterOneRound)
{
    Load("aXa", ViewMode::Text);
    view->SelectRange(0, 0);
    dialog->ReplacementBox()->setEditText("aa");
    EXPECT_EQ(Find("a"), 0);
    dialog->ReplaceAll();
    EXPECT_EQ(Content(), "aaXaa");
}

TEST_F(FindDialogTest, HistoryComesBackSortedAndIsStoredScrambled)
{
    Load("zeta alpha mid", ViewMode::Text);
    // A first character that the seed turns into half a surrogate pair must survive the file.
    const QString wide = QString(QChar(0x8234)) + QStringLiteral("x");
    for (const QString& text : {QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("mid"),
                                QStringLiteral("alpha"), wide, QStringLiteral("a,b")})
        Find(text);
    EXPECT_EQ(dialog->SearchBox()->itemText(0), "a,b") << "the newest text goes to the top";
    dialog.reset();  // as at exit

    const QString stored = OpenUserSettingsFile()->value(QStringLiteral("FindDialog/FindWhat")).toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("alpha")));
    EXPECT_EQ(UnscrambleFindWhat(stored), "a,b,alpha,mid,zeta," + wide);

    CZqFindDialog again(nullptr);
    QStringList items;
    for (int i = 0; i < again.SearchBox()->count(); ++i)
        items << again.SearchBox()->itemText(i);
    EXPECT_EQ(items, QStringList({"a", "alpha", "b", "mid", "zeta", wide}));  // "a,b" comes back split
    EXPECT_TRUE(again.SearchBox()->currentText().isEmpty());
    EXPECT_FALSE(again.FindButton()->isEnabled());
}

}  // namespace

TEST(DialogPlacement, AWindowOverThePlaceMovesBelowElseAboveElseBeside)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect window(300, 300, 400, 200);  // covers x 300..699, y 300..499
    struct Case {
        const char* name;
        QRect avoid;
        QPoint expected;
    } cases[] = {
        // Hand-placed: 8 pixels between the window and the place.
        {"clear already", QRect(0, 100, 1000, 20), QPoint(300, 300)},
        {"room below", QRect(0, 350, 1000, 20), QPoint(300, 378)},     // 350 + 20 + 8
        {"room above only", QRect(0, 450, 1000, 340), QPoint(300, 242)},  // 450 - 8 - 200
        {"beside (right)", QRect(0, 100, 500, 650), QPoint(508, 300)},  // 500 + 8
        {"beside (left)", QRect(500, 100, 500, 650), QPoint(92, 300)},  // 500 - 8 - 400
        {"nowhere clear: left alone", QRect(0, 0, 1000, 800), QPoint(300, 300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceClearOf(window, c.avoid, screen), c.expected) << c.name;
    // A window partly off the screen comes back onto it as it moves.
    EXPECT_EQ(PlaceClearOf(QRect(900, 300, 400, 200), QRect(0, 350, 1000, 20), screen), QPoint(600, 378));
}

TEST_F(FindDialogTest, TheWindowMovesOffTheMatchItFound)
{
    for (ViewMode mode : kModes) {
        SCOPED_TRACE(int(mode));
        QByteArray bytes;
        for (int i = 0; i < 200; ++i)
            bytes += "filler line of text\n";
        bytes += "the needle is here\n";
        for (int i = 0; i < 200; ++i)
            bytes += "filler line of text\n";
        Load(bytes, mode);
        view->SelectRange(0, 0);
        dialog->show();
        QApplication::processEvents();
        ASSERT_GE(Find("needle"), 0);
        // Put the window over the match, as a user may have left it, and find again from the top.
        const QRect match = view->SelectionRectOnScreen();
        ASSERT_FALSE(match.isEmpty()) << "the match is shown";
        dialog->move(dialog->frameGeometry().x(), match.center().y() - dialog->frameGeometry().height() / 2);
        QApplication::processEvents();
        ASSERT_TRUE(dialog->frameGeometry().intersects(match));
        view->SelectRange(0, 0);
        ASSERT_GE(Find("needle"), 0);
        EXPECT_FALSE(dialog->frameGeometry().intersects(view->SelectionRectOnScreen()))
            << "window " << dialog->frameGeometry().y() << "+" << dialog->frameGeometry().height() << ", match "
            << view->SelectionRectOnScreen().y();
        dialog->hide();
    }
}
