/*
 * Delivers an SmtpMessage over SMTP and requires STARTTLS. ResolveMailServers turns the settings
 * into an ordered server list: a parsed relay, or the domain's MX hosts from a DNS lookup run in a
 * local event loop. SmtpClient::Send tries each server in turn until SendTo succeeds. SendTo
 * drives one connection through a Conversation, which reads multi-line replies and writes commands
 * under one deadline and logs commands to transcript_. A server lacking ESMTP, STARTTLS or a
 * verifiable certificate ends the attempt before the message is sent, with the reason in error_.
 */
#include "crash/SmtpClient.h"

#include <QDeadlineTimer>
#include <QDnsLookup>
#include <QEventLoop>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace orbvane {

// Only the text after the last colon is a port, and only when no "]" follows that colon.
// "mail.host:587" gives port 587, "[::1]:2525" gives host ::1 and port 2525, and "[::1]" keeps
// port 25 with its brackets removed. A port of 0, above 65535 or not a number fails and leaves
// server untouched.
bool ParseRelay(const QString& relay, SmtpServer* server)
{
    QString host = relay.trimmed();
    quint16 port = 25;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    // A bracketed IPv6 literal keeps its colons.
    if (colon >= 0 && host.indexOf(QLatin1Char(']')) < colon) {
        bool ok = false;
        const uint value = host.mid(colon + 1).toUInt(&ok);
        if (!ok || value == 0 || value > 65535)
            return false;
        port = static_cast<quint16>(value);
        host.truncate(colon);
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty())
        return false;
    server->host = host;
    server->port = port;
    return true;
}

QVector<SmtpServer> ResolveMailServers(const MailSettings& settings, QString* error)
{
    QVector<SmtpServer> servers;
    // A set relay replaces the MX lookup entirely, even when it does not parse.
    if (!settings.relay.isEmpty()) {
        SmtpServer server;
        if (ParseRelay(settings.relay, &server))
            servers.push_back(server);
        else
            *error = QStringLiteral("the relay '%1' is not host:port").arg(settings.relay);
        return servers;
    }
    if (settings.domain.isEmpty()) {
        *error = QStringLiteral("no mail domain is set");
        return servers;
    }
    // The lookup is asynchronous. The local loop runs until it finishes or the timer fires, and
    // the isFinished check before exec covers a lookup that is already done.
    QDnsLookup lookup(QDnsLookup::MX, settings.domain);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&lookup, &QDnsLookup::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    lookup.lookup();
    timer.start(settings.timeoutSeconds * 1000);
    if (!lookup.isFinished())
        loop.exec();
    if (!lookup.isFinished()) {
        lookup.abort();
        *error = QStringLiteral("the MX lookup for %1 timed out").arg(settings.domain);
        return servers;
    }
    if (lookup.error() == QDnsLookup::NoError) {
        // Servers keep the order the lookup returns them in, each on port 25.
        for (const QDnsMailExchangeRecord& record : lookup.mailExchangeRecords()) {
            // "." is a null MX: the domain takes no mail.
            if (record.exchange().isEmpty() || record.exchange() == QLatin1String("."))
                continue;
            servers.push_back({record.exchange(), 25});
        }
    }
    else if (lookup.error() == QDnsLookup::NotFoundError) {
        // No MX record: mail goes to the domain's own address.
        servers.push_back({settings.domain, 25});
    }
    // Any other lookup error, or an answer holding only null MX records, leaves the list empty and
    // sets the error.
    if (servers.isEmpty())
        *error = QStringLiteral("no mail server found for %1: %2").arg(settings.domain, lookup.errorString());
    return servers;
}

namespace {

// One connection's exchange. Replies may span lines ("250-..." continues, "250 " ends).
class Conversation {
public:
    Conversation(QSslSocket& socket, QDeadlineTimer deadline, QStringList& transcript)
        : socket_(socket), deadline_(deadline), transcript_(transcript)
    {
    }

    // The reply's code, 0 when none arrived in time or the connection dropped.
    int ReadReply(QByteArray* text = nullptr)
    {
        // Every line of a multi-line reply is gathered with LF endings, and the code comes from
        // the final line: "250-a", "250-STARTTLS", "250 b" returns 250 with all three lines in
        // text. A line shorter than 3 characters or without a numeric code returns 0 and leaves
        // text unchanged.
        QByteArray all;
        for (;;) {
            QByteArray line;
            if (!ReadLine(&line))
                return 0;
            all += line + '\n';
            if (line.size() < 3)
                return 0;
            bool ok = false;
            const int code = line.left(3).toInt(&ok);
            if (!ok)
                return 0;
            if (line.size() == 3 || line.at(3) != '-') {
                if (text)
                    *text = all;
                return code;
            }
        }
    }

