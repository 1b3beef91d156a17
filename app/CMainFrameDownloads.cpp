// The frame's downloads: "Get" and Enter in the URL box fetch the address on a worker
// thread; the body opens as a new document and its headers go to the output pane.
#include "app/CMainFrame.h"

#include "app/CZqRibbonBar.h"
#include "app/DocumentStores.h"
#include "app/DownloadJobs.h"
#include "app/ProxyCredentials.h"
#include "app/StatusTexts.h"
#include "document/CZqDocument.h"
#include "document/StoreChoice.h"
#include "docview/CZqView.h"
#include "net/FileDownload.h"
#include "panes/CZqOutputPane.h"
#include "panes/PaneIds.h"
#include "settings/SecretStore.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace orbvane {

namespace {

// The boxes hold at most this much of an address or a proxy.
constexpr int kMaxBoxText = 1023;

ProxyAccess AccessForModeBox(int index)
{
    switch (index) {
    case 1: return ProxyAccess::Direct;
    case 2: return ProxyAccess::Named;
    default: return ProxyAccess::System;
    }
}

void AddUnlessListed(QComboBox* box, const QString& text, bool select)
{
    int index = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->insertItem(0, text);
        index = 0;
    }
    if (select)
        box->setCurrentIndex(index);
}

// The proxy box lists addresses without their passwords (item data) and shows each with its
// password masked (item text).
void AddProxyUnlessListed(QComboBox* box, const QString& address, bool select)
{
    int index = box->findData(address, Qt::UserRole, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->insertItem(0, MaskedProxy(address), address);
        index = 0;
    }
    if (select)
        box->setCurrentIndex(index);
}

// Enter in the URL box means "Get". The key is taken here: a line edit lets Return travel on
// to its combo box, which hands it back to the line edit, and the press would count twice.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onEnter_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onEnter_;
};

}  // namespace

void CMainFrame::ConnectWebBoxes()
{
    // The boxes list what was fetched, not every line typed.
    ribbon_->UrlBox()->setInsertPolicy(QComboBox::NoInsert);
    ribbon_->ProxyAddressBox()->setInsertPolicy(QComboBox::NoInsert);
    // The key reaches the combo box when it holds the focus, the line edit when it does.
    auto* filter = new EnterFilter(ribbon_->UrlBox(), [this] { ExecuteCommand(CommandId::WebGet); });
    ribbon_->UrlBox()->installEventFilter(filter);
    ribbon_->UrlBox()->lineEdit()->installEventFilter(filter);
}

void CMainFrame::ListProxies(const QStringList& addresses, int selected, const QHash<QString, QString>& passwords)
{
    for (auto it = passwords.begin(); it != passwords.end(); ++it)
        SecretStore::Instance().Put(ProxySecretKey(it.key()), it.value());
    QComboBox* box = ribbon_->ProxyAddressBox();
    for (const QString& address : addresses)
        box->addItem(MaskedProxy(address), address);
    box->setCurrentIndex(selected);
}

QStringList CMainFrame::ListedProxies() const
{
    QStringList addresses;
    const QComboBox* box = ribbon_->ProxyAddressBox();
    for (int i = 0; i < box->count(); ++i) {
        const QVariant address = box->itemData(i);
        addresses.append(address.isValid() ? address.toString() : SplitProxyPassword(box->itemText(i)).address);
    }
    return addresses;
}

QString CMainFrame::ProxyForTransfer()
{
    QComboBox* box = ribbon_->ProxyAddressBox();
    const QString text = box->currentText().trimmed().left(kMaxBoxText);
    const int index = box->currentIndex();
    ProxyParts parts;
    if (index >= 0 && box->itemText(index) == text && box->itemData(index).isValid()) {
        // A listed entry: its password comes from the secret store, or from the user once a
        // session when no secret service keeps it.
        parts = SplitProxyPassword(box->itemData(index).toString());
        if (parts.hasUser)
            parts.password = SecretStore::Instance().Get(ProxySecretKey(parts.address));
        if (parts.password.isNull() && parts.hasUser) {
            bool ok = false;
            parts.password = QInputDialog::getText(this, QStringLiteral("Proxy Password"),
                                                   QStringLiteral("Password for %1 (kept for this session only: no "
                                                                  "secret service answered):")
                                                       .arg(parts.address),
                                                   QLineEdit::Password, QString(), &ok);
            if (ok)
                SecretStore::Instance().Put(ProxySecretKey(parts.address), parts.password);
        }
    } else {
        parts = SplitProxyPassword(text);
        if (!parts.password.isEmpty())
            SecretStore::Instance().Put(ProxySecretKey(parts.address), parts.password);
    }
    return JoinProxyPassword(parts.address, parts.password);
}

void CMainFrame::StartDownload(const std::function<void(DownloadRequest&)>& adjust)
{
    if (!ribbon_)
        return;
    QComboBox* urlBox = ribbon_->UrlBox();
    DownloadRequest request;
    request.url = urlBox->currentText().trimmed().left(kMaxBoxText).toStdString();
    request.access = AccessForModeBox(ribbon_->ProxyModeBox()->currentIndex());
    if (request.access == ProxyAccess::Named)
        request.proxy = ProxyForTransfer().toStdString();
    request.verifyCertificates = GetSettings().WebIgnoreCertificateErrors == 0;
    if (adjust)
        adjust(request);
    if (!downloads_)
        downloads_ = new DownloadJobs([this](const std::shared_ptr<CFileDownloadJob>& job) { OnDownloadFinished(*job); },
                                      this);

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

void CMainFrame::ShowDownloadProgress()
{
    if (DownloadsRunning() == 0 || statusMessageId_ != MsgConnecting)
        return;
    const int64_t received = downloads_->Received();
    if (received > 0)
        message_->setText(StatusMessageText(MsgConnecting) + QStringLiteral("  %1 bytes received")
                                                                 .arg(QLocale::system().toString(qlonglong(received))));
}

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
    OnDownloadDone();
}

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
    document->Store().LoadFrom(Offset(body.Size()), [&body](uint8_t* out, Offset count) {
        return Offset(body.Take(out, size_t(count)));
    });
    body.Clear();
    document->SetTitle(QString::fromStdString(TitleFromUrl(result.url)));
    document->SetUrl(url);
    document->SetModifiedFlag(false);
    CZqView* view = AttachDocument(std::move(document));
    view->SetViewMode(text ? ViewMode::Text : ViewMode::Hex);

    AddUnlessListed(ribbon_->UrlBox(), url, false);
    if (job.Request().access == ProxyAccess::Named)
        AddProxyUnlessListed(ribbon_->ProxyAddressBox(),
                             SplitProxyPassword(QString::fromStdString(job.Request().proxy)).address, true);
    StoreWebSettings();
    if (!result.responseHeaders.empty()) {
        SetOutputText(QString::fromLatin1(result.responseHeaders.data(), qsizetype(result.responseHeaders.size())));
        ShowPane(PaneOutput);
    }
    if (!result.inflateError.empty())
        QMessageBox::warning(this, QStringLiteral("Orbvane"),
                             QStringLiteral("The gzip body of %1 did not inflate completely; the document holds what "
                                            "was inflated before the fault.\n%2")
                                 .arg(url, QString::fromStdString(result.inflateError)));
}

}  // namespace orbvane
