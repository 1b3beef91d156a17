/*
 * Turns a crash report into mail. LoadMailSettings reads the CrashReport settings group.
 * BuildCrashReportBody and the two BuildCrashReportMessage overloads compose an SmtpMessage.
 * BuildMimeMessage renders it as CRLF header and body text, which DotStuff prepares for the SMTP
 * DATA phase. HeaderText, EncodeQuotedPrintable and Base64Lines keep that text 7-bit and its lines
 * short. MessagePreview renders the same message for reading, opening the attachment files again
 * rather than reusing the MIME text. TakeStoredMailPassword and MailSecretKey move a relay
 * password out of the settings file to a secret-store key built from the user and the relay or
 * domain.
 */
#include "crash/CrashMail.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSettings>

namespace orbvane {

MailSettings LoadMailSettings(QSettings& store)
{
    // Starts from the struct's defaults, so a missing key keeps the placeholder domain and
    // addresses, and CanMailReports then refuses to mail unless a relay is set.
    MailSettings s;
    store.beginGroup(QStringLiteral("CrashReport"));
    s.domain = store.value(QStringLiteral("MailDomain"), s.domain).toString().trimmed();
    s.sender = store.value(QStringLiteral("Sender"), s.sender).toString().trimmed();
    s.recipient = store.value(QStringLiteral("Recipient"), s.recipient).toString().trimmed();
    s.relay = store.value(QStringLiteral("Relay"), s.relay).toString().trimmed();
    // A value that is not a number converts to 0, which the bound raises to 1; 300 becomes 120.
    const int timeout = store.value(QStringLiteral("TimeoutSeconds"), s.timeoutSeconds).toInt();
    // A reporter that waits minutes for a dead server is worse than no report.
    s.timeoutSeconds = qBound(1, timeout, 120);
    // CaFile and User have no defaults, so absent keys give empty strings.
    s.caFile = store.value(QStringLiteral("CaFile")).toString().trimmed();
    s.user = store.value(QStringLiteral("User")).toString().trimmed();
    store.endGroup();
    return s;
}

QString TakeStoredMailPassword(QSettings& store)
{
    const QString key = QStringLiteral("CrashReport/Password");
    // Read before the check so the value is returned even though the key is removed; sync then
    // writes the removal to the file at once instead of when the settings object is destroyed.
    const QString password = store.value(key).toString();
    if (store.contains(key)) {
        store.remove(key);
        store.sync();
    }
    return password;
}

QString MailSecretKey(const MailSettings& settings)
{
    return QStringLiteral("crash mail %1@%2").arg(settings.user, settings.relay.isEmpty() ? settings.domain : settings.relay);
}

bool CanMailReports(const MailSettings& settings)
{
    // The comparison is lowercase, so EXAMPLE.COM and mail.Example.com count as the placeholder
    // too. Any relay allows mailing whatever the domain is, and an empty domain with no relay does
    // not.
    const QString domain = settings.domain.toLower();
    return !settings.relay.isEmpty() ||
           (!domain.isEmpty() && domain != QLatin1String("example.com") && !domain.endsWith(QLatin1String(".example.com")));
}

namespace {

QByteArray HeaderText(const QString& text)
{
    // Header lines must be 7-bit: non-ASCII text goes as an RFC 2047 encoded word.
    const QByteArray utf8 = text.toUtf8();
    // Control bytes below 0x20 and DEL force encoding just as non-ASCII bytes do, so a tab or line
    // break in a subject or name never reaches a header raw.
    bool ascii = true;
    for (char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
    if (ascii)
        return utf8;
    // "Café" (43 61 66 C3 A9) becomes "=?UTF-8?B?Q2Fmw6k=?=".
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

QByteArray AddressList(const QVector<SmtpAddress>& list)
{
    QByteArray out;
    for (int i = 0; i < list.size(); ++i) {
        // Entries are joined by a bare comma; a named entry is written as name <address>, an
        // unnamed one as the address alone.
        if (i)
            out += ",";
        if (list[i].name.isEmpty())
            out += list[i].address.toUtf8();
        else
            out += HeaderText(list[i].name) + " <" + list[i].address.toUtf8() + ">";
    }
    return out;
}

QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray text = data.toBase64();
    QByteArray out;
    // Reserves one CRLF per full 76-character line plus one for the last line. For 200 base64
    // characters that is 200 + 4 + 2 = 206, which is exactly the output. Empty data gives empty
    // output.
    out.reserve(text.size() + text.size() / 76 * 2 + 2);
    for (int at = 0; at < text.size(); at += 76) {
        out += text.mid(at, 76);
        out += "\r\n";
    }
    return out;
}

}  // namespace

// Each input byte becomes a literal or an =XX piece appended to line. flushLine ends the line with
// a hard CRLF at an input break or at the end of the text, or with a soft "=" CRLF when the next
// piece would pass 75 characters.
QByteArray EncodeQuotedPrintable(const QByteArray& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    QByteArray line;
    // Only hard breaks encode a trailing blank, because on a soft break the "=" already follows
    // the blank.
    auto flushLine = [&](bool hardBreak) {
        // Blanks at the end of an encoded line would be stripped in transit.
        if (hardBreak && !line.isEmpty() && (line.endsWith(' ') || line.endsWith('\t'))) {
            // The trailing space becomes "=20" and a tab "=09", in place of the blank.
            const char last = line.back();
            line.chop(1);
            line += '=';
            line += hex[(static_cast<unsigned char>(last) >> 4) & 0xf];
            line += hex[static_cast<unsigned char>(last) & 0xf];
        }
        out += line;
        out += hardBreak ? "\r\n" : "=\r\n";
        line.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // CRLF is consumed as one break, and a lone CR or a lone LF counts as one break each,
            // so "a\r\rb" gives "a\r\n\r\nb\r\n".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            flushLine(true);
            continue;
        }
        QByteArray piece;
        // Printable ASCII other than "=" passes unchanged, as do space and tab. Every other byte,
        // including each UTF-8 byte above 0x7F, becomes =XX, so "é" (C3 A9) is "=C3=A9".
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            piece += static_cast<char>(c);
        }
        else {
            piece += '=';
            piece += hex[c >> 4];
            piece += hex[c & 0xf];
        }
        // 76 characters at most, the soft break's "=" included.
        if (line.size() + piece.size() > 75)
            flushLine(false);
        line += piece;
    }
    // Input that ends in a break leaves line empty here, so no extra CRLF is added. Otherwise the
    // last line gets a hard break, and any non-empty output ends in CRLF.
    if (!line.isEmpty())
        flushLine(true);
    return out;
}

