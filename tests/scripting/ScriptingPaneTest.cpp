// The script editor pane, alone and in the frame.
#include "app/CMainFrame.h"
#include "app/CZqScriptRunner.h"
#include "document/PathBytes.h"
#include "dialogs/CZqFindDialog.h"
#include "panes/CZqOutputPane.h"
#include "panes/CZqScriptingPane.h"
#include "panes/PaneIds.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/RequireOnCi.h"
#include "tests/support/ShownFrame.h"
#include "tests/support/TempDir.h"
#include "textview/CZqBuiltInSearchWindow.h"
#include "textview/CZqScintillaView.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QDockWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace orbvane;

// ScriptLanguageFromPath looks at what follows the first dot anywhere in the path, and only an
// exact py or js there sets the language; otherwise the current language is kept. So
// "count.tar.py" leaves ".tar.py" and stays JavaScript, and in "/home/u/my.scripts/count.py" the
// first dot is in the folder name.
TEST(ScriptingPaneRules, LanguageFromTheFirstDotOfThePath)
{
    const ScriptLanguage js = ScriptLanguage::JavaScript, py = ScriptLanguage::Python;
    struct Case {
        const char* path;
        ScriptLanguage current, expected;
    } cases[] = {
        {"/home/u/scripts/count.py", js, py},
        {"/home/u/scripts/count.js", py, js},
        {"/home/u/scripts/count.tar.py", js, js},  // two dots: ".tar.py" is neither
        {"/home/u/my.scripts/count.py", js, js},   // a dotted folder decides first
        {"/home/u/scripts/count.PY", js, js},      // case-sensitive
        {"/home/u/scripts/count", py, py},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptLanguageFromPath(c.path, c.current), c.expected) << c.path;
}

TEST(ScriptingPane, EnablingFollowsTextAndRuntime)
{
    CZqScriptingPane pane;
    bool python = false;
    // The callback is asked on each update, so changing the captured flag takes effect only at the
    // next UpdateCommandStates, while SetText updates the states by itself.
    pane.SetPythonAvailable([&] { return python; });
    pane.UpdateCommandStates();
    EXPECT_FALSE(pane.RunJavaScriptAction()->isEnabled());
    EXPECT_FALSE(pane.SaveAction()->isEnabled());
    pane.SetText("print(1)");
    EXPECT_TRUE(pane.RunJavaScriptAction()->isEnabled());
    EXPECT_TRUE(pane.SaveAction()->isEnabled());
    EXPECT_FALSE(pane.RunPythonAction()->isEnabled());  // no runtime
    python = true;
    pane.UpdateCommandStates();
    EXPECT_TRUE(pane.RunPythonAction()->isEnabled());
}

// Forty files are written but only kMaxMyScripts are listed; the sixth entry loads "print(5)", so
// entries follow the zero-padded names in order.
TEST(ScriptingPane, MyScriptsListsAtMost33FilesAndLoadsThem)
{
    TempDir dir;
    for (int i = 0; i < 40; ++i)
        dir.write(QStringLiteral("s%1.py").arg(i, 2, 10, QLatin1Char('0')), "print(" + QByteArray::number(i) + ")\n");
    CZqScriptingPane pane;
    // With no scripts folder set, the button is disabled.
    EXPECT_FALSE(pane.MyScriptsButton()->isEnabled());
    pane.SetScriptsFolder(dir.path());
    ASSERT_EQ(pane.MyScripts().size(), CZqScriptingPane::kMaxMyScripts);
    EXPECT_TRUE(pane.MyScriptsButton()->isEnabled());
    pane.MyScriptsButton()->menu()->actions().at(5)->trigger();
    EXPECT_EQ(pane.Text(), QByteArray("print(5)\n"));
    // Loading a .py file switches the pane to Python.
    EXPECT_EQ(pane.Language(), ScriptLanguage::Python);
}

