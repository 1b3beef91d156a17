// The frame's background loads: large files read on a thread of their own, with their
// progress and a Cancel in the status bar, and their tab added once they are complete.
#include "app/CMainFrame.h"

#include "document/CZqDocument.h"
#include "textview/DocumentLoader.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace orbvane {

void CMainFrame::StartBackgroundLoad(std::unique_ptr<CZqDocument> document, const QString& path)
{
    auto* loader = new DocumentLoader(std::move(document), path, this);
    QString error;
    if (!loader->Start(&error)) {
        delete loader;
        ShowError(QStringLiteral("Failed to open file '%1'").arg(path) + QStringLiteral("\n") + error);
        return;
    }
    connect(loader, &DocumentLoader::Finished, this,
            [this, loader](bool ok, const QString& failure) { OnLoadFinished(loader, ok, failure); });
    loads_.push_back(loader);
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
    ShowLoadProgress();
}

void CMainFrame::CancelLoads()
{
    for (DocumentLoader* loader : loads_)
        loader->Cancel();
}

void CMainFrame::ShowLoadProgress()
{
    if (loads_.empty())
        return;
    Offset done = 0, total = 0;
    for (const DocumentLoader* loader : loads_) {
        done += loader->BytesRead();
        total += loader->BytesTotal();
    }
    // Until the first bytes arrive the component is still preparing its buffer: busy.
    loadProgress_->setRange(0, done > 0 ? 1000 : 0);
    loadProgress_->setValue(total > 0 ? int(done * 1000 / total) : 0);
    const QString name = QFileInfo(loads_.front()->Path()).fileName();
    message_->setText(loads_.size() == 1 ? QStringLiteral("Loading %1...").arg(name)
                                         : QStringLiteral("Loading %1 and %2 more...").arg(name).arg(loads_.size() - 1));
}

void CMainFrame::OnLoadFinished(DocumentLoader* loader, bool ok, const QString& error)
{
    loads_.erase(std::remove(loads_.begin(), loads_.end(), loader), loads_.end());
    const QString path = loader->Path();
    std::unique_ptr<CZqDocument> document = ok ? loader->TakeDocument() : nullptr;
    loader->deleteLater();
    if (loads_.empty()) {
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
        ShowError(QStringLiteral("Failed to open file '%1'").arg(path) + QStringLiteral("\n") + error);
    }
}

}  // namespace orbvane
