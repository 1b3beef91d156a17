// The document's text control in a shown view: the lexer chosen from the content, margins,
// keys, highlights, go to line and the context menu with the document's entries.
#include "commands/CommandId.h"
#include "commands/CommandTable.h"
#include "document/BookmarkList.h"
#include "docview/CZqView.h"
#include "textview/CZqTextControl.h"
#include "textview/ScintillaByteStore.h"
#include "textview/TextAppearance.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace orbvane;

namespace {
using SB = QsciScintillaBase;
// Margin index whose width the tests read to tell whether folding is offered; a click on this
// margin folds or unfolds the line.
constexpr int kFoldMargin = 3;
// Marker number; GoToLine's mark shows as bit 1 << 14 in the mask that SCI_MARKERGET returns for a
// line.
constexpr int kGoToMarker = 14;
// Indicator number whose value at a position is non-zero where the word at the caret is
// highlighted.
constexpr int kWordIndicator = 29;

// Answers every prompt at once without a window: refuses to lift write protection, gives an empty
// Save As path and drops errors, so no test waits on a modal dialog.
class SilentPrompts : public IDocumentPrompts {
public:
    bool AskRemoveWriteProtection(const QString&) override { return false; }
    QString AskSaveAsPath(const QString&) override { return {}; }
    void ShowError(const QString&) override {}
};

// Each test gets a fresh document over a Scintilla store and a shown view of it; Open writes bytes
// to the temporary folder and opens them through the document, then switches the view to text.
class TextView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view is built over *document, so the document must exist first; prompts is declared
        // before document and therefore outlives it.
        document = std::make_unique<CZqDocument>(CreateScintillaByteStore());
        document->SetPrompts(&prompts);
        view = std::make_unique<CZqView>(*document);
        view->resize(900, 500);
        view->show();
        // Lets the queued show and resize events run, so positions read from the control are those
        // of a laid-out window.
        QApplication::processEvents();
    }
    // Opened from a file, as the application opens documents.
    void Open(const QByteArray& bytes, const char* name = "page.txt")
    {
        // Every Open in a test writes the same path unless a name is given, so a loop of cases
        // overwrites one file and reopens it.
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // A failed ASSERT here returns only from Open; the calling test goes on with whatever the
        // document held before.
        ASSERT_TRUE(document->OnOpenDocument(path));
        view->SetViewMode(ViewMode::Text);
        QApplication::processEvents();
    }
    CZqTextControl* Text() { return view->TextControl(); }
    long Send(unsigned int message, unsigned long w = 0, long l = 0) { return Text()->SendScintilla(message, w, l); }
    QByteArray All() { return Text()->Bytes(0, Text()->ByteLength()); }
    // The pixel of a byte, moved 2 pixels right and down so that a click or menu lookup falls
    // inside the character rather than on its corner: a byte drawn at (40, 0) gives (42, 2).
    QPoint PointOf(long position)
    {
        return QPoint(int(Send(SB::SCI_POINTXFROMPOSITION, 0, position)) + 2,
                      int(Send(SB::SCI_POINTYFROMPOSITION, 0, position)) + 2);
    }
    // Matches the whole text and only the menu's top level, so "Set Bookmark" never finds "Delete
    // Bookmark"; a submenu is searched through its action's menu().
    QAction* Entry(QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    QTemporaryDir dir;
    SilentPrompts prompts;
    std::unique_ptr<CZqDocument> document;  // declared first: the view goes before it
    std::unique_ptr<CZqView> view;
};
}

