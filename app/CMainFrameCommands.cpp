// Command routing: the frame's own commands, the documents' and the views', their enabling,
// and the idle update that keeps the ribbon in step.
#include "CMainFrame.h"

#include "CZqBuiltInSearchWindow.h"
#include "CZqChildFrame.h"
#include "CZqDocManager.h"
#include "CZqDocument.h"
#include "CZqEmptyPane.h"
#include "CZqOutputPane.h"
#include "CZqPathToolbar.h"
#include "CZqRibbonBar.h"
#include "CZqScintillaView.h"
#include "CZqTabClientWnd.h"
#include "CZqView.h"
#include "CommandIds.h"
#include "PaneIds.h"
#include "Settings.h"
#include "TabContextMenu.h"
#include "ViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

namespace {

const char* const kHomePage = "https://veltrane.example/orbvane";

// The pane text view holding the focus, if any.
CZqScintillaView* FocusedScintillaView()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* view = qobject_cast<CZqScintillaView*>(w))
            return view;
    return nullptr;
}

bool RebuildsOpenButton(int id)
{
    return id == CmdFileSaveAll || id == CmdFileOpen || id == CmdFileSave || id == CmdFileSaveAs ||
           (id >= CmdRecentFileFirst && id <= CmdRecentFileLast);
}

}  // namespace

bool CMainFrame::IsCommandEnabled(int id) const
{
    CZqView* view = ActiveView();
    switch (id) {
    case CmdFileNew:
    case CmdFileOpen:
    case CmdExit:
    case CmdAbout:
    case CmdHelp:
    case CmdLogo:
    case CmdSwitchByteOrder:
    case CmdSwitchNumberFormat:
    case CmdOpenHeaderFile:
    case CmdUrlBox:
    case CmdProxyMode:
    case CmdNextPane:
    case CmdPreviousPane:
        return true;
    case CmdProxyAddress:
        return ribbon_->ProxyModeBox()->currentIndex() == 2;
    case CmdFileClose:
    case CmdFileSave:
    case CmdFileSaveAs:
    case CmdViewAsHex:
    case CmdViewAsText:
    case CmdTabClose:
        return view != nullptr;
    case CmdFileSaveAll:
        return !Views().isEmpty();
    case CmdTabCloseAllButThis:
    case CmdTabCloseAll:
        return tabClient_->Count() > 1;
    case CmdTabCopyFullPath:
    case CmdTabOpenContainingFolder:
        return view && ViewPathIsExistingFile(*view);
    case CmdNewHorizontalTabGroup:
    case CmdNewVerticalTabGroup:
        return tabClient_->CanCreateGroup();
    case CmdFind:
        return FocusedScintillaView() || (view && ViewCommandEnabled(*view, id));
    // Downloads, find in folders and the plugins arrive with their own parts of the program;
    // "Find in Project" has no handler at all.
    case CmdWebGet:
    case CmdFindInFolders:
    case CmdFindInProject:
    case CmdPluginGallery:
        return false;
    default:
        return view && ViewCommandEnabled(*view, id);
    }
}

void CMainFrame::ExecuteCommand(int id)
{
    if (!IsCommandEnabled(id) && !(id >= CmdRecentFileFirst && id <= CmdRecentFileLast))
        return;
    CZqView* view = ActiveView();
    switch (id) {
    case CmdFileNew:
        NewDocument();
        break;
    case CmdFileOpen:
        OpenDocuments(CZqDocManager::PromptOpenFiles(this));
        break;
    case CmdFileClose:
        CloseView(view);
        break;
    case CmdFileSave:
        view->Document()->DoSave(view->Document()->GetPathName());
        break;
    case CmdFileSaveAs:
        view->Document()->DoSave(QString());
        break;
    case CmdFileSaveAll:
        for (CZqView* v : Views())
            if (v->Document()->IsModified())
                v->Document()->DoSave(v->Document()->GetPathName());
        break;
    case CmdExit:
        close();
        break;
    case CmdAbout:
        QMessageBox::about(this, QStringLiteral("About Orbvane"),
                           QStringLiteral("Orbvane %1\nA workbench for looking at suspicious files byte by byte.")
                               .arg(QApplication::applicationVersion()));
        break;
    case CmdViewAsHex:
        view->SetViewMode(ViewMode::Hex);
        break;
    case CmdViewAsText:
        view->SetViewMode(ViewMode::Text);
        break;
    case CmdSwitchByteOrder:
        SwitchByteOrder();
        break;
    case CmdSwitchNumberFormat:
        SwitchNumberFormat();
        break;
    case CmdHelp:
        ShowHelp();
        break;
    case CmdOpenHeaderFile:
        OpenHeaderFiles();
        break;
    case CmdLogo:
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePage)));
        break;
    case CmdNewHorizontalTabGroup:
        tabClient_->NewGroup(Qt::Horizontal);
        break;
    case CmdNewVerticalTabGroup:
        tabClient_->NewGroup(Qt::Vertical);
        break;
    case CmdNextPane:
    case CmdPreviousPane:
        CycleFocusPane(id == CmdNextPane);
        break;
    case CmdFind:
        if (CZqScintillaView* paneView = FocusedScintillaView())
            paneView->ToggleSearchBar();
        else
            RunViewCommand(*view, id);
        break;
    default:
        if (id >= CmdRecentFileFirst && id <= CmdRecentFileLast)
            OpenRecentFile(id - CmdRecentFileFirst);
        else if (view)
            ExecuteViewCommand(view, id);
        break;
    }
    if (RebuildsOpenButton(id))
        RebuildOpenButton();
    UpdateCommandStates();
}

