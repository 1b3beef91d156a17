// The frame's documents: creating, opening, saving and closing them with their tabs.
#include "app/CMainFrame.h"

#include "app/BackgroundLoads.h"
#include "app/CZqChildFrame.h"
#include "app/DiskWatch.h"
#include "app/DocumentStores.h"
#include "app/FileDialogs.h"
#include "document/PathBytes.h"
#include "app/CZqPathToolbar.h"
#include "app/CZqTabClientWnd.h"
#include "app/StartupGuard.h"
#include "document/ByteSnapshot.h"
#include "document/CZqDocument.h"
#include "document/StoreChoice.h"
#include "formats/VbaProject.h"
#include "docview/CZqView.h"
#include "panes/PaneIds.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "textview/CZqTextControl.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <QTimer>
#include <QTabWidget>
#include <chrono>
#include <memory>
#include <mutex>

namespace orbvane {

// Wraps an owned document in a new child frame and returns that frame's view. The frame takes the
// document, so the raw pointer kept here is usable only while the frame lives. Every tab's
// document passes through here: its own signals and its view's signals are wired to the frame, the
// tab is added, and the keyboard focus moves into the new view.
CZqView* CMainFrame::AttachDocument(std::unique_ptr<CZqDocument> owned)
{
    CZqDocument* document = owned.get();
    // The path toolbar setting is read once, here, as the frame is built.
    auto* frame = new CZqChildFrame(std::move(owned), GetSettings().PathToolbarEnabled != 0);
    CZqView* view = frame->View();
    // A new view takes the frame's current hex-overwrite and text-overtype modes, so a fresh tab
    // types the way the others do.
    view->SetTypingModes(hexOverwrite_, textOvertype_);
    connect(document, &CZqDocument::TitleChanged, this, [this, view] { UpdateTitles(view); });
    connect(document, &CZqDocument::ModifiedChanged, this, [this, view] { UpdateTitles(view); });
    // A save under a new name may ask to go on the recent list. Either way the tab title changes,
    // and the disk watch is told to follow again, as after any document is added or removed.
    connect(document, &CZqDocument::PathChanged, this, [this, view](const QString& path, bool addToRecent) {
        if (addToRecent) {
            mru_.AddToRecentFileList(path);
            RebuildOpenButton();
        }
        UpdateTitles(view);
        diskWatch_->Follow();
    });
    // The bookmarks pane shows only the active view's bookmarks, so a change in a background tab
    // just refreshes the command states.
    connect(document, &CZqDocument::BookmarksChanged, this, [this, view] {
        if (view == ActiveView())
            OnBookmarksChanged();
        ScheduleCommandUpdate();
    });
    // Undo, Redo, Save and the edit commands follow the document and the selection.
    connect(document, &CZqDocument::BytesChanged, this, &CMainFrame::ScheduleCommandUpdate);
    connect(document, &CZqDocument::ModifiedChanged, this, &CMainFrame::ScheduleCommandUpdate);
    connect(document, &CZqDocument::PathChanged, this, &CMainFrame::ScheduleCommandUpdate);
    view->SetViewHost(this);
    view->SetOwnModeShortcuts(false);  // the frame's Ctrl+H / Ctrl+T serve
    // Commands from the controls' context menus that the frame owns (save, find, ...).
    connect(view, &CZqView::CommandForwarded, this, &CMainFrame::ExecuteCommand);
    connect(view, &CZqView::ViewModeChanged, this, &CMainFrame::OnViewModeChanged);
    connect(view, &CZqView::OpenAtLineRequested, this, &CMainFrame::OpenAtLine);
    connect(view, &CZqView::TextViewRefused, this, [this](const QString& reason) {
        QMessageBox::information(this, QStringLiteral("Orbvane"), reason);
    });
    // The values pane and status panes read at the selection, so both follow each move of it in
    // the hex view.
    connect(view, &CZqView::SelectionChanged, this, [this] {
        UpdateStatusPanes();
        RefreshValues();
        ScheduleCommandUpdate();
    });
    // The text control reports caret moves and selection changes on its own, apart from the view's
    // SelectionChanged.
    connect(view->TextControl(), &QsciScintilla::cursorPositionChanged, this, &CMainFrame::UpdateStatusPanes);
    connect(view->TextControl(), &QsciScintilla::selectionChanged, this, [this] {
        UpdateStatusPanes();
        ScheduleCommandUpdate();
    });
    // The lambda captures this frame's view, so a path bar command acts on its own tab even when
    // another tab is active.
    connect(frame->PathBar(), &CZqPathToolbar::CommandRequested, this,
            [this, view](CommandId id) { ExecuteViewCommand(view, id); });
    // The tab starts with the display title, for example "data.bin*" for a document already marked
    // modified.
    tabClient_->AddFrame(frame, DisplayTitle(*document));
    diskWatch_->Follow();
    UpdateTitles(view);
    ScheduleCommandUpdate();
    // The user types into the bytes at once, without a click, also when the window gets the
    // keys back only later (after the Open dialog): not to where they were before it.
    view->VisibleControl()->setFocus();
    // The new view's control is also kept in savedFocus_, so whatever reads it finds this control
    // and not the one focused before.
    savedFocus_ = view->VisibleControl();
    // Emitted only once the tab exists and every connection is made.
    emit DocumentAdded(document);
    return view;
}

void CMainFrame::OpenAtLine(const QString& path, int line)
{
    // Text that merely looks like a file reference opens nothing and asks nothing.
    if (!PathIsFile(path))
        return;
    CZqDocument* document = OpenDocument(path);
    CZqView* view = ActiveView();
    // The active view must hold the document just returned; line must be at least 1 because
    // GoToLine takes line - 1.
    if (!document || !view || view->Document() != document || line < 1)
        return;
    // After the double click is through: the click's own handling would take the focus back.
    QPointer<CZqView> target(view);
    // The QPointer turns the deferred step into nothing if the tab closes before the event loop
    // runs it.
    QTimer::singleShot(0, this, [target, line] {
        if (!target)
            return;
        target->SetViewMode(ViewMode::Text);
        target->TextControl()->GoToLine(line - 1);
        target->TextControl()->setFocus();
    });
}

// Opens or activates the file and selects length bytes from offset. A negative length counts as 0
// and leaves just a caret: offset 16 with length -3 selects 16 to 16.
void CMainFrame::OpenAtOffset(const QString& path, qint64 offset, qint64 length)
{
    if (!PathIsFile(path))
        return;
    CZqDocument* document = OpenDocument(path);
    CZqView* view = ActiveView();
    if (!document || !view || view->Document() != document || offset < 0)
        return;
    QPointer<CZqView> target(view);
    const auto select = [target, offset, length] {
        if (target)
            target->SelectRange(offset, offset + std::max<qint64>(length, 0));
    };
    // Selected at once, so the view shows it straight away, and once more from the event loop.
    select();
    // Again after a double click is through: the click's own handling would move the caret.
    QTimer::singleShot(0, this, select);
}

// Appends a star to a modified document's title: "a.bin" becomes "a.bin*". ExtractVbaScripts
// strips such stars again.
QString CMainFrame::DisplayTitle(const CZqDocument& document)
{
    return document.IsModified() ? document.GetTitle() + QLatin1Char('*') : document.GetTitle();
}

// Removes a view's tab and destroys its frame later. The panes are told first, then the tab goes,
// then the disk watch follows the smaller set of documents.
void CMainFrame::DetachView(CZqView* view)
{
    // Reported while its tab still counts, as the view does before its window goes.
    OnViewClosed(view);
    // Looked up while the tab client still lists the frame.
    CZqChildFrame* frame = ChildFrameOf(view);
    tabClient_->RemoveFrame(frame);
    diskWatch_->Follow();
    // Focus changes while the view's window goes must not reach it.
    if (activeView_ == view)
        activeView_ = nullptr;
    // A view may ask to be closed from its own menus: it goes once they have returned.
    frame->hide();
    // deleteLater destroys the frame, and with it the view and the document handed to it, once
    // control is back in the event loop; hide takes it off screen at once.
    frame->deleteLater();
    ScheduleCommandUpdate();
}

// Refreshes a view's tab title and path, its path bar, and the window title when it is the active
// view. It returns quietly for a view whose frame is no longer listed.
void CMainFrame::UpdateTitles(CZqView* view)
{
    CZqChildFrame* frame = ChildFrameOf(view);
    if (!frame)
        return;
    tabClient_->SetTitle(frame, DisplayTitle(*view->Document()), view->Document()->GetPathName());
    frame->PathBar()->UpdateState();
    if (view == ActiveView())
        UpdateWindowTitle();
}

// Searches the frames of the tab client in order; gives null for a view that has no tab.
CZqChildFrame* CMainFrame::ChildFrameOf(CZqView* view) const
{
    for (CZqChildFrame* frame : tabClient_->Frames())
        if (frame->View() == view)
            return frame;
    return nullptr;
}

// Gives only the tab widget of the active group.
QTabWidget* CMainFrame::Tabs() const
{
    return tabClient_->ActiveGroup();
}

// Follows the tab client's active frame, which can differ from activeView_, the view last passed
// to OnViewActivated.
CZqView* CMainFrame::ActiveView() const
{
    CZqChildFrame* frame = tabClient_->ActiveFrame();
    return frame ? frame->View() : nullptr;
}

QList<CZqView*> CMainFrame::Views() const
{
    QList<CZqView*> views;
    for (CZqChildFrame* frame : tabClient_->Frames())
        views.append(frame->View());
    return views;
}

// Documents with an empty path name, such as new ones, are left out.
QStringList CMainFrame::OpenPaths() const
{
    QStringList paths;
    for (CZqView* view : Views())
        if (!view->Document()->GetPathName().isEmpty())
            paths.append(view->Document()->GetPathName());
    return paths;
}

// The counter goes up before it is used: the first new document is "Untitled 1", the next
// "Untitled 2".
CZqDocument* CMainFrame::NewDocument()
{
    std::unique_ptr<CZqDocument> document = MakeDocument(StoreKind::StyledText, this);
    document->OnNewDocument(QStringLiteral("Untitled %1").arg(++untitledCount_));
    return AttachDocument(std::move(document))->Document();
}

// Opens each VBA module of the active document as a new text tab and reports problems in the
// output pane. It returns the views it opened, which is empty when there is no active view, when
// the lock wait times out, or when no modules are found.
QList<CZqView*> CMainFrame::ExtractVbaScripts()
{
    QList<CZqView*> opened;
    CZqView* active = ActiveView();
    if (!active)
        return opened;
    CZqDocument* source = active->Document();
    IByteStore& store = source->Store();
    VbaExtraction found;
    SnapshotPtr snapshot;
    {
        // A script holding the document is waited for briefly, as the summaries do.
        std::unique_lock<DocumentLock> lock(store.Lock(), std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(200))) {
            SetOutputText(tr("A script is using the document; extract the VBA macros again when it ends."));
            ShowPane(PaneOutput);
            return opened;
        }
        snapshot = store.TakeSnapshot();
    }
    // Read in windows: a document of any size, edited or not, costs the sectors read.
    found = ExtractVbaModules(*snapshot);
    // Stars are stripped from the end before trimming: "Book.xls*" gives "Book.xls".
    QString title = source->GetTitle();
    while (title.endsWith('*'))
        title.chop(1);
    title = title.trimmed();