    bool Write(const QByteArray& data)
    {
        // A short write counts as failure; otherwise the loop blocks until the socket's buffer
        // drains or the shared deadline passes.
        if (socket_.write(data) != data.size())
            return false;
        while (socket_.bytesToWrite() > 0) {
            if (!socket_.waitForBytesWritten(Remaining()))
                return false;
        }
        return true;
    }

    // shown: what the transcript keeps of the line in its place (a login's secret).
    int Command(const QByteArray& line, QByteArray* reply = nullptr, const char* shown = nullptr)
    {
        transcript_ << (shown ? QString::fromLatin1(shown) : QString::fromUtf8(line));
        if (!Write(line + "\r\n"))
            return 0;
        return ReadReply(reply);
    }

    // Zero once the deadline is past, and at most 2^30 ms so it fits an int.
    int Remaining() const
    {
        const qint64 left = deadline_.remainingTime();
        return left < 0 ? 0 : int(qMin<qint64>(left, 1 << 30));
    }

private:
    bool ReadLine(QByteArray* line)
    {
        // A server that sends an endless line is not a mail server.
        constexpr int kMaxLine = 4096;
        while (!socket_.canReadLine()) {
            // Gives up when more than 4096 bytes are buffered without a complete line, or when the
            // deadline has passed. The line read is capped at that size, and its trailing CR and
            // LF are stripped.
            if (socket_.bytesAvailable() > kMaxLine || Remaining() == 0)
                return false;
            if (!socket_.waitForReadyRead(Remaining()))
                return false;
        }
        *line = socket_.readLine(kMaxLine);
        while (line->endsWith('\n') || line->endsWith('\r'))
            line->chop(1);
        return true;
    }

    // The socket and transcript are references to SendTo's objects, which must outlive the
    // conversation.
    QSslSocket& socket_;
    QDeadlineTimer deadline_;
    QStringList& transcript_;
};

bool Offers(const QByteArray& ehloReply, const QByteArray& keyword)
{
    for (const QByteArray& line : ehloReply.split('\n')) {
        // The keyword starts after the 3-digit code and its separator: "250-AUTH PLAIN LOGIN"
        // yields AUTH. It is uppercased, so a lowercase offer also matches.
        const QByteArray word = line.mid(4).trimmed().split(' ').value(0).toUpper();
        if (word == keyword)
            return true;
    }
    return false;
}

QByteArray ClientName()
{
    QByteArray name = QHostInfo::localHostName().toUtf8();
    // A name with characters a server may refuse is replaced by the address literal form.
    for (char c : name) {
        // One character other than an ASCII letter, digit, '-' or '.' rejects the whole name, for
        // example an underscore or a space.
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'))
            return "[127.0.0.1]";
    }
    return name.isEmpty() ? QByteArray("[127.0.0.1]") : name;
}

}  // namespace

// The first successful delivery ends the loop. When all fail, error_ and transcript_ describe only
// the last server, because SendTo clears the transcript and overwrites the error on each attempt.
bool SmtpClient::Send(const QVector<SmtpServer>& servers, const SmtpMessage& message)
{
    if (servers.isEmpty()) {
        error_ = QStringLiteral("no mail server to try");
        return false;
    }
    for (const SmtpServer& server : servers) {
        if (SendTo(server, message))
            return true;
    }
    return false;
}

