// The frame as the hub: dock layout, status texts, pane refreshes, tabs, the ribbon's
// command rules, closing.
#include "app/CMainFrame.h"
#include "hexview/CZqByteControl.h"
#include "app/CZqRibbonBar.h"
#include "app/CZqTabClientWnd.h"
#include "app/TabCommands.h"
#include "commands/CommandId.h"
#include "commands/RibbonLayout.h"
#include "dialogs/CZqHelpWindow.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "panes/CZqEmptyPane.h"
#include "panes/CZqOutputPane.h"
#include "panes/PaneIds.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempDir.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

using namespace orbvane;

namespace {

// A fixed size keeps dock positions repeatable. A failed ASSERT here returns from the helper only.
void ShowActive(QWidget& w)
{
    w.resize(1200, 800);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Refreshes the status panes first so the label reflects the current caret, then reads the
// position label. The label must exist, since findChild's result is used unchecked.
QString Pane61446(CMainFrame& frame)
{
    frame.UpdateStatusPanes();
    return frame.statusBar()->findChild<QLabel*>("statusPosition")->text();
}

// Opens a new untitled document, switches it to text and inserts the bytes through the store at
// offset 0. The text control gets the focus because the position pane shows text positions only
// while it has it.
void PutText(CMainFrame& frame, const QByteArray& bytes)
{
    frame.NewDocument();
    CZqView* view = frame.ActiveView();
    view->SetViewMode(ViewMode::Text);
    view->Document()->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    view->TextControl()->setFocus();
}

// Each returned QSettings writes its changes when destroyed, so a scoped store is on disk before
// the next step reads the file.
std::unique_ptr<QSettings> Store()
{
    return OpenUserSettingsFile();
}

}  // namespace

TEST(FrameLayout, DefaultDocksAreTabbedAndSelectedAsDesigned)
{
    CMainFrame frame;
    ShowActive(frame);
    // tabifiedDockWidgets lists the other docks sharing the pane's tab group, without the pane
    // itself.
    auto tabbedWith = [&](int id) {
        std::set<QString> titles;
        for (QDockWidget* d : frame.tabifiedDockWidgets(frame.Pane(id)))
            titles.insert(d->windowTitle());
        return titles;
    };
    EXPECT_EQ(tabbedWith(PaneOutput), std::set<QString>({"Scripting", "Disassembly"}));
    EXPECT_EQ(tabbedWith(PaneNavigation), std::set<QString>({"Structures", "Decode"}));
    EXPECT_EQ(tabbedWith(PaneValues), std::set<QString>({"Bookmarks", "Calculator"}));
    EXPECT_EQ(frame.dockWidgetArea(frame.Pane(PaneOutput)), Qt::BottomDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(frame.Pane(PaneNavigation)), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(frame.Pane(PaneValues)), Qt::LeftDockWidgetArea);
    // Both are on the left; Navigation sits above Values.
    EXPECT_LT(frame.Pane(PaneNavigation)->y(), frame.Pane(PaneValues)->y());

    // The selected pane of each place is the one showing.
    for (int shown : {PaneOutput, PaneNavigation, PaneValues})
        EXPECT_FALSE(frame.Pane(shown)->visibleRegion().isEmpty()) << shown;
    // Panes that are not the current tab of their group have an empty visible region.
    for (int hidden : {PaneScripting, PaneDisassembly, PaneStructures, PaneDecode, PaneBookmarks, PaneCalculator})
        EXPECT_TRUE(frame.Pane(hidden)->visibleRegion().isEmpty()) << hidden;
    EXPECT_EQ(frame.minimumSize(), QSize(430, 200));
}

TEST(FrameStatus, HexSelectionShowsOffsetAndLength)
{
    TempDir d;
    CMainFrame frame;
    frame.OpenDocument(d.write("a.bin", QByteArray(0x100, '\0')));
    ASSERT_EQ(frame.ActiveView()->GetViewMode(), ViewMode::Hex);
    // Selecting 0x10 to 0x30 gives offset 10h and length 30h − 10h = 20h, each also shown in
    // decimal.
    frame.ActiveView()->SelectRange(0x10, 0x30);
    EXPECT_EQ(Pane61446(frame), "Offset 10h (16)    Length 20h (32)");
    // A file opened in the hex view starts in overwrite mode.
    EXPECT_EQ(frame.statusBar()->findChild<QLabel*>("statusOverwrite")->text(), "OVR");
}

TEST(FrameStatus, TheOffsetFollowsTheCaretWhileTyping)
{
    TempDir d;
    CMainFrame frame;
    ShowActive(frame);
    frame.OpenDocument(d.write("t.bin", QByteArray("MZ\x90\0\0\0", 6)));
    QLabel* position = frame.statusBar()->findChild<QLabel*>("statusPosition");
    QWidget* hex = frame.ActiveView()->HexControl();
    // Each typed byte moves the caret on by one; the status bar reads it without an arrow key.
    QTest::keyClicks(hex, "7");
    // The first nibble is written but the caret stays on byte 0 until the byte is complete.
    EXPECT_EQ(position->text(), "Offset 0h (0)    Length 0h (0)") << "half a byte typed: still on byte 0";
    QTest::keyClicks(hex, "d");
    // "7" then "d" completes byte 0 as 0x7D, and the caret moves to 1.
    EXPECT_EQ(position->text(), "Offset 1h (1)    Length 0h (0)");
    QTest::keyClicks(hex, "41");
    // "41" fills byte 1 as 0x41 and moves the caret to 2.
    EXPECT_EQ(position->text(), "Offset 2h (2)    Length 0h (0)");
    // The panes read an empty selection at the caret: start and end are both 2.
    EXPECT_EQ(frame.ActiveView()->GetSelectionRange(), std::make_pair(int64_t(2), int64_t(2))) << "what the panes read";
}

TEST(FrameStatus, TextCaretShowsTheLineAfterTheCaret)
{
    CMainFrame frame;
    ShowActive(frame);
    struct Case {
        QByteArray text;
        long caret;
        const char* expected;
    } cases[] = {
        {"abc\ndef", 0, "Ln 1    Col 0    Len 0"},
        {"abc\ndef", 3, "Ln 2    Col 3    Len 0"},  // before a bare line feed: the next line
        {"abc\r\ndef", 3, "Ln 1    Col 3    Len 0"},
        {"abc\r\ndef", 6, "Ln 2    Col 1    Len 0"},
    };
    for (const Case& c : cases) {
        PutText(frame, c.text);
        frame.ActiveView()->TextControl()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, c.caret);
        EXPECT_EQ(Pane61446(frame), c.expected) << c.text.constData() << " at " << c.caret;
    }
    frame.ActiveView()->TextControl()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 5, 1);
    EXPECT_EQ(Pane61446(frame), "Ln 1    Col 1    Len 4");
    frame.statusBar()->setFocus();
    // Once the focus leaves the text control, the position pane is empty.
    EXPECT_EQ(Pane61446(frame), "") << "a text view without the focus shows nothing";
}