    QStringList report;
    if (!found.compoundFile)
        report << tr("%1 is not an OLE2 compound file: it has no VBA macros.").arg(title);
    else if (found.modules.empty() && found.problems.empty())
        report << tr("%1 has no VBA macros.").arg(title);
    for (const std::string& problem : found.problems)
        report << tr("%1: %2").arg(title, QString::fromStdString(problem));
    for (const VbaModule& module : found.modules) {
        const QString name = QString::fromStdString(module.name);
        // A module with a problem is still opened, with whatever source it yielded, and the
        // problem is added to the report.
        if (!module.problem.empty())
            report << tr("%1, module %2: %3").arg(title, name, QString::fromStdString(module.problem));
        std::unique_ptr<CZqDocument> document = MakeDocument(StoreKind::StyledText, this);
        document->Store().LoadBytes(reinterpret_cast<const uint8_t*>(module.source.data()), Offset(module.source.size()));
        document->SetTitle(tr("%1 - %2").arg(name, title));
        // Marked unmodified so that closing the tab does not prompt, because AskToSave asks only
        // about modified documents.
        document->SetModifiedFlag(false);
        CZqView* view = AttachDocument(std::move(document));
        view->ResetAfterLoad();
        view->SetViewMode(ViewMode::Text);
        // The lexer is picked as for a file named after the module, for example "Module1.bas".
        view->TextControl()->ChooseLexerForFileName(name + QStringLiteral(".bas"));
        opened << view;
    }
    if (!report.isEmpty()) {
        SetOutputText(report.join('\n'));
        ShowPane(PaneOutput);
    }
    return opened;
}

