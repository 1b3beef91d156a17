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

QString ProxyTypingMask(const QString& text)
{
    static const QChar bullet(0x2022);
    qsizetype start = 0, at = -1;
    FindUserPart(text, start, at);
    const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || (at >= 0 && colon > at))
        return text;
    // A bracketed IPv6 address has colons of its own and no password before it.
    if (text.indexOf(QLatin1Char('['), start) >= 0 && text.indexOf(QLatin1Char('['), start) < colon)
        return text;
    const qsizetype end = at >= 0 ? at : text.size();
    const QString secret = text.mid(colon + 1, end - colon - 1);
    if (at < 0) {
        bool digits = true;
        for (QChar c : secret)
            digits = digits && c.isDigit();
        if (digits)
            return text;
    }
    return text.left(colon + 1) + QString(secret.size(), bullet) + text.mid(end);
}

QString ApplyMaskedEdit(const QString& typedBefore, const QString& shownBefore, const QString& shownAfter, int caret)
{
    const qsizetype suffix = shownAfter.size() - caret;
    if (typedBefore.size() != shownBefore.size() || caret < 0 || suffix < 0 || suffix > shownBefore.size() ||
        shownBefore.right(suffix) != shownAfter.right(suffix))
        return shownAfter;  // not an edit of the shown text: take it as typed
    qsizetype prefix = 0;
    while (prefix < caret && prefix < shownBefore.size() - suffix && shownBefore[prefix] == shownAfter[prefix])
        ++prefix;
    return typedBefore.left(prefix) + shownAfter.mid(prefix, caret - prefix) + typedBefore.right(suffix);
}

bool IsMaskBullets(const QString& password)
{
    if (password.isEmpty())
        return false;
    for (QChar c : password) {
        if (c != QChar(0x2022))
            return false;
    }
    return true;
}

}  // namespace orbvane