TEST(FramePanes, ClosingTheLastDocumentClearsThePanesAndTheStatus)
{
    // Stand-ins in the analysis panes' places record what the frame asks of them.
    const int analysis[] = {PaneValues, PaneStructures, PaneNavigation, PaneBookmarks};
    // The map owns the panes and the frame gets raw pointers. Declared before the frame, they are
    // destroyed after it.
    std::map<int, std::unique_ptr<CZqEmptyPane>> spies;
    for (int id : analysis)
        spies[id] = std::make_unique<CZqEmptyPane>();
    CMainFrame frame;
    for (int id : analysis)
        frame.SetViewPane(id, spies[id].get());
    auto EmptyPane = [&spies](CMainFrame&, int id) { return spies.at(id).get(); };
    frame.NewDocument();
    CZqView* first = frame.ActiveView();
    frame.NewDocument();
    CZqView* second = frame.ActiveView();
    // After the second NewDocument, each pane was last refreshed with the newest view.
    for (int id : analysis)
        EXPECT_EQ(EmptyPane(frame, id)->RefreshedView(), second);

    // The panes follow their target document's changes themselves.
    EXPECT_EQ(EmptyPane(frame, PaneValues)->TargetDocument(), second->Document());
    const int untouched = EmptyPane(frame, PaneValues)->RefreshCount();
    // An edit to a document the pane does not target leaves its refresh count unchanged.
    first->Document()->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("a"), 1);
    EXPECT_EQ(EmptyPane(frame, PaneValues)->RefreshCount(), untouched) << "not its document";
    second->Document()->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("b"), 1);
    EXPECT_EQ(EmptyPane(frame, PaneValues)->RefreshCount(), untouched + 1);
    first->Document()->Store().Undo();  // nothing to save when they close below
    second->Document()->Store().Undo();

    // Switching tabs refreshes only when the view really changes.
    const int before = EmptyPane(frame, PaneValues)->RefreshCount();
    // Reporting the already active view again causes no refresh.
    frame.OnViewActivated(false, second);
    EXPECT_EQ(EmptyPane(frame, PaneValues)->RefreshCount(), before);
    // Document 0 is the first one opened, so activating it refreshes the pane once, with that
    // view.
    frame.ActivateDocument(0);
    EXPECT_EQ(EmptyPane(frame, PaneValues)->RefreshedView(), first);
    EXPECT_EQ(EmptyPane(frame, PaneValues)->RefreshCount(), before + 1);

    frame.SetStatusMessage(7201);
    EXPECT_EQ(frame.StatusMessage(), "Searching files, please wait ...");
    EXPECT_TRUE(frame.CloseView(first));
    EXPECT_EQ(frame.GetActiveDocumentView(), second);
    // The message is set again before the last close, so the reset after it can be seen.
    frame.SetStatusMessage(7201);
    EXPECT_TRUE(frame.CloseView(second));
    // After the last close, every pane holds neither a view nor a document.
    for (int id : analysis) {
        EXPECT_EQ(EmptyPane(frame, id)->RefreshedView(), nullptr) << id;
        EXPECT_EQ(EmptyPane(frame, id)->TargetDocument(), nullptr) << id;
    }
    EXPECT_EQ(frame.GetActiveDocumentView(), nullptr);
    EXPECT_EQ(frame.StatusMessage(), "Press F1 for help");
    // With no document, the title is the program name alone.
    EXPECT_EQ(frame.windowTitle(), "Orbvane");
}