// The path is made absolute and compared as an exact string with each open document. A match is
// activated and returned. The result is null for a background load and for a failed open.
CZqDocument* CMainFrame::OpenDocument(const QString& path)
{
    const QString full = AbsolutePath(path);
    for (CZqView* view : Views()) {
        if (view->Document()->GetPathName() == full) {
            tabClient_->Activate(ChildFrameOf(view));
            return view->Document();
        }
    }
    // The store fits the file: its size and head decide (an unreadable file fails below).
    const OpenPlan plan = PlanOpen(full);
    // A background load still gives null here; its tab comes from OnLoadFinished. A second request
    // for a path that is already loading is dropped.
    if (plan.inBackground) {
        if (!loads_->IsLoading(full))  // else already on its way
            StartBackgroundLoad(MakeDocument(plan.kind, this), full);
        return nullptr;
    }
    std::unique_ptr<CZqDocument> document = MakeDocument(plan.kind, this);
    // On failure the unique_ptr destroys the new document when this returns.
    if (!document->OnOpenDocument(full))
        return nullptr;
    CZqView* added = AttachDocument(std::move(document));
    // The path goes on the recent list only after a successful synchronous open.
    mru_.AddToRecentFileList(full);
    RebuildOpenButton();
    return added->Document();
}

// Failures and background loads give nothing back here.
void CMainFrame::OpenDocuments(const QStringList& paths)
{
    for (const QString& path : paths)
        OpenDocument(path);
}

