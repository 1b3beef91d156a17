// Command routing: the frame's own commands, the documents' and the views', their enabling,
// and the idle update that keeps the ribbon in step.
#include "app/CMainFrame.h"

#include "app/CZqChildFrame.h"
#include "document/PathBytes.h"
#include "app/FileDialogs.h"
#include "app/CZqPathToolbar.h"
#include "app/CZqRibbonBar.h"
#include "app/CZqTabClientWnd.h"
#include "app/TabCommands.h"
#include "app/YaraScanCommand.h"
#include "commands/CommandId.h"
#include "dialogs/CZqFindDialog.h"
#include "dialogs/CZqFindDirDialog.h"
#include "dialogs/CZqHelpWindow.h"
#include "dialogs/CZqGotoDialog.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "panes/CZqOutputPane.h"
#include "panes/PaneIcons.h"
#include "panes/PaneIds.h"
#include "panes/ViewPane.h"
#include "settings/Settings.h"
#include "textview/CZqBuiltInSearchWindow.h"
#include "textview/CZqScintillaView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

namespace orbvane {

namespace {

const char* const kHomePage = "https://veltrane.example/orbvane";

// The pane text view holding the focus, if any.
CZqScintillaView* FocusedScintillaView()
{
    // Walks from the focus widget up through its parents, so focus on any child of a pane text
    // view still counts as that view. It returns null when nothing has the focus.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* view = qobject_cast<CZqScintillaView*>(w))
            return view;
    return nullptr;
}

// True for the commands after which the ribbon's Open button is rebuilt from the recent-files
// list: Open, the saving commands and every recent-file entry (a recent entry that fails to open
// drops its path in OpenRecentFile).
bool RebuildsOpenButton(CommandId id)
{
    return id == CommandId::SaveAll || id == CommandId::Open || id == CommandId::Save || id == CommandId::SaveAs ||
           InRange(Id(id), CommandId::RecentFileFirst, CommandId::RecentFileLast);
}

}  // namespace

// Fills handlers_, which IsCommandEnabled and ExecuteCommand consult before anything else. Each
// entry pairs the test that enables the command's action with what the command runs. Registering
// an id a second time replaces the earlier entry, since QHash::insert overwrites.
void CMainFrame::RegisterCommandHandlers()
{
    auto always = [] { return true; };
    auto hasView = [this] { return ActiveView() != nullptr; };
    // Stores the pair under the command's integer id, the same key actions_ uses.
    auto on = [this](CommandId id, std::function<bool()> enabled, std::function<void()> run) {
        handlers_.insert(Id(id), CommandHandler{std::move(enabled), std::move(run)});
    };

    on(CommandId::New, always, [this] { NewDocument(); });
    on(CommandId::Open, always, [this] { OpenDocuments(FileDialogs::PromptOpenFiles(this)); });
    on(CommandId::Close, hasView, [this] { CloseView(ActiveView()); });
    // Save and Save As differ only in the path handed to DoSave: the document's own path, or an
    // empty string.
    on(CommandId::Save, hasView, [this] { ActiveView()->Document()->DoSave(ActiveView()->Document()->GetPathName()); });
    on(CommandId::SaveAs, hasView, [this] { ActiveView()->Document()->DoSave(QString()); });
    // Enabled whenever any view is open, modified or not. It saves only the modified documents,
    // each under its own path.
    on(CommandId::SaveAll, [this] { return !Views().isEmpty(); }, [this] {
        for (CZqView* v : Views())
            if (v->Document()->IsModified())
                v->Document()->DoSave(v->Document()->GetPathName());
    });
    on(CommandId::Exit, always, [this] { close(); });
    on(CommandId::About, always, [this] {
        QMessageBox::about(this, QStringLiteral("About Orbvane"), AboutText());
    });
    on(CommandId::Help, always, [this] { ShowHelp(); });
    on(CommandId::Logo, always, [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePage))); });
    on(CommandId::SwitchByteOrder, always, [this] { SwitchByteOrder(); });
    on(CommandId::SwitchNumberFormat, always, [this] { SwitchNumberFormat(); });
    on(CommandId::OpenHeaderFile, always, [this] { OpenHeaderFiles(); });
    on(CommandId::ExtractVbaScript, hasView, [this] { ExtractVbaScripts(); });
    // Entries whose run does nothing: having a handler keeps these commands enabled and stops them
    // from being routed to the active view.
    on(CommandId::SelectPopup, always, [] {});  // opens its popup; the entries decide
    on(CommandId::UrlBox, always, [] {});
    on(CommandId::ProxyMode, always, [] {});
    // Enabled only while the proxy mode box has index 2 selected. UpdateCommandStates carries this
    // state to the address box itself.
    on(CommandId::ProxyAddress, [this] { return ribbon_ && ribbon_->ProxyModeBox()->currentIndex() == 2; }, [] {});
    on(CommandId::NextPane, always, [this] { CycleFocusPane(true); });
    on(CommandId::PreviousPane, always, [this] { CycleFocusPane(false); });
    on(CommandId::NewHorizontalTabGroup, [this] { return tabClient_->CanCreateGroup(); },
       [this] { tabClient_->NewGroup(Qt::Horizontal); });
    on(CommandId::NewVerticalTabGroup, [this] { return tabClient_->CanCreateGroup(); },
       [this] { tabClient_->NewGroup(Qt::Vertical); });
    // Find in the pane text views' own search bar, else in the document.
    auto searchable = [this] {
        // Hex and text modes are the ones Find Next and Go To accept. Any other mode, or no active
        // view at all, disables them.
        CZqView* view = ActiveView();
        return view && (view->GetViewMode() == ViewMode::Hex || view->GetViewMode() == ViewMode::Text);
    };
    // Enabled with a focused pane text view even when no document view is active. That view's own
    // search bar wins over the Find dialog.
    on(CommandId::Find, [searchable] { return FocusedScintillaView() || searchable(); },
       [this] {
           if (CZqScintillaView* paneView = FocusedScintillaView())
               paneView->ToggleSearchBar();
           else
               ShowFindDialog();
       });
    on(CommandId::FindNext, searchable, [this] { FindNext(); });
    // Dereferencing ActiveView here is fine because the searchable test already required a view,
    // and ExecuteCommand runs a handler only after its test passes.
    on(CommandId::GoTo, searchable, [this] { RunGotoDialog(*ActiveView(), this); });
    on(CommandId::FindInFolders, always, [this] { ShowFindDirDialog(); });
    // Disabled while a scan of this window's YaraScanCommand is running, so a second scan cannot
    // start on top of it.
    on(CommandId::ScanWithYara, [this] { return ActiveView() && !YaraScanCommand::Of(*this).Running(); },
       [this] { YaraScanCommand::Of(*this).Run(); });
    // Plugins run from the gallery's own items; "Find in Project" has no handler at all.
    on(CommandId::WebGet, [this] { return ribbon_ && !ribbon_->UrlBox()->currentText().trimmed().isEmpty(); },
       [this] { StartDownload(); });
    // These ids get a handler that always reports disabled, so they never fall through to the
    // active view.
    for (CommandId later : {CommandId::FindInProject, CommandId::PluginGallery})
        on(later, [] { return false; }, [] {});
}