TEST_F(TextView, LexerFollowsTheContentAfterOpening)
{
    // The keyword starts at byte 2101, beyond the first 2048, and the case expects plain text:
    // content past that point does not choose the lexer.
    const QByteArray farFunction = QByteArray(2100, 'x') + " function f() {}";
    const struct {
        const char* what;
        QByteArray bytes;
        int lexer;
        TextStyleSet set;
        bool foldMargin;
    } cases[] = {
        {"html page", "<html><body>\n<p>hi</p>\n</body></html>\n", SB::SCLEX_HTML, StyleSetHtml, true},
        {"xml", "<?xml version=\"1.0\"?>\n<script>x</script>\n", SB::SCLEX_XML, StyleSetXml, true},
        {"script", "x = 1;\nfunction f() { return x; }\n", SB::SCLEX_CPP, StyleSetJavaScript, true},
        {"plain", "just some words\nand more\n", SB::SCLEX_NULL, StyleSetPlain, false},
        {"function past the first 2048 bytes", farFunction, SB::SCLEX_NULL, StyleSetPlain, false},
    };
    // The cases share one document, so each also checks the switch away from the previous lexer,
    // e.g. script to plain removes the fold margin.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.bytes);
        EXPECT_EQ(Send(SB::SCI_GETLEXER), c.lexer);
        EXPECT_EQ(Text()->StyleSet(), c.set);
        EXPECT_EQ(Send(SB::SCI_GETMARGINWIDTHN, kFoldMargin) > 0, c.foldMargin);
    }
}

TEST_F(TextView, ScriptInsideHtmlIsColouredWithTheScriptKeywords)
{
    const QByteArray page = "<html><script>\nfunction f() { return 1; }\n</script></html>\n";
    Open(page);
    const long keyword = page.indexOf("function");
    const long name = page.indexOf("f()");
    // Styles the whole document now; otherwise styling happens only as text is drawn, and the
    // style read below could still be unset.
    Send(SB::SCI_COLOURISE, 0, -1);
    EXPECT_EQ(Send(SB::SCI_GETSTYLEAT, keyword), 47) << "script keyword";
    EXPECT_NE(Send(SB::SCI_GETSTYLEAT, name), 47) << "a name is not a keyword";
    EXPECT_EQ(Send(SB::SCI_GETSTYLEAT, 1), 1) << "a known tag";
}

TEST_F(TextView, SavingAsMarkupChoosesTheLexerAgain)
{
    Open("plain\n");
    ASSERT_EQ(Text()->StyleSet(), StyleSetPlain);
    Text()->selectAll();
    Text()->replaceSelectedText(QStringLiteral("<html><body>x</body></html>\n"));
    // The name ends in .txt, yet HTML is expected, so the lexer chosen on save follows the new
    // content.
    ASSERT_TRUE(document->DoSave(dir.filePath(QStringLiteral("saved.txt"))));
    EXPECT_EQ(Text()->StyleSet(), StyleSetHtml);
    EXPECT_GT(Send(SB::SCI_GETMARGINWIDTHN, kFoldMargin), 0);
}

TEST_F(TextView, TypedCloserStepsOverTheSameCloser)
{
    const struct {
        QByteArray text;
        long caret;
        char typed;
        QByteArray after;
    } cases[] = {
        {"f()", 2, ')', "f()"},
        {"a[]", 2, ']', "a[]"},
        {"{}", 1, '}', "{}"},
        {"\"\"", 1, '"', "\"\""},
        {"''", 1, '\'', "''"},
        {"f(x", 3, ')', "f(x)"},   // nothing to step over: typed
        {"f(]", 2, ')', "f()]"},   // another closer: typed
    };
    // Whether the closer is stepped over or inserted, the caret ends one past where it was: "f()"
    // with the caret at 2 and ')' typed stays "f()" with the caret at 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        Open(c.text);
        Text()->setFocus();
        Send(SB::SCI_GOTOPOS, c.caret);
        QTest::keyClick(Text(), c.typed);
        EXPECT_EQ(All(), c.after);
        EXPECT_EQ(Text()->CaretOffset(), c.caret + 1);
    }
}

TEST_F(TextView, CtrlBracketGoesToTheMatchingBrace)
{
    // "a(bc)d{[x]}": the caret lands inside the pair when the match lies before it.
    const struct {
        long caret;
        long after;
    } cases[] = {{2, 4}, {5, 2}, {1, 4}, {6, 10}, {11, 7}, {3, 3}};
    // Offsets: ( 1, ) 4, { 6, [ 7, ] 9, } 10. Caret 5 follows ')' at 4, whose match '(' is at 1,
    // so it lands at 2; caret 3 has no brace beside it and stays.
    Open("a(bc)d{[x]}");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caret);
        Send(SB::SCI_GOTOPOS, c.caret);
        QTest::keyClick(Text(), Qt::Key_BracketRight, Qt::ControlModifier);
        EXPECT_EQ(Text()->CaretOffset(), c.after);
    }
}

