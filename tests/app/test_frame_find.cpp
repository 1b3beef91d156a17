// Searching through the frame: Ctrl+F, F3 and Ctrl+G on the active document, and find in
// folders with its worker, status texts, output pane results, opened files and cancel.
#include "analysis/YaraRules.h"
#include "app/CMainFrame.h"
#include "commands/CommandId.h"
#include "dialogs/CZqFindDialog.h"
#include "dialogs/CZqFindDirDialog.h"
#include "dialogs/CZqGotoDialog.h"
#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "docview/CZqView.h"
#include "panes/CZqOutputPane.h"
#include "textview/CZqTextControl.h"
#include "settings/Settings.h"
#include "tests/support/RequireOnCi.h"
#include "tests/support/ShownFrame.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace orbvane;

namespace {

using Range = std::pair<int64_t, int64_t>;

struct Frame : ShownFrame {
    CZqFindDirDialog* StartFolderSearch(const QString& folder, const QString& text, bool open)
    {
        Run(CommandId::FindInFolders);
        CZqFindDirDialog* d = frame.FindDirDialog();
        EXPECT_TRUE(d && d->isVisible());
        d->FolderEdit()->setText(folder);
        d->SearchEdit()->setText(text);
        d->OpenMatchingBox()->setChecked(open);
        EXPECT_TRUE(d->FindButton()->isEnabled());
        d->FindButton()->click();
        return d;
    }
};

QStringList ResultLines(const CMainFrame& frame)
{
    return QString::fromLocal8Bit(frame.GetOutputText()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

TEST(FrameFind, CtrlFTakesTheSelectionAndF3Repeats)
{
    TempDir dir;
    Frame f;
    ASSERT_TRUE(f.frame.OpenDocument(dir.write("a.bin", "MZ..MZ..MZ.")));
    CZqView* view = f.frame.ActiveView();
    for (ViewMode mode : {ViewMode::Hex, ViewMode::Text}) {
        view->SetViewMode(mode);
        view->SelectRange(0, 2);
        f.Run(CommandId::Find);
        CZqFindDialog* dialog = f.frame.FindDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->SearchBox()->currentText(), "MZ");
        EXPECT_EQ(dialog->TargetView(), view);
        f.Run(CommandId::FindNext);
        EXPECT_EQ(view->GetSelectionRange(), Range(4, 6));
        QTest::keyClick(view->VisibleControl(), Qt::Key_F3);  // the key, wherever the focus is in the view
        EXPECT_EQ(view->GetSelectionRange(), Range(8, 10));
        f.Run(CommandId::FindNext);
        EXPECT_EQ(dialog->MessageLabel()->text(), CZqFindDialog::NoMoreText);
        dialog->hide();
        QTest::keyClick(view->VisibleControl(), Qt::Key_F, Qt::ControlModifier);  // the key reaches the frame
        EXPECT_TRUE(dialog->isVisible());
        dialog->hide();
    }
    f.frame.Action(CommandId::Close)->trigger();
    EXPECT_FALSE(f.frame.FindDialog()->isVisible());
    EXPECT_EQ(f.frame.FindDialog()->TargetView(), nullptr);
}

TEST(FrameFind, CtrlGRunsTheModalGoToDialog)
{
    TempDir dir;
    Frame f;
    ASSERT_TRUE(f.frame.OpenDocument(dir.write("g.bin", QByteArray(100, '\0'))));
    CZqView* view = f.frame.ActiveView();
    view->SetViewMode(ViewMode::Hex);
    GetSettings().GoToFormat[0] = 0;  // Absolute
    GetSettings().GoToFormat[1] = 1;  // Relative, from the Begin
    GetSettings().GoToOffset[1] = 0;
    auto answer = [] {
        auto* dialog = qobject_cast<CZqGotoDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->NumberEdit()->setText("0x0A");
        dialog->GoButton()->click();
    };
    QTimer::singleShot(50, answer);
    f.Run(CommandId::GoTo);
    EXPECT_EQ(view->GetSelectionRange(), Range(10, 11));

    view->SetViewMode(ViewMode::Text);
    QTimer::singleShot(50, answer);
    QApplication::setActiveWindow(&f.frame);  // the offscreen platform gives no window back the activation
    QTest::keyClick(view->VisibleControl(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(view->GetSelectionRange(), Range(10, 10)) << "position ten in the text view";
}

TEST(FrameFindInFolders, ListsEveryMatchAndOpensTheFirstFifty)
{
    TempDir dir;
    QDir(dir.path()).mkpath("sub/deeper");
    for (int i = 0; i < 60; ++i)
        dir.write(QStringLiteral("%1/m%2.bin").arg(i % 2 ? "sub" : "sub/deeper").arg(i, 2, 10, QLatin1Char('0')),
                  QByteArray("..MZ\x90..", 7));
    for (int i = 0; i < 5; ++i)
        dir.write(QStringLiteral("other%1.txt").arg(i), "nothing here");
    Frame f;
    GetSettings().FolderCase = 0;
    GetSettings().FolderWord = 0;
    Frame* frame = &f;
    QStringList shownWhileRunning;
    CZqFindDirDialog* d = f.StartFolderSearch(dir.path(), "mz", true);
    QSignalSpy ended(d, &CZqFindDirDialog::SearchEnded);
    QObject::connect(d, &CZqFindDirDialog::ResultsGrew, [&] { shownWhileRunning = ResultLines(frame->frame); });
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(f.frame.StatusMessage(), "Searching files, please wait ...");
    ASSERT_TRUE(ended.wait(20000));
    QStringList lines = ResultLines(f.frame);
    ASSERT_FALSE(lines.isEmpty());
    // The list grows in the pane while the search runs; the last growth shows it all.
    EXPECT_EQ(shownWhileRunning, lines);
    EXPECT_EQ(lines.takeFirst(), "Results:");
    ASSERT_EQ(lines.size(), 120);
    QStringList paths;
    for (int i = 0; i < lines.size(); i += 2) {
        paths << lines[i];
        EXPECT_EQ(lines[i + 1], "    offset 2 (2h), 2 bytes, line 1") << lines[i].toStdString();
    }
    EXPECT_EQ(f.frame.Views().size(), 50);
    EXPECT_EQ(f.frame.OpenPaths(), paths.mid(0, 50)) << "the first fifty found, in order";
    // Each opened at its match.
    for (CZqView* view : f.frame.Views())
        EXPECT_EQ(view->GetSelectionRange(), Range(2, 4)) << view->Document()->GetPathName().toStdString();
    EXPECT_EQ(f.frame.StatusMessage(), "Press F1 for help");
    EXPECT_EQ(GetSettings().FindFolderPath, dir.path());

    // The hexadecimal form of the same bytes, and a folder without matches.
    d->OpenMatchingBox()->setChecked(false);
    d->SearchEdit()->setText("0x4D5A90");
    ASSERT_TRUE(d->StartSearch());
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(ResultLines(f.frame).size(), 121);
    d->SearchEdit()->setText("zebra");
    ASSERT_TRUE(d->StartSearch());
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(f.frame.GetOutputText(), "Results:\nnothing found");
    EXPECT_EQ(f.frame.Views().size(), 50);
}

TEST(FrameFindInFolders, TextsThatOnlyLookHexadecimalAreSearchedAsText)
{
    TempDir dir;
    const QString hit = dir.write("asm.txt", "push ebp");
    dir.write("other.txt", "pop ebp");
    Frame f;
    CZqFindDirDialog* d = f.StartFolderSearch(dir.path(), "push", false);
    QSignalSpy ended(d, &CZqFindDirDialog::SearchEnded);
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(f.frame.GetOutputText(), "Results:\n" + hit.toLocal8Bit() + "\n    offset 0 (0h), 4 bytes, line 1\n");
    EXPECT_TRUE(d->StatusLabel()->text().contains("searching for it as text")) << d->StatusLabel()->text().toStdString();
    d->SearchEdit()->setText("0x70");  // a valid pattern keeps its meaning: the byte 'p'
    ASSERT_TRUE(d->StartSearch());
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(ResultLines(f.frame).size(), 8);  // two files, with two and three 'p's
    EXPECT_TRUE(d->StatusLabel()->text().isEmpty());

    // "Find" needs both texts; the check boxes are stored as they change.
    d->ShowDialog();
    d->SearchEdit()->clear();
    EXPECT_FALSE(d->FindButton()->isEnabled());
    d->SearchEdit()->setText("x");
    d->FolderEdit()->clear();
    EXPECT_FALSE(d->FindButton()->isEnabled());
    for (bool on : {true, false}) {
        d->MatchCaseBox()->setChecked(on);
        d->MatchWordBox()->setChecked(on);
        EXPECT_EQ(GetSettings().FolderCase, on ? 1 : 0);
        EXPECT_EQ(GetSettings().FolderWord, on ? 1 : 0);
    }

    // A folder that is not there, or a file, is refused where the user typed it.
    for (const QString& folder : {dir.file("missing"), hit}) {
        d->ShowDialog();
        d->FolderEdit()->setText(folder);
        EXPECT_FALSE(d->StartSearch());
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->StatusLabel()->text().contains("is not a folder")) << d->StatusLabel()->text().toStdString();
    }
    EXPECT_EQ(ResultLines(f.frame).size(), 8) << "the last results stay";
}

// A match line of the results, double-clicked, opens its file with the match selected.
TEST(FrameFindInFolders, AMatchInTheResultsOpensItsFileAtTheMatch)
{
    TempDir dir;
    const QString notes = dir.write("notes.txt", "line one\nMZ here\n\nand MZ again MZ\n");
    Frame f;
    CZqFindDirDialog* d = f.StartFolderSearch(dir.path(), "MZ", false);
    QSignalSpy ended(d, &CZqFindDirDialog::SearchEnded);
    ASSERT_TRUE(ended.wait(20000));
    const QStringList lines = ResultLines(f.frame);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[3], "    offset 22 (16h), 2 bytes, line 4");
    EXPECT_TRUE(f.frame.Views().isEmpty());
    emit f.frame.OutputPane()->TextControl()->SCN_DOUBLECLICK(0, 3, 0);
    QTest::qWait(50);
    CZqView* view = f.frame.ActiveView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Document()->GetPathName(), QFileInfo(notes).absoluteFilePath());
    EXPECT_EQ(view->GetSelectionRange(), Range(22, 24));
}

// Names that are not UTF-8, beside a decoy that spells their bytes as U+FFFD: the results show
// the names escaped, and what opens (from the results or as matching files) is each file by its
// own bytes; the match offsets differ so a mix-up shows. YARA rules at such a name compile from
// that file, not from the decoy beside it (which does not compile).
TEST(FrameFindInFolders, NamesThatAreNotUtf8OpenAsThemselvesNotAsTheirLookalikes)
{
    TempDir dir;
    const QByteArray folder = PathToBytes(dir.path());
    const auto write = [&](const QByteArray& name, const QByteArray& bytes) {
        const QByteArray path = folder + "/" + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << name.toStdString();
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
        return PathFromBytes(path);
    };
    const QString decoy = write("a\xef\xbf\xbd.bin", "MZ......");
    const QString real = write("a\xff.bin", "....MZ..");
    const QString odd = write("we\nird\xff\xfe.exe", "..MZ");
    Frame f;
    CZqFindDirDialog* d = f.StartFolderSearch(dir.path(), "MZ", true);
    QSignalSpy ended(d, &CZqFindDirDialog::SearchEnded);
    ASSERT_TRUE(ended.wait(20000));
    const QString shownFolder = dir.path() + "/";
    EXPECT_EQ(QString::fromUtf8(f.frame.GetOutputText()),
              "Results:\n" + shownFolder + "a\uFFFD.bin\n    offset 0 (0h), 2 bytes, line 1\n" +
              shownFolder + "a\\xff.bin\n    offset 4 (4h), 2 bytes, line 1\n" +
              shownFolder + "we\\nird\\xff\\xfe.exe\n    offset 2 (2h), 2 bytes, line 1\n");
    // Opened as matching files, in the order found, each at its match.
    EXPECT_EQ(f.frame.OpenPaths(), (QStringList{decoy, real, odd}));
    ASSERT_EQ(f.frame.Views().size(), 3);
    EXPECT_EQ(f.frame.Views()[1]->GetSelectionRange(), Range(4, 6));
    EXPECT_EQ(f.frame.Views()[2]->GetSelectionRange(), Range(2, 4));

    // From the results: closed first, so that the double click is what opens them.
    for (int i = 0; i < 3; ++i)
        f.Run(CommandId::Close);
    ASSERT_TRUE(f.frame.Views().isEmpty());
    const struct {
        int line;
        QString path;
        Range selected;
    } cases[] = {{4, real, {4, 6}}, {5, odd, {2, 4}}, {1, decoy, {0, 2}}};
    for (const auto& c : cases) {
        emit f.frame.OutputPane()->TextControl()->SCN_DOUBLECLICK(0, c.line, 0);
        CZqView* view = f.frame.ActiveView();
        ASSERT_TRUE(view) << c.line;
        EXPECT_EQ(view->Document()->GetPathName(), c.path) << c.line;
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->GetSelectionRange() == c.selected; }, 5000)) << c.line;
    }

    if (!YaraAvailable())
        return;  // the YARA half is covered on CI by YaraRulesFindFilesAndOpenAtTheMatch's requirement
    const QString rules = write("r\xff.yar", "rule Odd { strings: $mz = \"MZ\" condition: $mz at 2 }\n");
    write("r\xef\xbf\xbd.yar", "this is not a rule\n");
    d->ShowDialog();
    d->SearchEdit()->clear();
    d->KindBox()->setCurrentIndex(CZqFindDirDialog::YaraRuleFiles);
    // Qt's dialog answers with U+FFFD for the byte: one file shows that way, or several.
    const QString lossy = dir.path() + "/r\uFFFD.yar";
    d->SetRulePicker([&](QWidget*, const QString&) { return QStringList{lossy}; });
    d->RulesBrowseButton()->click();
    EXPECT_TRUE(d->SearchEdit()->text().isEmpty());
    EXPECT_TRUE(d->StatusLabel()->text().contains("stands for 2 files")) << d->StatusLabel()->text().toStdString();
    const QString alone = write("q\xfe.yar", "");
    d->SetRulePicker([&](QWidget*, const QString&) { return QStringList{dir.path() + "/q\uFFFD.yar"}; });
    d->RulesBrowseButton()->click();
    EXPECT_EQ(d->SearchEdit()->text(), alone);
    d->SetRulePicker([&](QWidget*, const QString&) { return QStringList{rules}; });
    d->RulesBrowseButton()->click();
    d->OpenMatchingBox()->setChecked(false);
    ASSERT_TRUE(d->StartSearch()) << d->StatusLabel()->text().toStdString();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(ResultLines(f.frame), (QStringList{"Results:", shownFolder + "we\\nird\\xff\\xfe.exe",
                                                 "    offset 2 (2h), 2 bytes, rule Odd, string $mz"}));
}