// Scripts whose names are not UTF-8, beside a lookalike spelled with U+FFFD: listed escaped,
// and each entry, save and load reaches the very file.
TEST(ScriptingPane, NamesThatAreNotUtf8AreListedSavedAndLoadedAsThemselves)
{
    TempDir dir;
    // The folder is kept as raw bytes, so paths under it can be built by appending bytes that are
    // not UTF-8.
    const QByteArray folder = QFile::encodeName(dir.path());
    dir.writeByName("s\xff.py", "print('real')\n");
    dir.writeByName("s\xef\xbf\xbd.py", "print('decoy')\n");
    CZqScriptingPane pane;
    pane.SetScriptsFolder(dir.path());
    QAction* real = nullptr;
    QStringList shown;
    for (QAction* action : pane.MyScriptsButton()->menu()->actions()) {
        shown << action->text();
        // The real file is picked by its escaped display text, not by its position in the menu.
        if (action->text() == QStringLiteral("s\\xff.py"))
            real = action;
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("s\\xff.py"), QString::fromUtf8("s\xef\xbf\xbd.py")}));
    ASSERT_TRUE(real);
    real->trigger();
    EXPECT_EQ(pane.Text(), QByteArray("print('real')\n"));

    pane.SetText("print(1)\n");
    const QByteArray saved = folder + "/n\xfe.py";
    // SaveScript gets a QString made from raw bytes and must write the file under those same
    // bytes.
    ASSERT_TRUE(pane.SaveScript(PathFromBytes(saved)));
    struct stat st {};
    EXPECT_EQ(::stat(saved.constData(), &st), 0) << "written under its own bytes";
    // No file may appear under the lookalike name that has U+FFFD in place of the byte.
    EXPECT_NE(::stat((folder + "/n\xef\xbf\xbd.py").constData(), &st), 0);
    pane.SetText("other");
    ASSERT_TRUE(pane.LoadScript(PathFromBytes(saved)));
    EXPECT_EQ(pane.Text(), QByteArray("print(1)\n"));
}

// Save and load keep the text byte for byte, CRLF included, and a .js path sets JavaScript.
TEST(ScriptingPane, SaveAndLoadRoundTrip)
{
    TempDir dir;
    CZqScriptingPane pane;
    pane.SetText("var x = 1;\r\nprint(x);\n");
    const QString path = dir.path() + "/saved.js";
    ASSERT_TRUE(pane.SaveScript(path));
    pane.SetText("other");
    ASSERT_TRUE(pane.LoadScript(path));
    EXPECT_EQ(pane.Text(), QByteArray("var x = 1;\r\nprint(x);\n"));
    EXPECT_EQ(pane.Language(), ScriptLanguage::JavaScript);
    {
        // ModalAnswer takes the message box that the failed load raises; its text must name the
        // missing file, and the editor keeps the text loaded before.
        ModalAnswer answer;
        EXPECT_FALSE(pane.LoadScript(dir.path() + "/missing.js"));
        EXPECT_TRUE(answer.text().contains("missing.js")) << answer.text().toStdString();
    }
    EXPECT_EQ(pane.Text(), QByteArray("var x = 1;\r\nprint(x);\n"));
}

TEST(ScriptingPaneInFrame, PythonButtonPrintsTheLength)
{
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    if (!frame.Scripts()->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    TempDir dir;
    ASSERT_TRUE(frame.OpenDocument(dir.write("seven.bin", "1234567")));
    auto* pane = dynamic_cast<CZqScriptingPane*>(frame.ViewPane(PaneScripting));
    ASSERT_TRUE(pane);
    pane->SetText("print(getLength())");
    ASSERT_TRUE(pane->RunPythonAction()->isEnabled());
    pane->RunPythonAction()->trigger();  // returns once the script has ended
    // The trigger already waits for the end; this only confirms the runner is idle before the
    // output is read.
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(!frame.Scripts()->Busy()); }, 30000));
    // The script prints the document's length, 7 for "1234567", followed by CRLF.
    EXPECT_NE(frame.GetOutputText().indexOf("7\r\n"), -1) << frame.GetOutputText().constData();
}