TEST(FrameTabs, ContextMenuOffersFileEntriesOnlyForSavedFiles)
{
    // Renders each action as its numeric command id and text, with " (off)" when disabled and "-"
    // for a separator.
    auto entries = [](int tabs, bool saved) {
        QMenu menu;
        FillTabContextMenu(menu, tabs, saved);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts.append(a->isSeparator() ? "-" : QString("%1 %2%3").arg(a->data().toInt()).arg(a->text()).arg(a->isEnabled() ? "" : " (off)"));
        return texts;
    };
    // With one unsaved tab, only Close is enabled, and no file entries appear.
    EXPECT_EQ(entries(1, false), QStringList({"10 Close\tCtrl + W", "11 Close All But This (off)", "12 Close All (off)"}));
    // Two saved tabs enable every close entry and add the file entries. Copy Full Path (16) comes
    // before Open Containing Folder (14).
    EXPECT_EQ(entries(2, true), QStringList({"10 Close\tCtrl + W", "11 Close All But This", "12 Close All", "-",
                                             "13 File Properties", "-", "16 Copy Full Path", "14 Open Containing Folder"}));
}

TEST(FrameTabs, TabGroupsTakeTheActiveTabAndGoWithTheirLastTab)
{
    CMainFrame frame;
    frame.NewDocument();
    // Enabled states change only on UpdateCommandStates. With a single tab there is nothing to
    // move into a new group.
    frame.UpdateCommandStates();
    EXPECT_FALSE(frame.Action(CommandId::NewVerticalTabGroup)->isEnabled());
    frame.NewDocument();
    frame.UpdateCommandStates();
    ASSERT_TRUE(frame.Action(CommandId::NewVerticalTabGroup)->isEnabled());
    // The active tab, Untitled 2, moves to a new second group, which becomes active.
    frame.ExecuteCommand(CommandId::NewVerticalTabGroup);
    CZqTabClientWnd* client = frame.TabClient();
    ASSERT_EQ(client->Groups().size(), 2);
    EXPECT_EQ(client->Groups()[0]->count(), 1);
    EXPECT_EQ(client->Groups()[1]->count(), 1);
    EXPECT_EQ(client->ActiveGroup(), client->Groups()[1]);
    EXPECT_EQ(frame.ActiveView()->Document()->GetTitle(), "Untitled 2");
    EXPECT_EQ(frame.Views().size(), 2);

    frame.ExecuteCommand(CommandId::New);
    EXPECT_EQ(client->Groups()[1]->count(), 2) << "new documents go to the active group";
    // Only the active Untitled 3 stays. The first group, now empty, goes with it, leaving one
    // group.
    frame.ExecuteCommand(CommandId::CloseAllButThis);
    EXPECT_EQ(client->Groups().size(), 1);
    EXPECT_EQ(frame.Views().size(), 1);
    EXPECT_EQ(frame.ActiveView()->Document()->GetTitle(), "Untitled 3");
}