// Returns true when the view may close: the document is unmodified, it asks not to be asked, the
// user answers No, or the user answers Yes and the save succeeds. Cancel or a failed save keeps it
// open.
bool CMainFrame::AskToSave(CZqView* view)
{
    CZqDocument* document = view->Document();
    if (!document->IsModified() || !document->AskBeforeClose())
        return true;
    const QString name = document->GetTitle();
    const auto answer = QMessageBox::question(this, QStringLiteral("Orbvane"),
                                              QStringLiteral("Save changes to %1?").arg(name),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    return answer == QMessageBox::No || document->DoSave(document->GetPathName());
}

// Returns false for a null view or one with no tab.
bool CMainFrame::CloseView(CZqView* view)
{
    if (!view || !ChildFrameOf(view))
        return false;
    const bool closed = AskToSave(view);
    if (closed) {
        DetachView(view);
        emit DocumentClosed();
    }
    // Whether the prompt closed the document or not, the keys go back to a document.
    if (CZqView* active = ActiveView())
        active->VisibleControl()->setFocus();
    return closed;
}

// Goes tab by tab and brings each modified one to the front before asking, so the user sees which
// document the question is about. It stops at the first Cancel or failed save; saves already made
// stay made.
bool CMainFrame::SaveModifiedDocuments()
{
    for (CZqView* view : Views()) {
        if (view->Document()->IsModified())
            tabClient_->Activate(ChildFrameOf(view));
        if (!AskToSave(view))
            return false;
    }
    return true;
}

void CMainFrame::CloseAllDocuments()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The session list is written before any tab goes, because OpenPaths reads the open views.
    if (GetSettings().SaveSessionBeforeClose) {
        // The unique_ptr deletes the QSettings at the end of the block, and its destructor writes
        // the pending change.
        std::unique_ptr<QSettings> store(OpenUserSettingsFile());
        WriteOpenFileList(*store, OpenPaths());
    }
    // Views returns a list copied before the loop, so removing frames does not disturb the
    // iteration.
    for (CZqView* view : Views())
        DetachView(view);
    QApplication::restoreOverrideCursor();
}

