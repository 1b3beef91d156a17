// The script editor pane, alone and in the frame.
#include "app/CMainFrame.h"
#include "app/CZqScriptRunner.h"
#include "panes/CZqScriptingPane.h"
#include "panes/PaneIds.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/RequireOnCi.h"
#include "tests/support/TempDir.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orbvane;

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

TEST(ScriptingPane, MyScriptsListsAtMost33FilesAndLoadsThem)
{
    TempDir dir;
    for (int i = 0; i < 40; ++i)
        dir.write(QStringLiteral("s%1.py").arg(i, 2, 10, QLatin1Char('0')), "print(" + QByteArray::number(i) + ")\n");
    CZqScriptingPane pane;
    EXPECT_FALSE(pane.MyScriptsButton()->isEnabled());
    pane.SetScriptsFolder(dir.path());
    ASSERT_EQ(pane.MyScripts().size(), CZqScriptingPane::kMaxMyScripts);
    EXPECT_TRUE(pane.MyScriptsButton()->isEnabled());
    pane.MyScriptsButton()->menu()->actions().at(5)->trigger();
    EXPECT_EQ(pane.Text(), QByteArray("print(5)\n"));
    EXPECT_EQ(pane.Language(), ScriptLanguage::Python);
}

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
    QTRY_VERIFY_WITH_TIMEOUT(!frame.Scripts()->Busy(), 10000);
    EXPECT_NE(frame.GetOutputText().indexOf("7\r\n"), -1) << frame.GetOutputText().constData();
}