TEST_F(TextView, BracesAndTheWordAtTheCaretAreHighlighted)
{
    // foo sits at 0, 9 and 18, food at 13; the caret at 1 is inside the first foo, and only
    // whole-word matches are marked, so food is not.
    Open("foo(bar) foo food foo\n");
    Send(SB::SCI_GOTOPOS, 1);
    // Called directly instead of waiting for the control's update notification, so the indicators
    // are set before they are read.
    Text()->UpdateHighlights();
    EXPECT_NE(Send(SB::SCI_INDICATORVALUEAT, kWordIndicator, 9), 0) << "second foo";
    EXPECT_NE(Send(SB::SCI_INDICATORVALUEAT, kWordIndicator, 18), 0) << "third foo";
    EXPECT_EQ(Send(SB::SCI_INDICATORVALUEAT, kWordIndicator, 13), 0) << "food is another word";
    EXPECT_EQ(Send(SB::SCI_INDICATORVALUEAT, kWordIndicator, 5), 0) << "bar";

    // Off any word (after the closing brace) the marks go.
    Send(SB::SCI_GOTOPOS, 8);
    Text()->UpdateHighlights();
    EXPECT_EQ(Send(SB::SCI_INDICATORVALUEAT, kWordIndicator, 9), 0);
}

TEST_F(TextView, GoToLineOpensTheFoldAndMarksTheLineUntilTheNextClick)
{
    Open("<html>\n<body>\n<div>\n<p>deep</p>\n</div>\n</body>\n</html>\n");
    Send(SB::SCI_COLOURISE, 0, -1);
    ASSERT_TRUE(Send(SB::SCI_GETFOLDLEVEL, 1) & SB::SC_FOLDLEVELHEADERFLAG);
    // Folded through the margin, as a click there does.
    emit Text()->SCN_MARGINCLICK(int(Send(SB::SCI_POSITIONFROMLINE, 1)), 0, kFoldMargin);
    ASSERT_FALSE(Send(SB::SCI_GETLINEVISIBLE, 3));

    Text()->GoToLine(3);
    EXPECT_TRUE(Send(SB::SCI_GETLINEVISIBLE, 3));
    EXPECT_EQ(Send(SB::SCI_LINEFROMPOSITION, Text()->CaretOffset()), 3);
    EXPECT_TRUE(Send(SB::SCI_MARKERGET, 3) & (1 << kGoToMarker));

    // A click anywhere in the text, here on byte 0, clears the mark; MarkedLine gives -1 when no
    // line is marked.
    QTest::mouseClick(Text()->viewport(), Qt::LeftButton, {}, PointOf(0));
    EXPECT_FALSE(Send(SB::SCI_MARKERGET, 3) & (1 << kGoToMarker));
    EXPECT_EQ(Text()->MarkedLine(), -1);
}

TEST_F(TextView, IncludeLineOffersToOpenItsFile)
{
    // The leading function makes the content JavaScript; the quoted and angled lines are the two
    // include forms the menu offers to open.
    const QByteArray text = "function f() {}\n#include \"stdio.h\"\n#include <sys/types.h>\n#include\n";
    Open(text);
    ASSERT_EQ(Text()->StyleSet(), StyleSetJavaScript);
    auto menu = Text()->BuildContextMenu(PointOf(text.indexOf("#include \"")));
    EXPECT_NE(Entry(*menu, QStringLiteral("Open Document stdio.h")), nullptr);
    menu = Text()->BuildContextMenu(PointOf(text.indexOf("#include <")));
    EXPECT_NE(Entry(*menu, QStringLiteral("Open Document sys/types.h")), nullptr);
    menu = Text()->BuildContextMenu(PointOf(0));
    EXPECT_TRUE(Text()->IncludeTarget().isEmpty());

    // Plain text has no lexer, so no entry.
    Open("just words\n#include \"stdio.h\"\n");
    // "just words\n" is 11 bytes, so 12 falls on the include line, which still gives no target
    // under plain text.
    menu = Text()->BuildContextMenu(PointOf(12));
    EXPECT_TRUE(Text()->IncludeTarget().isEmpty());
}