// Checks in this order: a frame handler, then a tab command of the active view, then the view's
// own test. With no active view, every command without a frame handler is disabled.
bool CMainFrame::IsCommandEnabled(CommandId id) const
{
    const auto it = handlers_.constFind(Id(id));
    if (it != handlers_.constEnd())
        return it->enabled();
    // Everything else belongs to the active view's tab or to the view itself: viewing,
    // editing, bookmarks, decode.
    CZqView* view = ActiveView();
    if (view && IsTabCommand(id))
        return IsTabCommandEnabled(id, *view, *this);
    return view && view->IsCommandEnabled(id);
}

void CMainFrame::ExecuteCommand(CommandId id)
{
    // Recent-file ids skip the enabled test. The offset from RecentFileFirst is the list index;
    // for example, RecentFileFirst + 2 opens the third path.
    const bool recent = InRange(Id(id), CommandId::RecentFileFirst, CommandId::RecentFileLast);
    if (recent) {
        OpenRecentFile(Id(id) - Id(CommandId::RecentFileFirst));
    } else if (IsCommandEnabled(id)) {
        const auto it = handlers_.constFind(Id(id));
        if (it != handlers_.constEnd())
            it->run();
        else
            ExecuteViewCommand(ActiveView(), id);
    }
    // The rebuild and the refresh below happen even when the command was disabled and nothing ran.
    if (RebuildsOpenButton(id))
        RebuildOpenButton();
    // Refreshes every action at once, unlike ScheduleCommandUpdate, which defers the refresh.
    UpdateCommandStates();
}

// A null view does nothing. Non-tab commands run only when the view itself reports them enabled.
void CMainFrame::ExecuteViewCommand(CZqView* view, CommandId id)
{
    // The tab menu and the path bar ask for a view that need not be the active one.
    if (view && IsTabCommand(id))
        RunTabCommand(id, *view, *this, this, urlOpener_);
    else if (view && view->IsCommandEnabled(id))
        view->ExecuteCommand(id);
}

