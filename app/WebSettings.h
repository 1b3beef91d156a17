#pragma once
// What the web boxes of the ribbon keep between runs ("Settings": "UrlList", "WebUrl",
// "WebAccessType", "ProxyList", "WebProxy").
#include <QSettings>
#include <QStringList>

namespace orbvane {

struct WebSettings {
    QStringList urls;
    int url = -1;        // selected entry of the URL box
    int accessMode = 0;  // 0 system proxy, 1 direct, 2 custom proxy
    QStringList proxies;
    int proxy = -1;      // selected entry of the proxy box
};

// Selections that do not name an entry become -1.
WebSettings ReadWebSettings(QSettings& store);
void WriteWebSettings(QSettings& store, const WebSettings& web);

}  // namespace orbvane
