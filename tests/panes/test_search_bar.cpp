// The search bar of the pane text views: match sequence, direction, case, buttons, layout.
#include "textview/CZqBuiltInSearchWindow.h"
#include "textview/CZqScintillaView.h"
#include "textview/CZqTextControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// Each test gets a fresh view holding "abc abc abc", so the matches start at 0, 4 and 8 and each
// is three characters long.
struct SearchFixture : ::testing::Test {
    SearchFixture()
    {
        view.resize(500, 300);
        view.TextControl()->setText(QStringLiteral("abc abc abc"));
    }
    // Builds a request from the arguments and returns what SearchText gives back, which these
    // tests expect to be the match start or -1 when nothing is found.
    int Search(const char* text, bool forward, bool matchCase = false)
    {
        TextSearchRequest r;
        r.Text = text;
        r.Forward = forward;
        r.MatchCase = matchCase;
        return view.SearchText(r);
    }
    // Reads the Scintilla selection as a start and end pair, so it can be compared with an
    // expected match span.
    std::pair<long, long> Selection() const
    {
        return {view.TextControl()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                view.TextControl()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)};
    }
    CZqScintillaView view;
};

}  // namespace

TEST_F(SearchFixture, DownWrapsOnlyAfterAFailedSearch)
{
    EXPECT_EQ(Search("abc", true), 0);
    EXPECT_EQ(Search("abc", true), 4);
    EXPECT_EQ(Search("abc", true), 8);
    EXPECT_EQ(Selection(), std::make_pair(8l, 11l));
    // No match lies after the one at 8, so this search fails; only the next one wraps back to 0.
    EXPECT_EQ(Search("abc", true), -1);
    EXPECT_EQ(Selection(), std::make_pair(8l, 11l)) << "a failed search changes nothing";
    EXPECT_EQ(Search("abc", true), 0);
    EXPECT_EQ(Selection(), std::make_pair(0l, 3l));
}

TEST_F(SearchFixture, UpStartsAtTheEndAndWalksBack)
{
    // With no earlier match, a backward search starts at the end and finds the last occurrence
    // first.
    EXPECT_EQ(Search("abc", false), 8);
    EXPECT_EQ(Search("abc", false), 4);
    EXPECT_EQ(Search("abc", false), 0);
    // A last match at 0 counts as none: the next backward search starts at the end again.
    EXPECT_EQ(Search("abc", false), 8);
    EXPECT_EQ(Search("zzz", false), -1);
    // After the failed backward search, a forward search starts from the top.
    EXPECT_EQ(Search("abc", true), 0);
}

TEST_F(SearchFixture, MatchCaseAndEmptyText)
{
    EXPECT_EQ(Search("ABC", true, false), 0);
    EXPECT_EQ(Search("ABC", true, true), -1);
    // Empty text never counts as a match.
    EXPECT_EQ(Search("", true), -1);
}

TEST_F(SearchFixture, ButtonsFollowTheEditAndCloseHidesLikeFind)
{
    view.show();
    CZqBuiltInSearchWindow* bar = view.SearchBar();
    const int fullHeight = view.TextControl()->height();
    view.ToggleSearchBar();
    ASSERT_TRUE(bar->isVisible());
    // While the bar is shown, the text control gives up exactly the bar's fixed height.
    EXPECT_EQ(view.TextControl()->height(), fullHeight - CZqBuiltInSearchWindow::kHeight);
    EXPECT_FALSE(bar->DownButton()->isEnabled());
    EXPECT_FALSE(bar->UpButton()->isEnabled());
    // "c a" spans the 'c' at 2, the space and the 'a' at 4, so the match runs from 2 to 5.
    QTest::keyClicks(bar->Edit(), "c a");
    EXPECT_TRUE(bar->DownButton()->isEnabled());
    QTest::mouseClick(bar->DownButton(), Qt::LeftButton);
    EXPECT_EQ(view.LastMatchStart(), 2);
    EXPECT_EQ(view.LastMatchEnd(), 5);
    bar->MatchCaseBox()->click();
    EXPECT_TRUE(bar->Request().MatchCase);
    bar->Edit()->clear();
    EXPECT_FALSE(bar->DownButton()->isEnabled());
    EXPECT_FALSE(bar->UpButton()->isEnabled());

    bar->CloseButton()->click();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(view.TextControl()->height(), fullHeight);
    // Showing and then hiding again leaves the bar hidden, the same state the close button gave.
    view.ToggleSearchBar();
    view.ToggleSearchBar();
    EXPECT_FALSE(bar->isVisible());
}
