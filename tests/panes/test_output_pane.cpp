// The output pane: tidying, the fresh-line rule, following the end, links, Save.
#include "panes/CZqOutputPane.h"
#include "document/PathBytes.h"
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

// The find-in-folders results: a match line opens its file (the path above it) with the match
// selected; the path line opens at its first match.
TEST(OutputPane, DoubleClickOnAFolderMatchAsksToOpenItsFileAtTheMatch)
{
    CZqOutputPane pane;
    QSignalSpy atOffset(&pane, &CZqOutputPane::OpenAtOffsetRequested);
    QSignalSpy atLine(&pane, &CZqOutputPane::OpenAtLineRequested);
    pane.SetOutputText(QStringLiteral("Results:\n/s/a.bin\n    offset 2 (2h), 2 bytes\n    offset 7 (7h), 2 bytes\n"
                                      "/s/notes.txt\n    offset 31 (1Fh), 2 bytes, line 4\n"));
    CZqTextControl* text = pane.TextControl();
    const struct {
        int line;
        const char* path;
        qint64 offset;
    } cases[] = {{3, "/s/a.bin", 7}, {1, "/s/a.bin", 2}, {5, "/s/notes.txt", 31}, {4, "/s/notes.txt", 31}};
    for (const auto& c : cases) {
        atOffset.clear();
        emit text->SCN_DOUBLECLICK(0, c.line, 0);
        ASSERT_EQ(atOffset.count(), 1) << c.line;
        EXPECT_EQ(atOffset.at(0).at(0).toString(), c.path) << c.line;
        EXPECT_EQ(atOffset.at(0).at(1).toLongLong(), c.offset) << c.line;
        EXPECT_EQ(atOffset.at(0).at(2).toLongLong(), 2) << c.line;
    }
    atOffset.clear();
    emit text->SCN_DOUBLECLICK(0, 0, 0);  // "Results:"
    EXPECT_EQ(atOffset.count() + atLine.count(), 0);
}

// Results whose names are shown escaped: a double click opens the name the line was given, not
// what the shown text spells (here a decoy's spelling, and a name that shows like another),
// and the links stay with their lines as output is appended and tidied.
TEST(OutputPane, LinkedLinesOpenTheNameTheyWereGivenNotTheShownText)
{
    CZqOutputPane pane;
    QSignalSpy atOffset(&pane, &CZqOutputPane::OpenAtOffsetRequested);
    QSignalSpy atLine(&pane, &CZqOutputPane::OpenAtLineRequested);
    CZqTextControl* text = pane.TextControl();
    const QString real = QStringLiteral("/s/a") + PathFromBytes("\xff") + QStringLiteral(".bin");  // the byte 0xFF
    const QString literal = QStringLiteral("/s/a\\xff.bin");                          // a backslash, 'x', 'f', 'f'
    pane.AppendOutput("a script wrote this\r\n\r\n", -1, false);
    pane.AppendLinkedText(QStringLiteral("[/s/r\\xff.yar:3] error\nResults:\n"),
                          {QStringLiteral("/s/r") + PathFromBytes("\xff") + QStringLiteral(".yar"), QString(), QString()});
    pane.AppendOutput("\r\n\r\n\r\n", -1, false);  // tidied away to two line breaks
    pane.AppendLinkedText(QStringLiteral("/s/a\\xff.bin\n    offset 1 (1h), 2 bytes\n/s/a\\xff.bin\n    offset 5 (5h), 2 bytes\n"),
                          {real, QString(), literal, QString(), QString()});
    EXPECT_EQ(pane.GetOutputText(), QByteArray("a script wrote this\r\n\r\n[/s/r\\xff.yar:3] error\nResults:\n\r\n\r\n"
                                               "/s/a\\xff.bin\n    offset 1 (1h), 2 bytes\n"
                                               "/s/a\\xff.bin\n    offset 5 (5h), 2 bytes\n"));
    const struct {
        int line;
        QString path;
        qint64 offset;
    } cases[] = {{7, real, 1}, {6, real, 1}, {9, literal, 5}, {8, literal, 5}};
    for (const auto& c : cases) {
        atOffset.clear();
        emit text->SCN_DOUBLECLICK(0, c.line, 0);
        ASSERT_EQ(atOffset.count(), 1) << c.line;
        EXPECT_EQ(atOffset.at(0).at(0).toString(), c.path) << c.line;
        EXPECT_EQ(atOffset.at(0).at(1).toLongLong(), c.offset) << c.line;
    }
    emit text->SCN_DOUBLECLICK(0, 2, 0);
    ASSERT_EQ(atLine.count(), 1);
    EXPECT_EQ(atLine.at(0).at(0).toString(), QStringLiteral("/s/r") + PathFromBytes("\xff") + QStringLiteral(".yar"));
    EXPECT_EQ(atLine.at(0).at(1).toInt(), 3);

    // Replaced output leaves no link behind; unlinked text that a script printed names its bytes.
    pane.SetLinkedText(QStringLiteral("Results:\n"), {});
    pane.AppendOutput("/s/b\xff.bin\n    offset 2 (2h), 2 bytes\n", -1, false);
    atOffset.clear();
    emit text->SCN_DOUBLECLICK(0, 2, 0);
    ASSERT_EQ(atOffset.count(), 1);
    EXPECT_EQ(atOffset.at(0).at(0).toString(), QStringLiteral("/s/b") + PathFromBytes("\xff") + QStringLiteral(".bin"));
    EXPECT_TRUE(pane.LinePath(1).isEmpty());
}