// The path is not used; Yes is the default answer.
bool CMainFrame::AskRemoveWriteProtection(const QString&)
{
    return QMessageBox::warning(this, QStringLiteral("Warning"),
                                QStringLiteral("The File is write-protected, remove the protection?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

QString CMainFrame::AskSaveAsPath(const QString& proposedName)
{
    return FileDialogs::PromptSaveAs(this, proposedName);
}

// cutShort picks which message is shown. No is the default, so Enter does not overwrite the file;
// the text says No means saving under another name.
bool CMainFrame::AskSaveOverChangedFile(const QString& path, bool cutShort)
{
    const QString what = cutShort ? QStringLiteral("Another program cut '%1' short since Orbvane read it: the bytes it "
                                                   "removed could no longer be read and show as zeros.")
                                  : QStringLiteral("Another program changed '%1' since Orbvane read it.");
    return QMessageBox::warning(this, QStringLiteral("Orbvane"),
                                what.arg(path) + QStringLiteral("\n\nWrite over it with what Orbvane shows? "
                                                                "(No: save under another name.)"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// Removed goes only to the output pane. CutShort warns in a dialog. Changed keeps a modified
// document as it is and offers to reload an unmodified one.
void CMainFrame::OnDiskChange(CZqDocument& document, DiskChange change)
{
    const QString path = document.GetPathName();
    switch (change) {
    case DiskChange::None:
        return;
    case DiskChange::Removed:
        // The placement flags make the note start on a fresh line and end with a line break (see
        // AppendOutput).
        AppendOutput(QStringLiteral("'%1' was removed or renamed by another program. Orbvane still shows its bytes; "
                                    "Save writes them there again.").arg(path).toUtf8(), OutputFreshLine | OutputLineBreak);
        return;
    case DiskChange::CutShort:
        QMessageBox::warning(this, QStringLiteral("Orbvane"),
                             QStringLiteral("Another program cut '%1' short while it was open: the bytes it removed "
                                            "can no longer be read and show as zeros. Save As keeps what Orbvane "
                                            "shows; Save asks before writing over the file.").arg(path));
        return;
    case DiskChange::Changed:
        break;
    }
    if (document.IsModified()) {
        QMessageBox::warning(this, QStringLiteral("Orbvane"),
                             QStringLiteral("Another program changed '%1'. Your changes in Orbvane are kept and not "
                                            "saved; Save asks before writing over the other program's version.").arg(path));
        return;
    }
    QPointer<CZqDocument> alive(&document);
    const auto answer = QMessageBox::question(this, QStringLiteral("Orbvane"),
                                              QStringLiteral("Another program changed '%1'. Reload it?").arg(path),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The question waited for the user: the document may have gone or been changed since.
    if (answer == QMessageBox::Yes && alive && !alive->IsModified())
        alive->OnOpenDocument(path);
}

void CMainFrame::ShowError(const QString& message)
{
    QMessageBox::critical(this, QStringLiteral("Orbvane"), message);
}

}  // namespace orbvane