TEST(FrameFindInFolders, CancelStopsALargeSearchAndASecondSearchIsRefusedMeanwhile)
{
    // Sparse files: a few gigabytes to read that take no room on the disk.
    TempDir dir;
    for (int i = 0; i < 4; ++i) {
        QFile file(dir.file(QStringLiteral("big%1.bin").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    }
    Frame f;
    CZqFindDirDialog* d = f.StartFolderSearch(dir.path(), "needle", true);
    QSignalSpy ended(d, &CZqFindDirDialog::SearchEnded);
    EXPECT_TRUE(d->Searching());
    EXPECT_TRUE(d->ProgressDisplay()->isVisibleTo(f.frame.statusBar()));

    f.Run(CommandId::FindInFolders);
    EXPECT_FALSE(d->StartSearch());
    EXPECT_TRUE(d->StatusLabel()->text().contains("still running"));
    d->hide();

    d->CancelSearchButton()->click();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_FALSE(d->Searching());
    EXPECT_TRUE(QString::fromLocal8Bit(f.frame.GetOutputText()).contains("Search cancelled"));
    EXPECT_FALSE(d->ProgressDisplay()->isVisibleTo(f.frame.statusBar()));
    EXPECT_EQ(f.frame.StatusMessage(), "Press F1 for help");
    EXPECT_TRUE(f.frame.Views().isEmpty());
}

// YARA rules as the pattern: the kind box, rule files picked with "...", results with each
// match's rule, string and offsets, a double-click that opens at the match with its bytes
// selected, files opened at their first match, and compile errors that keep the dialog open.
TEST(FrameFindInFolders, YaraRulesFindFilesAndOpenAtTheMatch)
{
    if (!YaraAvailable())
        SKIP_OR_FAIL_ON_CI("built without libyara (libyara-dev)");
    TempDir dir;
    QDir(dir.path()).mkpath("samples/sub");
    QDir(dir.path()).mkpath("rules");
    // "Loader" at 6 and at 20 of a.bin (by hand: "......" is 6 bytes, "Loader" + 8 dots 14).
    const QString a = dir.write("samples/a.bin", "......Loader........Loader");
    const QString b = dir.write("samples/sub/b.bin", QByteArray("MZ\x90\x00rest", 8));
    dir.write("samples/c.txt", "nothing to see here");
    const QString rules = dir.write("rules/find.yar",
                                    "rule Loader : family { strings: $l = \"Loader\" condition: $l }\n"
                                    "rule Mz { strings: $mz = { 4D 5A 90 00 } condition: $mz at 0 }\n");
    Frame f;
    f.Run(CommandId::FindInFolders);
    CZqFindDirDialog* d = f.frame.FindDirDialog();
    ASSERT_TRUE(d);
    d->FolderEdit()->setText(dir.file("samples"));
    d->SearchEdit()->setText("a byte pattern");
    d->KindBox()->setCurrentIndex(CZqFindDirDialog::YaraRuleFiles);
    EXPECT_TRUE(d->SearchEdit()->text().isEmpty()) << "each kind keeps its own text";
    EXPECT_TRUE(d->RulesBrowseButton()->isVisible());
    EXPECT_FALSE(d->MatchCaseBox()->isEnabled());
    d->SetRulePicker([&](QWidget*, const QString&) { return QStringList{rules}; });
    d->RulesBrowseButton()->click();
    EXPECT_EQ(d->SearchEdit()->text(), rules);
    EXPECT_EQ(GetSettings().YaraRulesPath, dir.file("rules"));
    d->OpenMatchingBox()->setChecked(true);
    QSignalSpy ended(d, &CZqFindDirDialog::SearchEnded);
    ASSERT_TRUE(d->FindButton()->isEnabled());
    d->FindButton()->click();
    ASSERT_TRUE(d->Searching()) << d->StatusLabel()->text().toStdString();
    ASSERT_TRUE(ended.wait(20000));
    const QStringList lines = ResultLines(f.frame);
    EXPECT_EQ(lines, (QStringList{"Results:", a, "    offset 6 (6h), 6 bytes, rule Loader [family], string $l",
                                  "    offset 20 (14h), 6 bytes, rule Loader [family], string $l", b,
                                  "    offset 0 (0h), 4 bytes, rule Mz, string $mz"}));
    EXPECT_EQ(GetSettings().FolderYara, 1);
    EXPECT_EQ(GetSettings().FolderYaraRules, QStringList{rules});
    // Both files opened, each at its first match with the match's bytes selected.
    ASSERT_EQ(f.frame.Views().size(), 2);
    EXPECT_EQ(f.frame.Views()[0]->GetSelectionRange(), Range(6, 12));
    EXPECT_EQ(f.frame.Views()[1]->GetSelectionRange(), Range(0, 4));

    // The second match line, double-clicked, selects its own bytes.
    emit f.frame.OutputPane()->TextControl()->SCN_DOUBLECLICK(0, 3, 0);
    QTest::qWait(50);
    ASSERT_TRUE(f.frame.ActiveView());
    EXPECT_EQ(f.frame.ActiveView()->Document()->GetPathName(), QFileInfo(a).absoluteFilePath());
    EXPECT_EQ(f.frame.ActiveView()->GetSelectionRange(), Range(20, 26));

    // Rules with an error on line 2: [path:line] in the Output pane, nothing searched, the
    // dialog still open with a word on where the errors are.
    const QString bad = dir.write("rules/bad.yar", "rule Fine { condition: true }\nrule Bad { condition: $nope }\n");
    d->ShowDialog();
    d->SearchEdit()->setText(rules + "; " + bad);
    EXPECT_FALSE(d->StartSearch());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->StatusLabel()->text().contains("Output pane")) << d->StatusLabel()->text().toStdString();
    const QStringList errors = ResultLines(f.frame);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors[0].startsWith("[" + bad + ":2] ")) << errors[0].toStdString();
    EXPECT_EQ(errors.last(), "The YARA rules did not compile; nothing was searched.");

    // Back to text: the pattern typed before is there again, case and word boxes usable.
    d->KindBox()->setCurrentIndex(CZqFindDirDialog::BytePattern);
    EXPECT_EQ(d->SearchEdit()->text(), "a byte pattern");
    EXPECT_TRUE(d->MatchCaseBox()->isEnabled());
    EXPECT_FALSE(d->RulesBrowseButton()->isVisible());
    EXPECT_EQ(GetSettings().FolderYara, 0);
}