TEST(FrameClose, OpenFileListHoldsSavedDocumentsOnlyNumberedFromZero)
{
    TempDir d;
    const QString a = d.write("a.txt", "a");
    const QString b = d.write("b.txt", "b");
    {
        auto store = Store();
        // A stale entry is written first, to show the list is rewritten whole on close.
        store->setValue("Open File List/File5", "stale");
    }
    {
        CMainFrame frame;
        // The untitled document between a and b has no path, so b becomes File1, not File2.
        frame.OpenDocuments({a});
        frame.NewDocument();
        frame.OpenDocuments({b});
        // Nothing is modified, so close asks nothing and succeeds.
        EXPECT_TRUE(frame.close());
        EXPECT_TRUE(frame.Views().isEmpty());
    }
    auto store = Store();
    store->beginGroup("Open File List");
    // Only the two saved paths remain; the stale File5 is gone.
    EXPECT_EQ(store->childKeys(), QStringList({"File0", "File1"}));
    EXPECT_EQ(store->value("File0").toString(), a);
    EXPECT_EQ(store->value("File1").toString(), b);
    store->endGroup();

    // With session saving off, closing leaves the stored list as it was. The setting is turned
    // back on afterwards.
    GetSettings().SaveSessionBeforeClose = 0;
    {
        CMainFrame frame;
        frame.NewDocument();
        EXPECT_TRUE(frame.close());
    }
    GetSettings().SaveSessionBeforeClose = 1;
    EXPECT_EQ(Store()->value("Open File List/File1").toString(), b) << "left untouched";
}

TEST(FrameClose, CancellingTheSavePromptKeepsEverythingOpen)
{
    CMainFrame frame;
    frame.NewDocument()->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
    // Answers the save prompt for the modified untitled document with Cancel; close then fails and
    // the view stays.
    ModalAnswer cancel(QMessageBox::Cancel);
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(frame.Views().size(), 1);
    EXPECT_EQ(cancel.count(), 1);
}

TEST(FrameRibbon, EveryControlOfTheLayoutHasItsCommand)
{
    CMainFrame frame;
    for (const RibbonTab& tab : RibbonTabs())
        for (const RibbonGroup& group : tab.groups)
            for (const RibbonControl& control : group.controls) {
                // ASSERT stops at the first control without an action; each action's data carries
                // its numeric command id.
                ASSERT_NE(frame.Action(control.id), nullptr) << Id(control.id);
                EXPECT_EQ(frame.Action(control.id)->data().toInt(), Id(control.id));
            }
    EXPECT_EQ(frame.Ribbon()->TabBar()->count(), 6);
    EXPECT_EQ(frame.Action(CommandId::ViewAsHex)->shortcut(), QKeySequence("Ctrl+H"));
    EXPECT_EQ(frame.Action(CommandId::Help)->shortcut(), QKeySequence("F1"));
    EXPECT_EQ(frame.Action(CommandId::NextPane)->shortcut(), QKeySequence("F6"));
    EXPECT_EQ(frame.Action(CommandId::SwitchByteOrder)->text(), "Switch Byte Order");
}