void CMainFrame::UpdateCommandStates()
{
    // Keys of actions_ are command ids, cast back to CommandId for the test.
    for (auto it = actions_.begin(); it != actions_.end(); ++it)
        it.value()->setEnabled(IsCommandEnabled(static_cast<CommandId>(it.key())));
    CZqView* view = ActiveView();
    // The view-mode checks mirror the active view's mode; both are unchecked when there is no
    // view.
    Action(CommandId::ViewAsHex)->setChecked(view && view->GetViewMode() == ViewMode::Hex);
    Action(CommandId::ViewAsText)->setChecked(view && view->GetViewMode() == ViewMode::Text);
    // Requires the ribbon and the switch actions to exist already, because neither is null-checked
    // here.
    ribbon_->ProxyAddressBox()->setEnabled(IsCommandEnabled(CommandId::ProxyAddress));
    UpdateSwitchTexts();
}

void CMainFrame::UpdateSwitchTexts()
{
    const Settings& s = GetSettings();
    QAction* order = Action(CommandId::SwitchByteOrder);
    order->setToolTip(s.ByteOrder == 0 ? QStringLiteral("Switch Byte Order To Big Endian")
                                       : QStringLiteral("Switch Byte Order To Little Endian"));
    QAction* format = Action(CommandId::SwitchNumberFormat);
    format->setToolTip(s.ValueFormat == 0 ? QStringLiteral("Switch Number Format To Hexadecimal")
                                          : QStringLiteral("Switch Number Format To Decimal"));
    // The pictures show the state the switches are in.
    if (switchIconsShown_ != (s.ByteOrder != 0 ? 1 : 0) + (s.ValueFormat != 0 ? 2 : 0)) {
        switchIconsShown_ = (s.ByteOrder != 0 ? 1 : 0) + (s.ValueFormat != 0 ? 2 : 0);
        order->setIcon(ByteOrderIcon(s.ByteOrder != 0));
        format->setIcon(NumberFormatIcon(s.ValueFormat != 0));
    }
}

void CMainFrame::SwitchByteOrder()
{
    Settings& s = GetSettings();
    // Any nonzero value becomes 0 and 0 becomes 1. The refreshes that follow read the new setting,
    // so they must come after this toggle.
    s.ByteOrder = s.ByteOrder ? 0 : 1;
    UpdateSwitchTexts();
    RefreshStructures();
    RefreshValues();
}

void CMainFrame::SwitchNumberFormat()
{
    Settings& s = GetSettings();
    s.ValueFormat = s.ValueFormat ? 0 : 1;
    UpdateSwitchTexts();
    RefreshStructures();
    RefreshValues();
}

QString CMainFrame::AboutText()
{
    // The version comes from the ORBVANE_VERSION macro, fixed when the program is built.
    return QStringLiteral("Orbvane %1\nA workbench for looking at suspicious files byte by byte.")
        .arg(QStringLiteral(ORBVANE_VERSION));
}