QByteArray DotStuff(const QByteArray& text)
{
    // The first character counts as a line start, and later ones do only after an LF, not after a
    // lone CR. ".\r\n..x" becomes "..\r\n...x".
    QByteArray out;
    out.reserve(text.size() + 16);
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Headers come in a fixed order, then either a single text/plain body when nothing is attached, or
// multipart/mixed with the text part first and one base64 part per attachment. The bcc list is
// never written.
QByteArray BuildMimeMessage(const SmtpMessage& message)
{
    QByteArray out;
    out += "From: " + message.from.toUtf8() + "\r\n";
    if (!message.to.isEmpty())
        out += "To: " + AddressList(message.to) + "\r\n";
    if (!message.cc.isEmpty())
        out += "Cc: " + AddressList(message.cc) + "\r\n";
    out += "Subject: " + HeaderText(message.subject) + "\r\n";
    // RFC 5322 wants the zone as +hhmm; the C locale keeps day and month names English.
    const QDateTime now = QDateTime::currentDateTime();
    // offsetFromUtc is in seconds. UTC+05:30 gives 330 minutes, written "+0530"; UTC-3 gives -180,
    // written "-0300".
    const int offset = now.offsetFromUtc() / 60;
    out += "Date: " + QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
           (offset < 0 ? "-" : "+") + QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') +
           QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + "\r\n";
    out += "MIME-Version: 1.0\r\n";

    const QByteArray textHeaders = "Content-Type: text/plain; charset=utf-8\r\n"
                                   "Content-Transfer-Encoding: quoted-printable\r\n";
    const QByteArray body = EncodeQuotedPrintable(message.body.toUtf8());

    QVector<QPair<QString, QByteArray>> files;
    // A file that cannot be opened is left out without an error, and attachedData entries follow
    // the files in their order.
    for (const QString& path : message.attachments) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.push_back({QFileInfo(path).fileName(), file.readAll()});
    }
    files += message.attachedData;
    // With nothing attached, the text headers join the top-level headers directly and no boundary
    // is drawn.
    if (files.isEmpty()) {
        out += textHeaders + "\r\n" + body;
        return out;
    }

    // "=_" never occurs in quoted-printable or base64 text, so the boundary cannot collide.
    const QByteArray boundary =
        "=_Orbvane_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "\r\n--" + boundary + "\r\n" + textHeaders + "\r\n" + body;
    for (const auto& file : files) {
        // Quotes and backslashes become "_" so the name cannot end the quoted parameter early;
        // non-ASCII names go out as raw UTF-8.
        QByteArray name = file.first.toUtf8();
        name.replace('"', '_');
        name.replace('\\', '_');
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        out += Base64Lines(file.second);
    }
    // The trailing "--" after the boundary closes the multipart body.
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

QString BuildCrashReportBody(const QString& version, const QString& crashSummary, const QString& description)
{
    QString body = QStringLiteral("Collected Information:\r\n");
    body += QStringLiteral("Orbvane Version #%1\r\n").arg(version);
    if (!crashSummary.isEmpty()) {
        QString summary = crashSummary;
        // CRLF is first collapsed to LF so that pairs already present do not turn into CR CR LF
        // when every LF is expanded.
        summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        summary.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        body += QStringLiteral("\r\n") + summary;
        // A summary without a final line end gets one, so the user's section that follows starts
        // after exactly one blank line.
        if (!body.endsWith(QStringLiteral("\r\n")))
            body += QStringLiteral("\r\n");
    }
    if (!description.isEmpty())
        body += QStringLiteral("\r\nMessage from User:\r\n") + description + QStringLiteral("\r\n");
    return body;
}

SmtpMessage BuildCrashReportMessage(const MailSettings& settings, const QString& body, const QString& dumpPath)
{
    SmtpMessage message;
    message.from = settings.sender;
    message.to.push_back({QString(), settings.recipient});
    if (!dumpPath.isEmpty())
        message.attachments << dumpPath;
    message.subject = QStringLiteral("[CrashReport] Orbvane");
    message.body = body;
    return message;
}

SmtpMessage BuildCrashReportMessage(const MailSettings& settings, const QString& body, const QString& dumpName,
                                    const QByteArray& dumpBytes)
{
    // Reuses the path overload with no path, so only the in-memory bytes can be attached, and an
    // empty dump attaches nothing.
    SmtpMessage message = BuildCrashReportMessage(settings, body, QString());
    if (!dumpBytes.isEmpty())
        message.attachedData.push_back({dumpName, dumpBytes});
    return message;
}

// Unlike BuildMimeMessage it keeps raw UTF-8 and LF line ends, lists only the To addresses without
// names, and appends attachment bytes unencoded.
QByteArray MessagePreview(const SmtpMessage& message)
{
    QStringList to;
    for (const SmtpAddress& a : message.to)
        to << a.address;
    QByteArray text = "From: " + message.from.toUtf8() + "\nTo: " + to.join(QStringLiteral(", ")).toUtf8() +
                      "\nSubject: " + message.subject.toUtf8() + "\n\n";
    QByteArray body = message.body.toUtf8();
    body.replace("\r\n", "\n");
    text += body;
    for (const QString& path : message.attachments) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += "\n--- attached: " + QFileInfo(path).fileName().toUtf8() + " ---\n" + file.readAll();
    }
    for (const auto& data : message.attachedData)
        text += "\n--- attached: " + data.first.toUtf8() + " ---\n" + data.second;
    return text;
}

}  // namespace orbvane