TEST(FrameRibbon, EveryPlacedCommandAppearsOnceWhereTheTablePutsIt)
{
    // A misspelt group in the table would drop its command from the ribbon without a word.
    std::map<int, int> seen;
    std::map<int, std::vector<CommandId>> popups;
    for (const RibbonTab& tab : RibbonTabs())
        for (const RibbonGroup& group : tab.groups)
            for (const RibbonControl& control : group.controls) {
                // Counts how often each command is placed and keeps its popup items for the checks
                // below.
                ++seen[Id(control.id)];
                popups[Id(control.id)] = control.items;
            }
    for (const CommandInfo& info : Commands())
        if (info.ribbon.group)
            EXPECT_EQ(seen[Id(info.id)], 1) << info.ribbon.group << " " << Id(info.id);
    // The Save control's popup lists Save itself first, then Save As and Save All.
    EXPECT_EQ(popups[Id(CommandId::Save)], (std::vector<CommandId>{CommandId::Save, CommandId::SaveAs, CommandId::SaveAll}));
    EXPECT_EQ(popups[Id(CommandId::SelectPopup)], (std::vector<CommandId>{CommandId::SelectAll}));
    // Two groups share the caption "&Editing" on different tabs.
    EXPECT_EQ(RibbonTabs()[1].groups[1].controls.front().id, CommandId::Undo);
    // Find leads the first group of the third tab.
    EXPECT_EQ(RibbonTabs()[2].groups[0].controls.front().id, CommandId::Find);
}

TEST(FrameRibbon, EnablingFollowsTheActiveView)
{
    CMainFrame frame;
    frame.UpdateCommandStates();
    // With no document, commands that need a view are disabled.
    for (CommandId id : {CommandId::ViewAsHex, CommandId::ViewAsText, CommandId::Close, CommandId::Save, CommandId::CloseAll, CommandId::WebGet,
                   CommandId::FindInProject, CommandId::GoTo, CommandId::FindNext, CommandId::SetBookmark, CommandId::PluginGallery})
        EXPECT_FALSE(frame.Action(id)->isEnabled()) << Id(id);
    // These work without a document and stay enabled.
    for (CommandId id : {CommandId::New, CommandId::Open, CommandId::Help, CommandId::SwitchByteOrder, CommandId::SwitchNumberFormat, CommandId::OpenHeaderFile,
                         CommandId::FindInFolders})
        EXPECT_TRUE(frame.Action(id)->isEnabled()) << Id(id);

    frame.NewDocument();
    frame.UpdateCommandStates();
    EXPECT_TRUE(frame.Action(CommandId::ViewAsHex)->isEnabled());
    // A new document starts in the text view, so View As Text is checked.
    EXPECT_TRUE(frame.Action(CommandId::ViewAsText)->isChecked());
    frame.ExecuteCommand(CommandId::ViewAsHex);
    EXPECT_EQ(frame.ActiveView()->GetViewMode(), ViewMode::Hex);
    EXPECT_TRUE(frame.Action(CommandId::ViewAsHex)->isChecked());
    // An untitled document has no path to copy.
    EXPECT_FALSE(frame.Action(CommandId::CopyFullPath)->isEnabled()) << "no path yet";
}

TEST(FrameRibbon, SwitchTooltipsAlternate)
{
    CMainFrame frame;
    GetSettings().ByteOrder = 0;
    GetSettings().ValueFormat = 0;
    frame.UpdateCommandStates();
    // Each tooltip names the state the switch changes to. Two triggers of each switch return both
    // settings to 0.
    EXPECT_EQ(frame.Action(CommandId::SwitchByteOrder)->toolTip(), "Switch Byte Order To Big Endian");
    EXPECT_EQ(frame.Action(CommandId::SwitchNumberFormat)->toolTip(), "Switch Number Format To Hexadecimal");
    frame.Action(CommandId::SwitchByteOrder)->trigger();
    EXPECT_EQ(GetSettings().ByteOrder, 1);
    EXPECT_EQ(frame.Action(CommandId::SwitchByteOrder)->toolTip(), "Switch Byte Order To Little Endian");
    frame.Action(CommandId::SwitchNumberFormat)->trigger();
    EXPECT_EQ(frame.Action(CommandId::SwitchNumberFormat)->toolTip(), "Switch Number Format To Decimal");
    frame.Action(CommandId::SwitchByteOrder)->trigger();
    frame.Action(CommandId::SwitchNumberFormat)->trigger();
    EXPECT_EQ(frame.Action(CommandId::SwitchByteOrder)->toolTip(), "Switch Byte Order To Big Endian");
}

