#pragma once
// What the web boxes of the ribbon keep between runs ("Settings": "UrlList", "WebUrl",
// "WebAccessType", "ProxyList", "WebProxy").
#include <QHash>
#include <QSettings>
#include <QStringList>

namespace orbvane {

struct WebSettings {
    QStringList urls;
    int url = -1;        // selected entry of the URL box
    int accessMode = 0;  // 0 system proxy, 1 direct, 2 custom proxy
    QStringList proxies;  // addresses without their passwords
    int proxy = -1;      // selected entry of the proxy box
    // Read only: passwords an older settings file held in its proxy list, by address, for the
    // secret store; the list above is without them, and so is the file once written again.
    QHash<QString, QString> proxyPasswords;
};

// Selections that do not name an entry become -1. A password is never written: proxies are
// stored without theirs, whatever the caller passes.
WebSettings ReadWebSettings(QSettings& store);
void WriteWebSettings(QSettings& store, const WebSettings& web);

}  // namespace orbvane
