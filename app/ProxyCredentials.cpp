#include "app/ProxyCredentials.h"

namespace orbvane {

namespace {

// Where the user part starts (after "scheme://") and where it ends (the last "@" before the
// host; a password may hold "@" itself), or -1 when there is none.
void FindUserPart(const QString& text, qsizetype& start, qsizetype& at)
{
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = text.indexOf(QLatin1Char('/'), start);
    if (end < 0)
        end = text.size();
    at = text.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        at = -1;
}

}  // namespace

ProxyParts SplitProxyPassword(const QString& text)
{
    ProxyParts parts;
    parts.address = text;
    qsizetype start = 0, at = -1;
    FindUserPart(text, start, at);
    if (at < 0)
        return parts;
    parts.hasUser = true;
    const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || colon > at)
        return parts;
    parts.password = text.mid(colon + 1, at - colon - 1);
    parts.address = text.left(colon) + text.mid(at);
    return parts;
}

QString JoinProxyPassword(const QString& address, const QString& password)
{
    qsizetype start = 0, at = -1;
    FindUserPart(address, start, at);
    if (at < 0 || password.isEmpty())
        return address;
    return address.left(at) + QLatin1Char(':') + password + address.mid(at);
}

QString MaskedProxy(const QString& address)
{
    qsizetype start = 0, at = -1;
    FindUserPart(address, start, at);
    if (at < 0)
        return address;
    return address.left(at) + QStringLiteral(":\u2022\u2022\u2022\u2022\u2022\u2022") + address.mid(at);
}

QString ProxySecretKey(const QString& address)
{
    return QStringLiteral("proxy ") + address;
}

}  // namespace orbvane