namespace {
// Serves events until the condition holds (or a generous limit passes); the caller checks
// the answer, so a condition that never holds fails the test.
bool WaitFor(const std::function<bool()>& condition, int limitMs = 30000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        // After the limit the condition is asked once more, so one that became true during the
        // last wait still counts.
        if (waited.elapsed() > limitMs)
            return condition();
        // qWait serves events meanwhile, so queued signals from the runner can arrive.
        QTest::qWait(5);
    }
    return true;
}
}  // namespace

TEST(ScriptingPaneInFrame, TypedTextIsUtf8FromTheEditorThroughTheBridgesToTheOutput)
{
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    if (!frame.Scripts()->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    auto* pane = dynamic_cast<CZqScriptingPane*>(frame.ViewPane(PaneScripting));
    auto* output = frame.findChild<CZqOutputPane*>();
    ASSERT_TRUE(pane && output);
    // "caf\xc3\xa9" is U+00E9 in UTF-8 (two bytes, RFC 3629).
    const QByteArray cafe("caf\xc3\xa9");
    // The same keystrokes are typed for each runner, Python first and then JavaScript, each time
    // with empty output and an empty editor, so the exact comparisons see only that run.
    for (QAction* run : {pane->RunPythonAction(), pane->RunJavaScriptAction()}) {
        frame.SetOutputText(QString());
        pane->SetText(QByteArray());
        pane->Editor()->setFocus();
        // Typed as a keyboard gives it: the letter arrives as the key event's text.
        QTest::keyClicks(pane->Editor(), "print(\"caf");
        // The letter arrives as a key event carrying U+00E9 as its text, which the editor must
        // store as its two UTF-8 bytes.
        QTest::sendKeyEvent(QTest::Click, pane->Editor(), Qt::Key_Eacute, QString(QChar(0xE9)), Qt::NoModifier);
        QTest::keyClicks(pane->Editor(), "\")");
        EXPECT_EQ(pane->Text(), QByteArray("print(\"") + cafe + "\")");
        ASSERT_TRUE(run->isEnabled());
        run->trigger();
        ASSERT_TRUE(WaitFor([&] { return !frame.Scripts()->Busy(); }));
        // The output is compared as bytes: the UTF-8 word followed by CRLF.
        EXPECT_EQ(frame.GetOutputText(), cafe + "\r\n") << run->text().toStdString();
        // Shown as the letter, not as two Latin-1 characters.
        EXPECT_TRUE(output->TextControl()->text().contains(QString::fromUtf8("caf\u00e9")))
            << output->TextControl()->text().toStdString();
    }
    // What the script reads back is the text it wrote (each run starts with an empty log).
    pane->SetText("print('caf\xc3\xa9')\nfrom app import App\nprint(ascii(App().getOutputLog()))");
    pane->RunPythonAction()->trigger();
    ASSERT_TRUE(WaitFor([&] { return !frame.Scripts()->Busy(); }));
    // ascii() escapes the letter as \xe9, so the log reads back as one character plus the CRLF,
    // not as two characters.
    EXPECT_NE(frame.GetOutputText().indexOf("'caf\\xe9\\r\\n'"), -1) << frame.GetOutputText().constData();
}

TEST(ScriptingPaneInFrame, FindInThePaneOpensItsOwnSearchBarAndButtonsHaveIcons)
{
    ShownFrame shown;
    CMainFrame& frame = shown.frame;
    auto* pane = dynamic_cast<CZqScriptingPane*>(frame.ViewPane(PaneScripting));
    ASSERT_TRUE(pane);
    // Every enclosing dock is shown and raised, since the pane is visible only when its dock is.
    for (QWidget* w = pane; w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            dock->show();
            dock->raise();
        }
    ASSERT_TRUE(WaitFor([&] { return pane->isVisible(); }));
    pane->SetText("print('needle')\n");
    pane->Editor()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return pane->Editor()->hasFocus(); }));
    // As the idle update does while the user types.
    frame.UpdateCommandStates();
    QTest::keyClick(pane->Editor(), Qt::Key_F, Qt::ControlModifier);
    // The pane's bar, not the document's Find dialog.
    auto* view = qobject_cast<CZqScintillaView*>(pane->Editor()->parentWidget());
    ASSERT_TRUE(view);
    ASSERT_TRUE(WaitFor([&] { return view->SearchBar()->isVisible(); }));
    EXPECT_TRUE(!frame.FindDialog() || !frame.FindDialog()->isVisible());
    QTest::keyClicks(view->SearchBar()->Edit(), "needle");
    QTest::mouseClick(view->SearchBar()->DownButton(), Qt::LeftButton);
    // In "print('needle')" the word starts after seven characters, so the match covers offsets 7
    // to 13.
    EXPECT_EQ(pane->Editor()->SelectionStartOffset(), 7);
    EXPECT_EQ(pane->Editor()->SelectionEndOffset(), 13);

    for (QAction* action : {pane->RunJavaScriptAction(), pane->RunPythonAction(), pane->SaveAction()})
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    EXPECT_FALSE(pane->MyScriptsButton()->icon().isNull());
}

