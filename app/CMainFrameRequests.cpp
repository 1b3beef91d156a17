// The frame's requests: what views, panes and workers ask of it. Workers call these on the
// UI thread (a blocking queued call), never directly.
#include "app/CMainFrame.h"

#include "app/CZqChildFrame.h"
#include "app/CZqTabClientWnd.h"
#include "app/StatusTexts.h"
#include "dialogs/CZqFindDialog.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "panes/CZqOutputPane.h"
#include "panes/PaneIds.h"
#include "panes/ViewPane.h"

#include <QApplication>

namespace orbvane {

// Targets activeView_, the view last activated, not the tab client's current frame.
void CMainFrame::RefreshValues()
{
    viewPanes_[PaneValues]->RefreshFor(GetActiveDocumentView());
}

// Clearing lastRefreshedView_ makes the next OnViewActivated retarget the panes even for the same
// view.
void CMainFrame::RefreshStructures()
{
    lastRefreshedView_ = nullptr;
    viewPanes_[PaneStructures]->RefreshFor(GetActiveDocumentView());
}

// A null view clears all six panes.
void CMainFrame::RefreshViewPanes(CZqView* view)
{
    for (int id : {PaneValues, PaneStructures, PaneNavigation, PaneBookmarks, PaneDecode, PaneDisassembly})
        viewPanes_[id]->SetTarget(view ? view->Document() : nullptr, view);
}

// force makes the panes retarget even when the view is unchanged; otherwise they are retargeted
// only when the view differs from the last one refreshed.
void CMainFrame::OnViewActivated(bool force, CZqView* view)
{
    if (force)
        lastRefreshedView_ = nullptr;
    activeView_ = view;
    if (findDialog_)
        findDialog_->SetTargetView(view);
    if (!view) {
        lastRefreshedView_ = nullptr;
    } else if (view != lastRefreshedView_) {
        RefreshViewPanes(view);
        lastRefreshedView_ = view;
    }
    SetStatusMessage(MsgReady);
    UpdateWindowTitle();
    UpdateStatusPanes();
    UpdateCommandStates();
}

// Called before the tab is removed, so a count of 1 means the last document is closing. Otherwise
// the active view is taken again from the tab client.
void CMainFrame::OnViewClosed(CZqView* view)
{
    Q_UNUSED(view);
    lastRefreshedView_ = nullptr;
    if (tabClient_->Count() != 1) {
        activeView_ = ActiveView();
        return;
    }
    activeView_ = nullptr;
    if (findDialog_) {
        findDialog_->SetTargetView(nullptr);
        findDialog_->hide();
    }
    SetStatusMessage(MsgReady);
    RefreshViewPanes(nullptr);
    UpdateStatusPanes();
    UpdateWindowTitle();
}

void CMainFrame::OnBookmarksChanged()
{
    viewPanes_[PaneBookmarks]->RefreshFor(GetActiveDocumentView());
}

void CMainFrame::OnViewModeChanged()
{
    lastRefreshedView_ = nullptr;
    RefreshValues();
    UpdateStatusPanes();
    UpdateCommandStates();
}

void CMainFrame::OnScriptStarted()
{
    output_->ClearOutput();
}

void CMainFrame::OnScriptEnded()
{
    output_->ShowOutput(true);
}

// n is a zero-based index into the frames in the tab client's order; an index out of range returns
// false.
bool CMainFrame::ActivateDocument(int n)
{
    const QList<CZqChildFrame*> frames = tabClient_->Frames();
    if (n < 0 || n >= frames.size())
        return false;
    tabClient_->Activate(frames[n]);
    return true;
}

CZqView* CMainFrame::GetActiveDocumentView() const
{
    return activeView_;
}

void CMainFrame::SetOutputText(const QString& text)
{
    output_->SetOutputText(text);
}

// placement is a set of bit flags: OutputFreshLine starts a fresh line and OutputLineBreak appends
// CR LF.
void CMainFrame::AppendOutput(const QByteArray& text, int placement)
{
    output_->AppendOutput(text.constData(), text.size(), (placement & OutputFreshLine) != 0);
    if (placement & OutputLineBreak)
        output_->AppendOutput("\r\n", 2, false);
}

QByteArray CMainFrame::GetOutputText() const
{
    return output_->GetOutputText();
}

CZqDocument* CMainFrame::OpenInTab(const QString& path, const QString& title)
{
    CZqDocument* document = OpenDocument(path);
    if (document && !title.isEmpty())
        document->SetTitle(title);
    return document;
}

// Works only for a document that has a tab; an empty path returns false.
bool CMainFrame::SaveDocumentAs(CZqDocument* document, const QString& path)
{
    for (CZqView* view : Views())
        if (view->Document() == document)
            return !path.isEmpty() && document->DoSave(path);
    return false;
}

// Passing false for askBeforeClosing closes even a modified document without the prompt.
bool CMainFrame::CloseDocument(CZqDocument* document, bool askBeforeClosing)
{
    for (CZqView* view : Views()) {
        if (view->Document() == document) {
            document->SetAskBeforeClose(askBeforeClosing);
            return CloseView(view);
        }
    }
    return false;
}

// Nested calls are counted; the cursor is set only on the first one.
void CMainFrame::BeginBusy()
{
    if (busyCount_++ == 0)
        QApplication::setOverrideCursor(Qt::BusyCursor);
}

void CMainFrame::OnDownloadDone()
{
    // An extra call at zero is ignored; the last one restores the cursor and shows Ready.
    if (busyCount_ == 0)
        return;
    if (--busyCount_ == 0) {
        SetStatusMessage(MsgReady);
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace orbvane
