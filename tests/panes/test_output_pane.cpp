// The output pane: tidying, the fresh-line rule, following the end, links, Save.
#include "panes/CZqOutputPane.h"
#include "textview/CZqScintillaView.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

long CaretLine(CZqTextControl* text)
{
    return text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                               static_cast<unsigned long>(text->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

}  // namespace

TEST(OutputPane, TidyReducesRunsOfThreeLineBreaksStepByStep)
{
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"text\r\n\r\n\r\n", "text\r\n\r\n"},
        {"a\r\n\r\n\r\n\r\nb", "a\r\n\r\n\r\nb"},  // the search goes on four bytes after a replacement
        {"a\r\n\r\nb", "a\r\n\r\nb"},
        {"a\r\n\r\n\r\nb\r\n\r\n\r\nc", "a\r\n\r\nb\r\n\r\nc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CZqOutputPane pane;
        pane.AppendOutput(c.before, -1, false);  // appending tidies as well
        EXPECT_EQ(pane.GetOutputText(), QByteArray(c.after)) << c.before;
        EXPECT_TRUE(pane.TextControl()->isReadOnly());
    }
}

TEST(OutputPane, FreshLineStartsBelowUnlessFourLineBreakBytesEndTheOutput)
{
    struct Case {
        const char* existing;
        bool fresh;
        const char* expected;
    } cases[] = {
        {"abcd", true, "abcd\r\nnew"},
        {"abcd", false, "abcdnew"},
        {"ab\r\n", true, "ab\r\n\r\nnew"},     // "b" is not a line break byte
        {"\r\n\r\n", true, "\r\n\r\nnew"},     // all four are
        {"abc", true, "abcnew"},               // three bytes or fewer: no check
    };
    for (const Case& c : cases) {
        CZqOutputPane pane;
        pane.AppendOutput(c.existing, -1, false);
        pane.AppendOutput("new", -1, c.fresh);
        EXPECT_EQ(pane.GetOutputText(), QByteArray(c.expected)) << c.existing << " fresh " << c.fresh;
    }
}

TEST(OutputPane, FollowsTheEndOnlyWhenTheCaretWasOnTheLastLine)
{
    CZqOutputPane pane;
    CZqTextControl* text = pane.TextControl();
    pane.AppendOutput("one\r\ntwo\r\n", -1, false);
    EXPECT_EQ(CaretLine(text), 2);
    pane.AppendOutput("three\r\n", -1, false);
    EXPECT_EQ(CaretLine(text), 3);

    text->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 0ul);
    pane.AppendOutput("four\r\n", -1, false);
    EXPECT_EQ(CaretLine(text), 0) << "the user scrolled up: the view stays";
}

TEST(OutputPane, ClearAndSetTextAndSaveEnabling)
{
    CZqOutputPane pane;
    EXPECT_FALSE(pane.SaveAction()->isEnabled());
    pane.AppendOutput("x", 1, true);
    EXPECT_TRUE(pane.SaveAction()->isEnabled());
    pane.ClearOutput();
    EXPECT_EQ(pane.GetOutputText(), QByteArray());
    EXPECT_FALSE(pane.SaveAction()->isEnabled());
    EXPECT_TRUE(pane.TextControl()->isReadOnly());
    pane.SetOutputText(QStringLiteral("found\r\n"));
    EXPECT_EQ(pane.GetOutputText(), QByteArray("found\r\n"));
}

TEST(OutputPane, DoubleClickOnABracketedPathAsksToOpenItAtTheLine)
{
    CZqOutputPane pane;
    QSignalSpy spy(&pane, &CZqOutputPane::OpenAtLineRequested);
    pane.AppendOutput("plain line\r\nerror in [C:\\work\\x.py:12]\r\n", -1, false);
    CZqTextControl* text = pane.TextControl();
    emit text->SCN_DOUBLECLICK(0, 0, 0);
    EXPECT_EQ(spy.count(), 0);
    emit text->SCN_DOUBLECLICK(15, 1, 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "C:\\work\\x.py");
    EXPECT_EQ(spy.at(0).at(1).toInt(), 12);

    // A line in both spellings asks once, for the bracketed place.
    spy.clear();
    pane.AppendOutput("main.py(3): see [other.h:7]\r\n", -1, false);
    emit text->SCN_DOUBLECLICK(0, 2, 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "other.h");
    EXPECT_EQ(spy.at(0).at(1).toInt(), 7);
}