// A file job switches the pane's language to Python. Then a looping script marked as a session
// script must turn the Python button into a stop button, and pressing that button must end the run
// with ScriptOutcome::Stopped and restore the label.
TEST(ScriptingPaneInFrame, TheLanguageFollowsTheJobAndASessionScriptStopsFromItsButton)
{
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    if (!frame.Scripts()->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    auto* pane = dynamic_cast<CZqScriptingPane*>(frame.ViewPane(PaneScripting));
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->Language(), ScriptLanguage::JavaScript);
    // A file job (as plugins and -run-script start) switches the pane to Python.
    TempDir dir;
    frame.Scripts()->RunPythonFile(dir.write("p.py", "print('file job')\n"));
    ASSERT_TRUE(WaitFor([&] { return !frame.Scripts()->Busy(); }));
    EXPECT_EQ(pane->Language(), ScriptLanguage::Python);

    // A session script runs without the overlay; the Python button stops it.
    int ended = -1;
    // ended starts at -1 and takes the outcome from the ScriptEnded signal; the wait below
    // compares it with Stopped.
    QObject::connect(frame.Scripts(), &CZqScriptRunner::ScriptEnded, [&](int outcome) { ended = outcome; });
    frame.Scripts()->Run({ScriptKind::PythonText, "## SESSION SCRIPT\nprint('looping')\nwhile True:\n    pass\n", 0});
    // Waiting for "looping" proves the script has reached its loop before the button is checked.
    ASSERT_TRUE(WaitFor([&] { return frame.GetOutputText().contains("looping"); }));
    EXPECT_TRUE(pane->ShowsStop());
    ASSERT_TRUE(pane->RunPythonAction()->isEnabled());
    EXPECT_EQ(pane->RunPythonAction()->text(), QStringLiteral("Stop script"));
    pane->RunPythonAction()->trigger();
    ASSERT_TRUE(WaitFor([&] { return ended == int(ScriptOutcome::Stopped); })) << ended;
    EXPECT_FALSE(pane->ShowsStop());
    EXPECT_EQ(pane->RunPythonAction()->text(), QStringLiteral("Python"));
    EXPECT_NE(frame.GetOutputText().indexOf("Script stopped."), -1) << frame.GetOutputText().constData();
}

// exit() called from a script must close the frame without asking anything, so ModalAnswer's count
// must stay 0; "after exit" in the output shows that the script carried on past the call.
TEST(ScriptingPaneInFrame, AppExitClosesWithoutAskingAboutItself)
{
    CMainFrame frame;
    frame.show();
    if (!frame.Scripts()->PythonAvailable())
        SKIP_OR_FAIL_ON_CI("no Python runtime");
    ModalAnswer answer(QMessageBox::No);  // a question would keep the window open
    frame.Scripts()->Run({ScriptKind::PythonText, "from app import App\nApp().exit()\nprint('after exit')\n", 0});
    ASSERT_TRUE(WaitFor([&] { return !frame.isVisible(); }));
    EXPECT_EQ(answer.count(), 0) << answer.text().toStdString();
    EXPECT_NE(frame.GetOutputText().indexOf("after exit"), -1);
}