TEST(FrameRibbon, OpenButtonAlternatesWhileNoRecentFileExists)
{
    TempDir d;
    CMainFrame frame;
    // Replaces the recent file list with an empty one.
    frame.RecentFiles().RecentFiles() = RecentFileList("Recent File List", "File%1", 10, 90);
    CZqRibbonBar* ribbon = frame.Ribbon();
    frame.NewDocument();
    const bool start = ribbon->IsOpenButtonSplit();
    frame.ExecuteCommand(CommandId::SaveAll);
    frame.UpdateCommandStates();
    // While no recent file exists, the split state flips on the update and flips back on the next
    // rebuild.
    EXPECT_NE(ribbon->IsOpenButtonSplit(), start);
    ribbon->RebuildOpenButton(frame.RecentFiles().RecentFiles());
    EXPECT_EQ(ribbon->IsOpenButtonSplit(), start);

    const QString a = d.write("a.txt", "a");
    frame.OpenDocument(a);
    // Once a file is in the recent list, every rebuild keeps the button split.
    for (int i = 0; i < 3; ++i) {
        ribbon->RebuildOpenButton(frame.RecentFiles().RecentFiles());
        EXPECT_TRUE(ribbon->IsOpenButtonSplit());
    }
    ASSERT_TRUE(ribbon->OpenButton()->menu());
    ASSERT_EQ(ribbon->OpenButton()->menu()->actions().size(), 1);
    QAction* entry = ribbon->OpenButton()->menu()->actions()[0];
    // The single entry carries the first recent-file command id and the full path as its tooltip.
    EXPECT_EQ(entry->data().toInt(), Id(CommandId::RecentFileFirst));
    EXPECT_EQ(entry->toolTip(), a);

    // Choosing the entry rebuilds the menu from inside its own action: the menu must outlive
    // the trigger and go afterwards.
    QPointer<QMenu> menu = ribbon->OpenButton()->menu();
    entry->trigger();
    EXPECT_FALSE(menu.isNull()) << "deleted inside its own action's trigger";
    // Delivering the posted DeferredDelete events runs the pending deleteLater, and only then does
    // the menu go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

TEST(FrameCommands, HelpOpensTheGuideOrNamesTheMissingFile)
{
    // The build puts the guide beside the test programs; each case brings its own program folder.
    const QString programFolder = GetSettings().ProgramFolder;
    // One pass without the guide and one with it, each with its own program folder.
    for (const bool guideThere : {false, true}) {
        SCOPED_TRACE(guideThere ? "guide in docs/" : "no guide");
        TempDir folder;
        if (guideThere) {
            QDir(folder.path()).mkpath(QStringLiteral("docs"));
            folder.write(QStringLiteral("docs/index.html"), "<html></html>");
        }
        GetSettings().ProgramFolder = folder.path();
        CMainFrame frame;
        QList<QUrl> asked;
        // The opener records each URL and returns true, so the frame treats the guide as opened.
        frame.SetUrlOpener([&asked](const QUrl& url) { asked << url; return true; });
        ModalAnswer ok;
        frame.ExecuteCommand(CommandId::Help);
        // A missing guide gives one message box naming the expected path and never calls the
        // opener.
        EXPECT_EQ(ok.count(), guideThere ? 0 : 1);
        EXPECT_EQ(asked, guideThere ? QList<QUrl>{QUrl::fromLocalFile(folder.path() + "/docs/index.html")} : QList<QUrl>{});
        if (!guideThere)
            EXPECT_EQ(ok.text(), "File: '" + folder.path() + "/docs/index.html' doesn't exist.");
        EXPECT_EQ(frame.findChild<CZqHelpWindow*>(), nullptr) << "the browser took it";
    }
    GetSettings().ProgramFolder = programFolder;
}

// Where no browser can be started, the guide opens in a window of the program's own.
TEST(FrameCommands, HelpWithoutABrowserOpensTheGuideInTheProgram)
{
    const QString programFolder = GetSettings().ProgramFolder;
    TempDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("docs"));
    folder.write(QStringLiteral("docs/index.html"), "<html><body><h1>Orbvane user guide</h1></body></html>");
    GetSettings().ProgramFolder = folder.path();
    CMainFrame frame;
    // An opener returning false makes the frame show the guide in its own help window.
    frame.SetUrlOpener([](const QUrl&) { return false; });
    ModalAnswer ok;
    frame.ExecuteCommand(CommandId::Help);
    EXPECT_EQ(ok.count(), 0);
    auto* window = frame.findChild<CZqHelpWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Browser()->toPlainText().contains("Orbvane user guide"));
    GetSettings().ProgramFolder = programFolder;
}