void CMainFrame::ExecuteViewCommand(CZqView* view, int id)
{
    switch (id) {
    case CmdTabClose:
        CloseView(view);
        break;
    case CmdTabCloseAllButThis:
    case CmdTabCloseAll:
        for (CZqView* other : Views())
            if ((other != view || id == CmdTabCloseAll) && !CloseView(other))
                break;
        break;
    case CmdTabCopyFullPath:
        QApplication::clipboard()->setText(view->Document()->GetPathName());
        break;
    case CmdTabOpenContainingFolder:
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(view->Document()->GetPathName()).absolutePath()));
        break;
    default:
        RunViewCommand(*view, id);
        break;
    }
}

void CMainFrame::UpdateCommandStates()
{
    for (auto it = actions_.begin(); it != actions_.end(); ++it)
        it.value()->setEnabled(IsCommandEnabled(it.key()));
    CZqView* view = ActiveView();
    actions_[CmdViewAsHex]->setChecked(view && view->GetViewMode() == ViewMode::Hex);
    actions_[CmdViewAsText]->setChecked(view && view->GetViewMode() == ViewMode::Text);
    ribbon_->ProxyAddressBox()->setEnabled(IsCommandEnabled(CmdProxyAddress));
    UpdateSwitchTexts();
}

void CMainFrame::UpdateSwitchTexts()
{
    const Settings& s = GetSettings();
    QAction* order = actions_[CmdSwitchByteOrder];
    order->setToolTip(s.ByteOrder == 0 ? QStringLiteral("Switch Byte Order To Big Endian")
                                       : QStringLiteral("Switch Byte Order To Little Endian"));
    QAction* format = actions_[CmdSwitchNumberFormat];
    format->setToolTip(s.ValueFormat == 0 ? QStringLiteral("Switch Number Format To Hexadecimal")
                                          : QStringLiteral("Switch Number Format To Decimal"));
}

void CMainFrame::SwitchByteOrder()
{
    Settings& s = GetSettings();
    s.ByteOrder = s.ByteOrder ? 0 : 1;
    RefreshStructures();
    RefreshValues();
}

void CMainFrame::SwitchNumberFormat()
{
    Settings& s = GetSettings();
    s.ValueFormat = s.ValueFormat ? 0 : 1;
    RefreshStructures();
    RefreshValues();
}

void CMainFrame::ShowHelp()
{
    const QString path = GetSettings().HelpFile();
    if (!QFileInfo::exists(path)) {
        QMessageBox::critical(this, QStringLiteral("Orbvane"),
                              QStringLiteral("File: '%1' doesn't exist.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CMainFrame::OpenHeaderFiles()
{
    Settings& s = GetSettings();
    QFileDialog dialog(this, QStringLiteral("Open a Header-File"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("C/C++ Files (*.h *.hpp *.hxx)"));
    dialog.setSidebarUrls({QUrl::fromLocalFile(s.PluginsFolder), QUrl::fromLocalFile(s.UserFolder),
                           QUrl::fromLocalFile(s.ProgramFolder)});
    dialog.setDirectory(s.OpenStructurePath.isEmpty() ? s.ProgramFolder : s.OpenStructurePath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    s.OpenStructurePath = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    emit HeaderFilesChosen(dialog.selectedFiles());
}

void CMainFrame::CycleFocusPane(bool forward)
{
    QList<QWidget*> places;
    if (CZqView* view = ActiveView())
        places.append(view);
    for (QDockWidget* dock : docks_)
        if (dock->isVisible() && !dock->visibleRegion().isEmpty())
            places.append(dock->widget());
    if (places.isEmpty())
        return;
    int current = -1;
    for (int i = 0; i < places.size(); ++i)
        if (QApplication::focusWidget() && places[i]->isAncestorOf(QApplication::focusWidget()))
            current = i;
    const int next = (current + (forward ? 1 : places.size() - 1)) % places.size();
    places[next]->setFocus();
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
    if (index >= recent.Paths().size())
        return;
    if (!OpenDocument(recent.Paths()[index]))
        recent.Remove(index);
}

void CMainFrame::ShowTabMenu(CZqChildFrame* frame, const QPoint& globalPos)
{
    QMenu menu(this);
    FillTabContextMenu(menu, tabClient_->Count(), ViewPathIsExistingFile(*frame->View()));
    if (QAction* chosen = menu.exec(globalPos))
        ExecuteViewCommand(frame->View(), chosen->data().toInt());
}

void CMainFrame::OnIdle()
{
    UpdateCommandStates();
    emptyPanes_[PaneDecode]->RefreshFor(GetActiveHexView());
    for (CZqChildFrame* frame : tabClient_->Frames())
        frame->PathBar()->UpdateState();
}