TEST_F(TextView, ContextMenuCarriesTheDocumentEntries)
{
    Open("hello world, a plain text\n");
    auto menu = Text()->BuildContextMenu(PointOf(3));
    // Entries are found by their exact shown text, so a rename of any label fails this list.
    for (const char* text : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All", "Word Wrap",
                             "View as Hex", "Set Bookmark", "Decode", "Plugins"})
        EXPECT_NE(Entry(*menu, QString::fromLatin1(text)), nullptr) << text;
    EXPECT_FALSE(Entry(*menu, QStringLiteral("Decode"))->isEnabled()) << "nothing selected";
    EXPECT_FALSE(Entry(*menu, QStringLiteral("Plugins"))->isEnabled());
    EXPECT_FALSE(Entry(*menu, QStringLiteral("Copy"))->isEnabled());

    // Triggering the entry after the menu is built shows that its action works without the menu
    // being shown.
    Entry(*menu, QStringLiteral("Word Wrap"))->trigger();
    EXPECT_TRUE(Text()->WordWrap());

    // Set Bookmark marks the caret's byte; clicking on it then offers Delete Bookmark.
    Send(SB::SCI_GOTOPOS, 6);
    Entry(*menu, QStringLiteral("Set Bookmark"))->trigger();
    ASSERT_EQ(document->Bookmarks().Count(), 1);
    menu = Text()->BuildContextMenu(PointOf(6));
    ASSERT_NE(Entry(*menu, QStringLiteral("Delete Bookmark")), nullptr);
    EXPECT_EQ(Entry(*menu, QStringLiteral("Set Bookmark")), nullptr);
    Entry(*menu, QStringLiteral("Delete Bookmark"))->trigger();
    EXPECT_EQ(document->Bookmarks().Count(), 0);

    menu = Text()->BuildContextMenu(PointOf(3));
    Entry(*menu, QStringLiteral("View as Hex"))->trigger();
    EXPECT_EQ(view->GetViewMode(), ViewMode::Hex);
}

TEST_F(TextView, DecodeFromTheContextMenuReplacesTheSelection)
{
    // The encoded run "aGVsbG8=" fills bytes 2 to 9; SelectBytes takes start and end, so (2, 10)
    // selects exactly it.
    Open("x=aGVsbG8=;\n");
    Text()->SelectBytes(2, 10);
    auto menu = Text()->BuildContextMenu(PointOf(4));
    QAction* decode = Entry(*menu, QStringLiteral("Decode"));
    ASSERT_NE(decode, nullptr);
    ASSERT_TRUE(decode->isEnabled());
    QAction* base64 = Entry(*decode->menu(), QStringLiteral("Base64"));
    ASSERT_NE(base64, nullptr);
    base64->trigger();
    EXPECT_EQ(All(), "x=hello;\n");
    // Eight bytes became five ("hello"), so the selection covers 2 to 7 and ';' moves from 10 to
    // 7.
    EXPECT_EQ(view->GetSelectionRange(), (std::pair<int64_t, int64_t>(2, 7)));
}

TEST_F(TextView, ReadOnlyOutputTakesAppendedTextButNoTyping)
{
    Open("log\n");
    // Read-only set after Open, so the document's content is loaded before typing is refused.
    Text()->setReadOnly(true);
    auto menu = Text()->BuildContextMenu(PointOf(1));
    EXPECT_FALSE(Entry(*menu, QStringLiteral("Paste"))->isEnabled());
    EXPECT_FALSE(Entry(*menu, QStringLiteral("Delete"))->isEnabled());
    Send(SB::SCI_GOTOPOS, 0);
    QTest::keyClick(Text(), 'l');
    EXPECT_EQ(All(), "log\n");
}