bool SmtpClient::SendTo(const SmtpServer& server, const SmtpMessage& message)
{
    transcript_.clear();
    // Connecting gets the timeout, the exchange after it at most four times that.
    auto fail = [this, &server](const QString& what) {
        error_ = QStringLiteral("%1:%2: %3").arg(server.host).arg(server.port).arg(what);
        return false;
    };

    QSslSocket socket;
    socket.connectToHost(server.host, server.port);
    if (!socket.waitForConnected(timeoutMs_))
        return fail(QStringLiteral("no connection (%1)").arg(socket.errorString()));

    // This one deadline covers every read and write after connecting, the TLS handshake included.
    QDeadlineTimer exchange(qint64(timeoutMs_) * 4);
    Conversation talk(socket, exchange, transcript_);
    // Sends QUIT without waiting for a reply and gives it at most a second to go out. It is
    // skipped where the connection is known to be dead (no greeting, a lost write); a failed
    // handshake uses abort instead.
    auto quit = [&]() {
        transcript_ << QStringLiteral("QUIT");
        socket.write("QUIT\r\n");
        socket.waitForBytesWritten(qMin(talk.Remaining(), 1000));
        socket.disconnectFromHost();
    };

    QByteArray reply;
    const int greeting = talk.ReadReply(&reply);
    if (greeting != 220) {
        if (greeting != 0)
            quit();
        return fail(QStringLiteral("greeting %1").arg(greeting));
    }

    const QByteArray me = ClientName();
    if (talk.Command("EHLO " + me, &reply) != 250) {
        quit();
        return fail(QStringLiteral("the server does not speak ESMTP, so it cannot encrypt: the report was not "
                                   "sent in plain text"));
    }
    // The plain-text EHLO reply only decides whether STARTTLS is tried; what is used after that
    // comes from the second EHLO.
    if (!Offers(reply, "STARTTLS")) {
        quit();
        return fail(QStringLiteral("the server does not offer STARTTLS: the report was not sent in plain text"));
    }
    if (!QSslSocket::supportsSsl()) {
        quit();
        return fail(QStringLiteral("this system has no TLS library: the report was not sent in plain text"));
    }
    // Starting from the defaults keeps the system authorities trusted, and CaFile only adds to
    // them.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!security_.caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(security_.caFile, QSsl::Pem);
        if (authorities.isEmpty()) {
            quit();
            return fail(QStringLiteral("the certificate authority file '%1' holds no PEM certificate")
                            .arg(security_.caFile));
        }
        tls.addCaCertificates(authorities);
    }
    // The certificate must chain to a trusted authority and name the host we connected to.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (talk.Command("STARTTLS") != 220) {
        quit();
        return fail(QStringLiteral("the server refused STARTTLS: the report was not sent in plain text"));
    }
    // Bytes that came before the handshake would pass for replies sent inside it.
    if (socket.bytesAvailable() > 0) {
        socket.abort();
        return fail(QStringLiteral("the server sent data before TLS began: the report was not sent"));
    }
    socket.setSslConfiguration(tls);
    // The name verified is the host from the server list, which for MX delivery is the exchange's
    // name, not the mail domain.
    socket.setPeerVerifyName(server.host);
    socket.startClientEncryption();
    if (!socket.waitForEncrypted(talk.Remaining())) {
        QStringList reasons;
        for (const QSslError& e : socket.sslHandshakeErrors())
            reasons << e.errorString();
        if (reasons.isEmpty())
            reasons << socket.errorString();
        socket.abort();
        return fail(QStringLiteral("TLS failed (%1): the report was not sent").arg(reasons.join(QStringLiteral("; "))));
    }
    // What was offered in plain text may have been forged: ask again inside TLS.
    if (talk.Command("EHLO " + me, &reply) != 250) {
        quit();
        return fail(QStringLiteral("the server refused EHLO after STARTTLS"));
    }
    if (!security_.user.isEmpty()) {
        if (!Offers(reply, "AUTH")) {
            quit();
            return fail(QStringLiteral("the server offers no login (AUTH), but a user is set"));
        }
        // The PLAIN payload is an empty authorization identity, NUL, user, NUL, password,
        // base64-encoded; the transcript gets the placeholder instead of this line.
        const QByteArray plain = '\0' + security_.user.toUtf8() + '\0' + security_.password.toUtf8();
        if (talk.Command("AUTH PLAIN " + plain.toBase64(), nullptr, "AUTH PLAIN <credentials>") != 235) {
            quit();
            return fail(QStringLiteral("the server refused the login of %1").arg(security_.user));
        }
    }

    if (talk.Command("MAIL FROM:<" + message.from.toUtf8() + ">") != 250) {
        quit();
        return fail(QStringLiteral("sender refused"));
    }
    // Delivery goes on when at least one recipient in To, Cc or Bcc is accepted; 251 counts as
    // accepted, and other refusals are skipped.
    int accepted = 0;
    for (const auto* list : {&message.to, &message.cc, &message.bcc}) {
        for (const SmtpAddress& rcpt : *list) {
            const int code = talk.Command("RCPT TO:<" + rcpt.address.toUtf8() + ">");
            if (code == 250 || code == 251)
                ++accepted;
            else if (code == 0)
                return fail(QStringLiteral("no reply to RCPT"));
        }
    }
    if (accepted == 0) {
        quit();
        return fail(QStringLiteral("no recipient accepted"));
    }
    if (talk.Command("DATA") != 354) {
        quit();
        return fail(QStringLiteral("DATA refused"));
    }
    // Dot-stuffing after building keeps a body line that starts with "." from ending DATA early.
    // The final CRLF makes sure the "." sent next stands on its own line.
    QByteArray data = DotStuff(BuildMimeMessage(message));
    if (!data.endsWith("\r\n"))
        data += "\r\n";
    // Only the size is logged, not the report's content.
    transcript_ << QStringLiteral("<message, %1 bytes>").arg(data.size());
    if (!talk.Write(data))
        return fail(QStringLiteral("connection lost while sending"));
    // Command appends CRLF, completing the CRLF "." CRLF end marker; 250 means the server accepted
    // the message.
    const int stored = talk.Command(".");
    if (stored != 250) {
        if (stored != 0)
            quit();
        return fail(QStringLiteral("message refused (%1)").arg(stored));
    }
    quit();
    // Cleared only on success, so after a failure the caller still reads that failure's reason.
    error_.clear();
    return true;
}

}  // namespace orbvane
