/*
 * Reads and writes the web boxes' state in the "Settings" group. The URL list is stored as bytes:
 * each entry as little-endian UTF-16 followed by a NUL. The proxy list is stored as one
 * comma-joined string of addresses. Reading turns out-of-range selections into -1, forces the
 * access mode into 0..2 and splits any password out of each stored proxy into proxyPasswords;
 * writing strips passwords again.
 */
#include "app/WebSettings.h"

#include "app/ProxyCredentials.h"

namespace orbvane {

namespace {

// Each entry as UTF-16 text followed by a NUL character.
QStringList DecodeUrlList(const QByteArray& bytes)
{
    QStringList urls;
    QString current;
    // An odd last byte is ignored, and text after the last NUL is never appended, since only a NUL
    // flushes current.
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first: the bytes 0x41 0x00 give 'A'.
        const char16_t c = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        if (c == 0) {
            // Two NULs in a row would make an empty entry; it is skipped.
            if (!current.isEmpty())
                urls.append(current);
            current.clear();
        } else {
            current.append(QChar(c));
        }
    }
    return urls;
}

QByteArray EncodeUrlList(const QStringList& urls)
{
    QByteArray bytes;
    for (const QString& url : urls) {
        // Appending QChar(0) to the entry gives each one its terminator.
        for (QChar c : url + QChar(0)) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
    }
    return bytes;
}

int Selection(QSettings& store, const char* key, int count)
{
    const int index = store.value(QLatin1String(key), -1).toInt();
    // With 3 entries, a stored 3 or a missing value (default -1) both give -1; 0 to 2 pass.
    return index >= 0 && index < count ? index : -1;
}

}  // namespace

WebSettings ReadWebSettings(QSettings& store)
{
    WebSettings web;
    web.urls = DecodeUrlList(store.value(QStringLiteral("Settings/UrlList")).toByteArray());
    web.url = Selection(store, "Settings/WebUrl", int(web.urls.size()));
    web.accessMode = store.value(QStringLiteral("Settings/WebAccessType"), 0).toInt();
    // Any stored mode outside 0..2 falls back to 0, the system proxy.
    if (web.accessMode < 0 || web.accessMode > 2)
        web.accessMode = 0;
    // Empty pieces, as from ",," or an absent value, are dropped.
    web.proxies = store.value(QStringLiteral("Settings/ProxyList")).toString().split(',', Qt::SkipEmptyParts);
    for (QString& proxy : web.proxies) {
        const ProxyParts parts = SplitProxyPassword(proxy);
        if (!parts.password.isEmpty())
            web.proxyPasswords.insert(parts.address, parts.password);
        proxy = parts.address;
    }
    web.proxy = Selection(store, "Settings/WebProxy", int(web.proxies.size()));
    return web;
}

void WriteWebSettings(QSettings& store, const WebSettings& web)
{
    store.setValue(QStringLiteral("Settings/UrlList"), EncodeUrlList(web.urls));
    store.setValue(QStringLiteral("Settings/WebUrl"), web.url);
    store.setValue(QStringLiteral("Settings/WebAccessType"), web.accessMode);
    QStringList addresses;
    for (const QString& proxy : web.proxies)
        addresses.append(SplitProxyPassword(proxy).address);
    QString proxies = addresses.join(',');
    // Trailing commas come only from empty last addresses: ["a", ""] joins to "a," and is stored
    // as "a".
    while (proxies.endsWith(','))
        proxies.chop(1);
    store.setValue(QStringLiteral("Settings/ProxyList"), proxies);
    store.setValue(QStringLiteral("Settings/WebProxy"), web.proxy);
}

}  // namespace orbvane