TEST_F(TextView, LineNumbersTakeAtLeastFiveDigitsAndGrowWithTheLineCount)
{
    constexpr int kLineNumberMargin = 1;
    // Two lines of text; the margin is measured in the line-number style so its width follows the
    // font.
    Open("one\ntwo\n");
    EXPECT_EQ(Send(SB::SCI_GETMARGINWIDTHN, kLineNumberMargin), 0) << "off by default";
    TextAppearance appearance;
    appearance.LineNumbersShown = true;
    Text()->ApplyAppearance(appearance);
    auto width = [this](const char* sample) {
        return Text()->SendScintilla(SB::SCI_TEXTWIDTH, static_cast<unsigned long>(SB::STYLE_LINENUMBER), sample);
    };
    EXPECT_EQ(Send(SB::SCI_GETMARGINWIDTHN, kLineNumberMargin), width("99999"));
    // About 120000 more lines take the count past 99999, so the margin must widen to six digits;
    // processEvents lets the margin update run.
    Text()->append(QString(QStringLiteral("x\n")).repeated(120000));
    QApplication::processEvents();
    EXPECT_EQ(Send(SB::SCI_GETMARGINWIDTHN, kLineNumberMargin), width("999999"));
}

TEST_F(TextView, EditCommandsFollowTheReadOnlyState)
{
    Open("abcdef");
    // "xabcdef" now, which gives Undo something to revert; SelectRange(1, 3) then covers "ab", and
    // Erase leaves "xcdef".
    Text()->insertAt(QStringLiteral("x"), 0, 0);
    view->SelectRange(1, 3);
    EXPECT_TRUE(view->IsCommandEnabled(CommandId::Undo));
    EXPECT_TRUE(view->IsCommandEnabled(CommandId::Erase));
    view->ExecuteCommand(CommandId::Erase);
    EXPECT_EQ(All(), "xcdef");

    view->SelectRange(1, 3);
    Text()->setReadOnly(true);
    // Every command that changes the bytes is off; Copy stays on because it only reads the
    // selection.
    for (CommandId command : {CommandId::Undo, CommandId::Redo, CommandId::Cut, CommandId::Erase, CommandId::Paste})
        EXPECT_FALSE(view->IsCommandEnabled(command)) << Id(command);
    EXPECT_TRUE(view->IsCommandEnabled(CommandId::Copy));
}

TEST(ScriptEditorText, LexerFollowsTheFileExtension)
{
    const struct {
        const char* name;
        int lexer;
        TextStyleSet set;
    } cases[] = {
        {"tool.js", QsciScintillaBase::SCLEX_CPP, StyleSetJavaScript},
        {"TOOL.PY", QsciScintillaBase::SCLEX_PYTHON, StyleSetPython},
        {"Module1.bas", QsciScintillaBase::SCLEX_VB, StyleSetBasic},  // extracted VBA modules
        {"Sheet1.CLS", QsciScintillaBase::SCLEX_VB, StyleSetBasic},
        {"notes.txt", QsciScintillaBase::SCLEX_NULL, StyleSetPlain},
        {"noextension", QsciScintillaBase::SCLEX_NULL, StyleSetPlain},
    };
    // One control is reused, so each case also switches from the previous case's lexer; TOOL.PY
    // and Sheet1.CLS show the extension is matched without regard to case.
    CZqTextControl text{TextAppearance()};
    // The content says HTML; the editor goes by the name alone.
    text.setText(QStringLiteral("<html><body></body></html>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text.ChooseLexerForFileName(QString::fromLatin1(c.name));
        EXPECT_EQ(text.SendScintilla(QsciScintillaBase::SCI_GETLEXER), c.lexer);
        EXPECT_EQ(text.StyleSet(), c.set);
    }
}

// Every key of the command table reaches the window's shortcut: the text control does not
// claim it first (a claimed chord never becomes a shortcut).
TEST(TextControlKeys, NoCommandKeyIsClaimedByTheTextControl)
{
    CZqTextControl control(TextAppearance{});
    for (const CommandInfo& info : Commands()) {
        // Commands with an empty key string have no shortcut to check.
        if (!info.keys[0])
            continue;
        const QKeyCombination chord = QKeySequence(QString::fromLatin1(info.keys))[0];
        QKeyEvent override(QEvent::ShortcutOverride, chord.key(), chord.keyboardModifiers());
        // A new event starts accepted, so it is cleared first; only the control accepting it
        // during sendEvent can set it again, and an accepted override would send the chord to the
        // control instead of the shortcut.
        override.ignore();
        QApplication::sendEvent(&control, &override);
        EXPECT_FALSE(override.isAccepted()) << info.keys;
    }
}