TEST(FrameCommands, TheAboutBoxShowsTheVersionOrbvaneCliReports)
{
    QProcess cli;
    // ORBVANE_CLI is the command-line program's path, given by the build.
    cli.start(QStringLiteral(ORBVANE_CLI), {QStringLiteral("--version")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0);
    const QString printed = QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
    // The version written in the build's project() line.
    EXPECT_EQ(printed, QStringLiteral("orbvane-cli " ORBVANE_PROJECT_VERSION));
    EXPECT_TRUE(CMainFrame::AboutText().startsWith(QStringLiteral("Orbvane " ORBVANE_PROJECT_VERSION "\n")))
        << CMainFrame::AboutText().toStdString();
}

TEST(FrameRequests, OutputScriptBoundariesAndBusyCount)
{
    CMainFrame frame;
    frame.AppendOutput("first", CMainFrame::OutputLineBreak);
    frame.AppendOutput("second", CMainFrame::OutputFreshLine);
    // The two appends give two lines separated by an empty one.
    EXPECT_EQ(frame.GetOutputText(), QByteArray("first\r\n\r\nsecond"));
    frame.OnScriptStarted();
    // A script start clears the output.
    EXPECT_EQ(frame.GetOutputText(), QByteArray());
    frame.AppendOutput("a\r\n\r\n\r\n", CMainFrame::OutputAsIs);
    frame.OnScriptEnded();
    // At the script's end, the three trailing CRLFs are cut to two.
    EXPECT_EQ(frame.GetOutputText(), QByteArray("a\r\n\r\n"));
    // SetOutputText replaces the whole output.
    frame.SetOutputText("found");
    EXPECT_EQ(frame.GetOutputText(), QByteArray("found"));

    frame.BeginBusy();
    frame.BeginBusy();
    frame.SetStatusMessage(7200);
    frame.OnDownloadDone();
    // Two BeginBusy calls take two completions. The message stays while the count is still 1.
    EXPECT_EQ(frame.BusyCount(), 1);
    EXPECT_EQ(frame.StatusMessage(), "Connecting to Webserver, please wait...");
    frame.OnDownloadDone();
    EXPECT_EQ(frame.BusyCount(), 0);
    EXPECT_EQ(frame.StatusMessage(), "Press F1 for help");
    // At count 0 the status goes back to the help text, and the override cursor is gone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FrameRequests, DocumentsByNumberTitleAndClose)
{
    TempDir d;
    CMainFrame frame;
    // OpenInTab gives the tab the title passed in, not the file name.
    CZqDocument* doc = frame.OpenInTab(d.write("a.txt", "a"), "From script");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTitle(), "From script");
    frame.NewDocument()->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_TRUE(frame.ActivateDocument(0));
    EXPECT_EQ(frame.ActiveView()->Document(), doc);
    // With two documents, number 2 is out of range and activation fails.
    EXPECT_FALSE(frame.ActivateDocument(2));
    const QString copy = d.file("copy.txt");
    // Save As moves the document to the new path name.
    EXPECT_TRUE(frame.SaveDocumentAs(doc, copy));
    EXPECT_EQ(doc->GetPathName(), copy);
    // With false, the modified untitled document closes with no prompt answered here.
    EXPECT_TRUE(frame.CloseDocument(frame.Views()[1]->Document(), false));
    EXPECT_EQ(frame.Views().size(), 1);
}
