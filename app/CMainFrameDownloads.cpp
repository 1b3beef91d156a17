// The frame's downloads: "Get" and Enter in the URL box fetch the address of the web boxes on
// a worker thread; the body opens as a new document and its headers go to the output pane.
#include "app/CMainFrame.h"

#include "app/CZqRibbonBar.h"
#include "app/DocumentStores.h"
#include "app/DownloadJobs.h"
#include "app/StatusTexts.h"
#include "app/WebBoxes.h"
#include "document/CZqDocument.h"
#include "document/StoreChoice.h"
#include "docview/CZqView.h"
#include "net/FileDownload.h"
#include "panes/CZqOutputPane.h"
#include "panes/PaneIds.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace orbvane {

// Must run after the ribbon is built, since it reads the ribbon's boxes. Enter in the URL box runs
// the same command as the Get button.
void CMainFrame::ConnectWebBoxes()
{
    web_ = std::make_unique<WebBoxes>(ribbon_->UrlBox(), ribbon_->ProxyModeBox(), ribbon_->ProxyAddressBox(), this);
    web_->OnEnter([this] { ExecuteCommand(CommandId::WebGet); });
}

// The passwords are keyed by proxy address and handed on to the web boxes with the list.
void CMainFrame::ListProxies(const QStringList& addresses, int selected, const QHash<QString, QString>& passwords)
{
    web_->ListProxies(addresses, selected, passwords);
}

QStringList CMainFrame::ListedProxies() const
{
    return web_->ListedProxies();
}

QString CMainFrame::ProxyForTransfer()
{
    return web_->ProxyForTransfer();
}

// Builds the request from the web boxes and lets adjust change it last. The jobs object, the
// progress timer and the cancel button are made on the first download and reused afterwards.
void CMainFrame::StartDownload(const std::function<void(DownloadRequest&)>& adjust)
{
    if (!ribbon_)
        return;
    DownloadRequest request = web_->Request();
    // The setting is inverted: 0 means certificates are verified, and any other value turns
    // verification off.
    request.verifyCertificates = GetSettings().WebIgnoreCertificateErrors == 0;
    if (adjust)
        adjust(request);
    if (!downloads_)
        downloads_ = new DownloadJobs([this](const std::shared_ptr<CFileDownloadJob>& job) { OnDownloadFinished(*job); },
                                      this);

    // Counted; each finished job calls OnDownloadDone to balance this call.
    BeginBusy();
    SetStatusMessage(MsgConnecting);
    if (!downloadTimer_) {
        downloadTimer_ = new QTimer(this);
        downloadTimer_->setInterval(200);
        connect(downloadTimer_, &QTimer::timeout, this, &CMainFrame::ShowDownloadProgress);
    }
    if (!cancelDownloads_) {
        cancelDownloads_ = new QToolButton(this);
        cancelDownloads_->setText(QStringLiteral("Cancel Download"));
        cancelDownloads_->setToolTip(QStringLiteral("Stop the downloads that are running"));
        connect(cancelDownloads_, &QToolButton::clicked, this, &CMainFrame::CancelDownloads);
        statusBar()->addWidget(cancelDownloads_);
    }
    cancelDownloads_->show();
    downloadTimer_->start();
    downloads_->Start(std::move(request));
}

void CMainFrame::CancelDownloads()
{
    if (downloads_)
        downloads_->Cancel();
}

int CMainFrame::DownloadsRunning() const
{
    return downloads_ ? downloads_->Count() : 0;
}

// Writes only while the Connecting message is up, so another status message is not overwritten.
// The count is formatted in the system locale, for example "1,234,567 bytes received".
void CMainFrame::ShowDownloadProgress()
{
    if (DownloadsRunning() == 0 || statusMessageId_ != MsgConnecting)
        return;
    const int64_t received = downloads_->Received();
    if (received > 0)
        message_->setText(StatusMessageText(MsgConnecting) + QStringLiteral("  %1 bytes received")
                                                                 .arg(QLocale::system().toString(qlonglong(received))));
}

// The timer stops and the cancel button hides once no job is counted any more.
void CMainFrame::OnDownloadFinished(CFileDownloadJob& finished)
{
    if (downloads_->Count() == 0) {
        downloadTimer_->stop();
        cancelDownloads_->hide();
    }
    const DownloadResult& result = finished.Result();
    if (!result.ok) {
        // A cancel is the user's own doing: nothing to report.
        if (!result.cancelled)
            QMessageBox::warning(this, QStringLiteral("Orbvane"),
                                 QStringLiteral("The download of %1 failed:\n%2")
                                     .arg(QString::fromStdString(result.url.empty() ? finished.Request().url : result.url),
                                          QString::fromStdString(result.error)));
    } else {
        OpenDownloadResult(finished);
    }
    // Runs for failures and cancels too, so the busy cursor and count stay balanced.
    OnDownloadDone();
}

// The first 1024 bytes of the body decide whether it is treated as text or binary.
void CMainFrame::OpenDownloadResult(CFileDownloadJob& job)
{
    const DownloadResult& result = job.Result();
    DownloadBody& body = job.Body();
    const QString url = QString::fromStdString(result.url);
    const std::string head = body.Head(1024);
    const bool text = DownloadLooksLikeText(reinterpret_cast<const uint8_t*>(head.data()), head.size());

    // Colouring is for text of a size where it is worth its style bytes; a binary body is
    // shown in hex and needs none.
    const bool styled = text && body.Size() <= kStyledUpTo;
    // Block by block from the received body into the store.
    std::unique_ptr<CZqDocument> document = MakeDocument(styled ? StoreKind::StyledText : StoreKind::PlainText, this);
    // The store pulls count bytes at a time; each call returns how many bytes Take moved out of
    // the body.
    document->Store().LoadFrom(Offset(body.Size()), [&body](uint8_t* out, Offset count) {
        return Offset(body.Take(out, size_t(count)));
    });
    // The received body is cleared once its bytes are in the store.
    body.Clear();
    document->SetTitle(QString::fromStdString(TitleFromUrl(result.url)));
    document->SetUrl(url);
    document->SetModifiedFlag(false);
    CZqView* view = AttachDocument(std::move(document));
    view->SetViewMode(text ? ViewMode::Text : ViewMode::Hex);

    // Only a successful download is remembered in the web boxes and written to the settings.
    web_->Remember(job.Request(), url);
    StoreWebSettings();
    if (!result.responseHeaders.empty()) {
        // The header bytes are read as Latin-1.
        SetOutputText(QString::fromLatin1(result.responseHeaders.data(), qsizetype(result.responseHeaders.size())));
        ShowPane(PaneOutput);
    }
    // The warning comes after the tab is open, so the partly inflated body is already on screen.
    if (!result.inflateError.empty())
        QMessageBox::warning(this, QStringLiteral("Orbvane"),
                             QStringLiteral("The gzip body of %1 did not inflate completely; the document holds what "
                                            "was inflated before the fault.\n%2")
                                 .arg(url, QString::fromStdString(result.inflateError)));
}

}  // namespace orbvane
