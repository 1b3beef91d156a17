// The frame's view of the background loads: their progress and a Cancel in the status bar,
// and the tab of each document once it is loaded.
#include "app/CMainFrame.h"

#include "app/BackgroundLoads.h"
#include "document/PathBytes.h"
#include "document/CZqDocument.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace orbvane {

// The callback receives either the loaded document or an error text. It must run before
// OpenDocument can start a background load, since StartBackgroundLoad calls through loads_.
void CMainFrame::CreateBackgroundLoads()
{
    loads_ = new BackgroundLoads(
        [this](const QString& path, std::unique_ptr<CZqDocument> document, const QString& error) {
            OnLoadFinished(path, std::move(document), error);
        },
        this);
}

int CMainFrame::PendingLoads() const
{
    return loads_->Count();
}

// If the start fails, the error is shown and no progress UI appears. The timer, the progress bar
// and the Cancel button are built on the first start that succeeds and are reused after that.
void CMainFrame::StartBackgroundLoad(std::unique_ptr<CZqDocument> document, const QString& path)
{
    QString error;
    if (!loads_->Start(std::move(document), path, &error)) {
        ShowError(QStringLiteral("Failed to open file '%1'").arg(PathForDisplay(path)) + QStringLiteral("\n") + error);
        return;
    }
    if (!loadTimer_) {
        loadTimer_ = new QTimer(this);
        loadTimer_->setInterval(100);
        connect(loadTimer_, &QTimer::timeout, this, &CMainFrame::ShowLoadProgress);
        loadProgress_ = new QProgressBar(this);
        loadProgress_->setObjectName(QStringLiteral("loadProgress"));
        loadProgress_->setRange(0, 1000);
        loadProgress_->setMaximumWidth(200);
        loadProgress_->setTextVisible(false);
        cancelLoads_ = new QToolButton(this);
        cancelLoads_->setObjectName(QStringLiteral("cancelLoads"));
        cancelLoads_->setText(QStringLiteral("Cancel"));
        cancelLoads_->setToolTip(QStringLiteral("Stop loading the file"));
        connect(cancelLoads_, &QToolButton::clicked, this, &CMainFrame::CancelLoads);
        statusBar()->addWidget(loadProgress_);
        statusBar()->addWidget(cancelLoads_);
    }
    loadProgress_->show();
    cancelLoads_->show();
    loadTimer_->start();
    // Called at once, so the status bar does not wait 100 ms for the timer.
    ShowLoadProgress();
}

void CMainFrame::CancelLoads()
{
    loads_->Cancel();
}

void CMainFrame::ShowLoadProgress()
{
    if (loads_->Count() == 0)
        return;
    const BackgroundLoads::Progress progress = loads_->CurrentProgress();
    // Until the first bytes arrive the component is still preparing its buffer: busy.
    loadProgress_->setRange(0, progress.done > 0 ? 1000 : 0);
    // Scaled to 0 to 1000: 250 of 1000 bytes done shows as 250. The range of 0 to 0 shows a busy
    // bar until done is above zero.
    loadProgress_->setValue(progress.total > 0 ? int(progress.done * 1000 / progress.total) : 0);
    const QString name = PathForDisplay(PathFileName(progress.firstPath));
    // With three loads running, this reads "Loading a.bin and 2 more...".
    message_->setText(loads_->Count() == 1
                          ? QStringLiteral("Loading %1...").arg(name)
                          : QStringLiteral("Loading %1 and %2 more...").arg(name).arg(loads_->Count() - 1));
}

// When the last load ends, the progress UI goes and the current status message is set again over
// the loading text. A loaded document gets its tab and goes on the recent list.
void CMainFrame::OnLoadFinished(const QString& path, std::unique_ptr<CZqDocument> document, const QString& error)
{
    if (loads_->Count() == 0) {
        loadTimer_->stop();
        loadProgress_->hide();
        cancelLoads_->hide();
        SetStatusMessage(statusMessageId_);
    } else {
        ShowLoadProgress();
    }
    if (document) {
        AttachDocument(std::move(document));
        mru_.AddToRecentFileList(path);
        RebuildOpenButton();
    } else if (!error.isEmpty()) {
        // A cancel is the user's own doing: nothing to report.
        ShowError(QStringLiteral("Failed to open file '%1'").arg(PathForDisplay(path)) + QStringLiteral("\n") + error);
    }
}

}  // namespace orbvane