void CMainFrame::ShowHelp()
{
    const QString path = GetSettings().HelpFile();
    if (!QFileInfo::exists(path)) {
        QMessageBox::critical(this, QStringLiteral("Orbvane"),
                              QStringLiteral("File: '%1' doesn't exist.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // urlOpener_ defaults to QDesktopServices::openUrl. When it reports success, nothing else
    // happens.
    if (urlOpener_(QUrl::fromLocalFile(path)))
        return;
    // No browser launcher on this system: the guide opens in a window of our own, and if even
    // that cannot show it, the user is told where it is.
    if (auto* open = findChild<CZqHelpWindow*>()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new CZqHelpWindow(this, path);
    // A window that could not load the guide is deleted, and the user is given the file's path.
    if (!window->Loaded()) {
        delete window;
        QMessageBox::information(this, QStringLiteral("Orbvane"),
                                 QStringLiteral("No web browser could be started. The user guide is %1")
                                     .arg(QDir::toNativeSeparators(path)));
        return;
    }
    window->show();
    window->raise();
}

void CMainFrame::OpenHeaderFiles()
{
    Settings& s = GetSettings();
    QFileDialog dialog(this, QStringLiteral("Open a Header-File"));
    // Uses Qt's own dialog because setSidebarUrls applies only to the non-native dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("C/C++ Files (*.h *.hpp *.hxx)"));
    dialog.setSidebarUrls({QUrl::fromLocalFile(s.PluginsFolder), QUrl::fromLocalFile(s.UserFolder),
                           QUrl::fromLocalFile(s.ProgramFolder)});
    // Starts in the folder used last time, or in the program folder the first time.
    dialog.setDirectory(s.OpenStructurePath.isEmpty() ? s.ProgramFolder : s.OpenStructurePath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Remembers the folder of the first chosen file for next time; all of the chosen files are
    // emitted.
    s.OpenStructurePath = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    emit HeaderFilesChosen(dialog.selectedFiles());
}

void CMainFrame::CycleFocusPane(bool forward)
{
    // The candidates are the active view, then each visible dock that shows some region. The docks
    // come in QHash iteration order, not in pane id order.
    QList<QWidget*> places;
    if (CZqView* view = ActiveView())
        places.append(view);
    for (QDockWidget* dock : docks_)
        if (dock->isVisible() && !dock->visibleRegion().isEmpty())
            places.append(dock->widget());
    if (places.isEmpty())
        return;
    // current ends at the last place containing the focus, or stays -1 when the focus is outside
    // all of them.
    int current = -1;
    for (int i = 0; i < places.size(); ++i)
        if (QApplication::focusWidget() && places[i]->isAncestorOf(QApplication::focusWidget()))
            current = i;
    // With 3 places: current -1 goes forward to 0 and backward to (−1+2)%3 = 1. Current 0 goes
    // backward to 2, the last place.
    const int next = (current + (forward ? 1 : places.size() - 1)) % places.size();
    places[next]->setFocus();
    // After the container takes the focus, the child it last focused takes it too, so the control
    // inside holds the keys.
    if (QWidget* focus = places[next]->focusWidget())
        focus->setFocus();
}

void CMainFrame::RebuildOpenButton()
{
    ribbon_->RebuildOpenButton(mru_.RecentFiles());
}

void CMainFrame::OpenRecentFile(int index)
{
    RecentFileList& recent = mru_.RecentFiles();
    // An index past the end of the list is ignored. A path whose OpenDocument returns null is
    // removed from the list.
    if (index >= recent.Paths().size())
        return;
    if (!OpenDocument(recent.Paths()[index]))
        recent.Remove(index);
}

void CMainFrame::ShowTabMenu(CZqChildFrame* frame, const QPoint& globalPos)
{
    QMenu menu(this);
    const QString& path = frame->View()->Document()->GetPathName();
    // The menu's entries depend on the tab count and on whether the path is a file. The chosen
    // action's data holds its command id, which runs on the clicked tab's view, not necessarily
    // the active one.
    FillTabContextMenu(menu, tabClient_->Count(), PathIsFile(path));
    if (QAction* chosen = menu.exec(globalPos))
        ExecuteViewCommand(frame->View(), static_cast<CommandId>(chosen->data().toInt()));
}

void CMainFrame::ScheduleCommandUpdate()
{
    // Coalesces requests: while an update is pending, further calls do nothing. The zero-delay
    // timer fires once control returns to the event loop, so a burst of changes gets one update.
    if (commandUpdatePending_)
        return;
    commandUpdatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        commandUpdatePending_ = false;
        UpdateCommandStates();
        RefreshStatePanes();
    });
}

void CMainFrame::RefreshStatePanes()
{
    // The PaneDecode follower must be set. It receives the active document view, which may be
    // null.
    viewPanes_[PaneDecode]->RefreshFor(GetActiveDocumentView());
    for (CZqChildFrame* frame : tabClient_->Frames())
        frame->PathBar()->UpdateState();
}

void CMainFrame::ShowFindDialog()
{
    // Created once, on first use, and parented to the frame, so its connection is made only once.
    if (!findDialog_) {
        findDialog_ = new CZqFindDialog(this);
        // The match is selected without the view telling anyone; the status bar and the
        // ribbon catch up here.
        connect(findDialog_, &CZqFindDialog::ViewChanged, this, [this] {
            UpdateStatusPanes();
            ScheduleCommandUpdate();
        });
    }
    findDialog_->ShowFor(ActiveView());
}

void CMainFrame::FindNext()
{
    // F3 before anything was asked opens the dialog instead.
    if (!findDialog_ || findDialog_->SearchBox()->currentText().isEmpty()) {
        ShowFindDialog();
        return;
    }
    // Retargets each time, so the search runs in whichever view is active now.
    findDialog_->SetTargetView(ActiveView());
    findDialog_->FindNext();
}

void CMainFrame::ShowFindDirDialog()
{
    if (!findDirDialog_) {
        // Routes the dialog's status messages to the frame and its results to the Output pane as
        // linked text, first set and then appended. Its open requests come back into the frame.
        findDirDialog_ = new CZqFindDirDialog(this, statusBar());
        connect(findDirDialog_, &CZqFindDirDialog::StatusMessageRequested, this, &CMainFrame::SetStatusMessage);
        connect(findDirDialog_, &CZqFindDirDialog::ResultsReady, output_, &CZqOutputPane::SetLinkedText);
        connect(findDirDialog_, &CZqFindDirDialog::ResultsGrew, output_, &CZqOutputPane::AppendLinkedText);
        connect(findDirDialog_, &CZqFindDirDialog::OpenRequested, this, &CMainFrame::OpenDocuments);
        connect(findDirDialog_, &CZqFindDirDialog::OpenAtOffsetRequested, this, &CMainFrame::OpenAtOffset);
    }
    findDirDialog_->ShowDialog();
}

}  // namespace orbvane
