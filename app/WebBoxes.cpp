#include "app/WebBoxes.h"

#include "app/ProxyCredentials.h"
#include "settings/SecretStore.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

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

// Keeps what the user types in the proxy box while the box shows its password as bullets. The
// box's own text is what is shown; the typed text lives here and is asked for by the transfer.
class ProxyTyping : public QObject {
public:
    explicit ProxyTyping(QLineEdit* edit) : QObject(edit), edit_(edit)
    {
        // The box's own text, not the signal's: Qt may announce an edit after Edited has
        // masked it.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            previous_ = current_;
            current_ = edit_->text();
        });
        connect(edit, &QLineEdit::textEdited, this, &ProxyTyping::Edited);
        current_ = edit->text();
    }

    // The typed text when the box still shows our masked form of it; otherwise the box's text
    // (an entry chosen from the list, or text set by the program).
    QString Typed() const { return edit_->text() == shown_ ? typed_ : edit_->text(); }

private:
    void Edited(const QString& shownAfter)
    {
        // The box's text before this edit, whichever of its two signals came first.
        const QString before = current_ == shownAfter ? previous_ : current_;
        // The program may have changed the box since the last edit (an entry chosen from the
        // list): start from that.
        if (before != shown_) {
            shown_ = before;
            typed_ = before;
        }
        const int caret = edit_->cursorPosition();
        typed_ = ApplyMaskedEdit(typed_, shown_, shownAfter, caret);
        shown_ = ProxyTypingMask(typed_);
        if (shown_ != shownAfter) {
            const QSignalBlocker noEcho(edit_);
            edit_->setText(shown_);
            edit_->setCursorPosition(caret);
        }
        previous_ = current_ = shown_;
    }

    QLineEdit* edit_;
    QString typed_;
    QString shown_;
    QString previous_;
    QString current_;
};

WebBoxes::WebBoxes(QComboBox* url, QComboBox* mode, QComboBox* proxy, QWidget* dialogParent)
    : url_(url), mode_(mode), proxy_(proxy), dialogParent_(dialogParent)
{
    // The boxes list what was fetched, not every line typed.
    url_->setInsertPolicy(QComboBox::NoInsert);
    proxy_->setInsertPolicy(QComboBox::NoInsert);
    if (proxy_->lineEdit())
        proxyTyping_ = new ProxyTyping(proxy_->lineEdit());
}

void WebBoxes::OnEnter(std::function<void()> onEnter)
{
    // The key reaches the combo box when it holds the focus, the line edit when it does.
    auto* filter = new EnterFilter(url_, std::move(onEnter));
    url_->installEventFilter(filter);
    url_->lineEdit()->installEventFilter(filter);
}

void WebBoxes::Fill(const WebSettings& web)
{
    url_->addItems(web.urls);
    url_->setCurrentIndex(web.url);
    mode_->setCurrentIndex(web.accessMode);
    ListProxies(web.proxies, web.proxy, web.proxyPasswords);
}

WebSettings WebBoxes::Current() const
{
    WebSettings web;
    for (int i = 0; i < url_->count(); ++i)
        web.urls.append(url_->itemText(i));
    web.url = url_->currentIndex();
    web.accessMode = mode_->currentIndex();
    web.proxies = ListedProxies();
    web.proxy = proxy_->currentIndex();
    return web;
}

void WebBoxes::ListProxies(const QStringList& addresses, int selected, const QHash<QString, QString>& passwords)
{
    for (auto it = passwords.begin(); it != passwords.end(); ++it)
        SecretStore::Instance().Put(ProxySecretKey(it.key()), it.value());
    QComboBox* box = proxy_;
    for (const QString& address : addresses)
        box->addItem(MaskedProxy(address), address);
    box->setCurrentIndex(selected);
}

QStringList WebBoxes::ListedProxies() const
{
    QStringList addresses;
    const QComboBox* box = proxy_;
    for (int i = 0; i < box->count(); ++i) {
        const QVariant address = box->itemData(i);
        addresses.append(address.isValid() ? address.toString() : SplitProxyPassword(box->itemText(i)).address);
    }
    return addresses;
}

QString WebBoxes::ProxyForTransfer()
{
    QComboBox* box = proxy_;
    const QString shown = box->currentText().trimmed().left(kMaxBoxText);
    const QString text = (proxyTyping_ ? proxyTyping_->Typed() : box->currentText()).trimmed().left(kMaxBoxText);
    const int index = box->currentIndex();
    ProxyParts parts;
    if (index >= 0 && box->itemText(index) == shown && box->itemData(index).isValid()) {
        // A listed entry: its password comes from the secret store, or from the user once a
        // session when no secret service keeps it.
        parts = SplitProxyPassword(box->itemData(index).toString());
        if (parts.hasUser)
            parts.password = SecretStore::Instance().Get(ProxySecretKey(parts.address));
        if (parts.password.isNull() && parts.hasUser)
            parts.password = AskProxyPassword(parts.address);
    } else {
        parts = SplitProxyPassword(text);
        // A listed entry edited (its port, say) keeps the bullets it showed: not a password.
        if (IsMaskBullets(parts.password)) {
            parts.password = SecretStore::Instance().Get(ProxySecretKey(parts.address));
            if (parts.password.isNull())
                parts.password = AskProxyPassword(parts.address);
        }
        else if (!parts.password.isEmpty())
            SecretStore::Instance().Put(ProxySecretKey(parts.address), parts.password);
    }
    return JoinProxyPassword(parts.address, parts.password);
}

QString WebBoxes::AskProxyPassword(const QString& address)
{
    bool ok = false;
    const QString password = QInputDialog::getText(
        dialogParent_, QStringLiteral("Proxy Password"),
        QStringLiteral("Password for %1 (kept for this session only: no secret service answered):").arg(address),
        QLineEdit::Password, QString(), &ok);
    if (!ok)
        return QString();
    SecretStore::Instance().Put(ProxySecretKey(address), password);
    return password;
}

DownloadRequest WebBoxes::Request()
{
    DownloadRequest request;
    request.url = url_->currentText().trimmed().left(kMaxBoxText).toStdString();
    request.access = AccessForModeBox(mode_->currentIndex());
    if (request.access == ProxyAccess::Named)
        request.proxy = ProxyForTransfer().toStdString();
    return request;
}

void WebBoxes::Remember(const DownloadRequest& sent, const QString& url)
{
    AddUnlessListed(url_, url, false);
    if (sent.access == ProxyAccess::Named)
        AddProxyUnlessListed(proxy_, SplitProxyPassword(QString::fromStdString(sent.proxy)).address, true);
}

}  // namespace orbvane
