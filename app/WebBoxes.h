#pragma once
// The ribbon's web boxes as one part: the URL box (Enter means "Get"), the proxy mode and the
// proxy box, whose entries are listed without their passwords (kept in the secret store) and
// shown masked. It makes the request of a transfer from them and remembers what was fetched.
#include "app/WebSettings.h"
#include "net/FileDownload.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QWidget;

namespace orbvane {

class ProxyTyping;

class WebBoxes {
public:
    // dialogParent owns the password prompt.
    WebBoxes(QComboBox* url, QComboBox* mode, QComboBox* proxy, QWidget* dialogParent);

    // Enter in the URL box (or its line edit) runs onEnter once per press.
    void OnEnter(std::function<void()> onEnter);
    // The boxes as the settings file left them.
    void Fill(const WebSettings& web);
    // The boxes as the settings file keeps them (no passwords).
    WebSettings Current() const;

    void ListProxies(const QStringList& addresses, int selected, const QHash<QString, QString>& passwords);
    QStringList ListedProxies() const;
    // The proxy box's address with its password put back, for a transfer; a listed entry's
    // password comes from the secret store, or from the user once a session when no secret
    // service keeps it.
    QString ProxyForTransfer();
    // A request from the boxes: address, proxy access and proxy.
    DownloadRequest Request();
    // A transfer that worked: its address (and the proxy it went through) listed for next time.
    void Remember(const DownloadRequest& sent, const QString& url);

private:
    // The password of address from the user, in a masked box (kept for the session).
    QString AskProxyPassword(const QString& address);

    QComboBox* url_;
    QComboBox* mode_;
    QComboBox* proxy_;
    QWidget* dialogParent_;
    ProxyTyping* proxyTyping_ = nullptr;
};

}  // namespace orbvane
