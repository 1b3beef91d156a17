/*
 * Drives the crash-report mail path against a LocalSmtpServer on the loopback interface: ReportFor
 * builds a report, SmtpClient sends it, and each test reads back what the server recorded. That
 * record covers commands before and inside TLS, the DATA bytes, the login and whether encryption
 * started. Local decoders undo dot-stuffing, quoted-printable and the MIME split, so the received
 * text and attachment can be compared byte for byte with what went in. Parametrised and
 * table-driven cases check that a refusal, missing or failed TLS, a wrong certificate or a refused
 * login ends with no MAIL or DATA and a readable error. The last tests cover relay parsing,
 * settings defaults, the timeout limit and taking a stored password out of the settings file.
 */
#include "crash/CrashMail.h"
#include "crash/SmtpClient.h"
#include "tests/crash/LocalSmtpServer.h"
#include "tests/crash/TestCertificates.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace orbvane;

namespace {

// Undoes dot-stuffing, as a receiving server does.
QByteArray Unstuff(const QByteArray& data)
{
    QByteArray out;
    const QList<QByteArray> lines = data.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // Only one leading dot is removed per line, so a line sent as '..' comes back as '.'.
        if (line.startsWith('.'))
            line.remove(0, 1);
        out += line;
        // A '\n' goes only between pieces, so the output ends with a newline exactly when the
        // input did; the '\r' before each '\n' stays at the end of its line.
        if (i + 1 < lines.size())
            out += '\n';
    }
    return out;
}

QByteArray DecodeQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        // A '=' directly before CRLF is a soft line break, where the encoder wrapped a long line;
        // it is skipped so the pieces join again.
        if (text[i] == '=' && i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
        }
        else if (text[i] == '=' && i + 2 < text.size()) {
            // Any other '=' starts an escape of two hex digits, e.g. '=3D' gives byte 0x3D; toInt
            // returns 0 when the digits are not hex.
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
        else {
            // Everything else is copied as is, including hard CRLF breaks, so the decoded text
            // keeps CRLF line ends.
            out += text[i];
        }
    }
    return out;
}

// The pieces of a received multipart message that the tests compare.
struct MimeParts {
    // The top-level header block, kept with the CRLF that ends its last line.
    QByteArray headers;
    QByteArray text;        // decoded body of the text part
    QByteArray attachment;  // decoded bytes of the first attachment
    // Headers of the same part as attachment, checked for its file name.
    QByteArray attachmentHeaders;
};

// Splits the message at the first blank line, reads the boundary from the boundary="..." parameter
// and cuts the body between consecutive boundary markers.
MimeParts ParseMessage(const QByteArray& message)
{
    MimeParts parts;
    const int split = message.indexOf("\r\n\r\n");
    // split + 2 keeps the CRLF that ends the last header, so a search for a whole line such as
    // "\r\nTo: ...\r\n" also matches the last one.
    parts.headers = message.left(split + 2);
    const int b = parts.headers.indexOf("boundary=\"");
    // 10 is the length of 'boundary="'; the value runs to the next quote and is prefixed with the
    // '--' that marks it in the body.
    const QByteArray boundary =
        "--" + parts.headers.mid(b + 10, parts.headers.indexOf('"', b + 10) - b - 10);
    QByteArray joined = message.mid(split + 4);
    QList<QByteArray> pieces;
    int at = 0;
    // Each piece runs from one marker to the next; the closing marker has no marker after it, so
    // the loop ends there.
    while ((at = joined.indexOf(boundary, at)) >= 0) {
        const int next = joined.indexOf(boundary, at + boundary.size());
        if (next < 0)
            break;
        // The first 2 skips the CRLF after the marker and the second 2 drops the CRLF before the
        // next marker.
        pieces << joined.mid(at + boundary.size() + 2, next - at - boundary.size() - 2 - 2);
        at = next;
    }
    for (const QByteArray& piece : pieces) {
        const int end = piece.indexOf("\r\n\r\n");
        const QByteArray headers = piece.left(end);
        const QByteArray body = piece.mid(end + 4);
        // The text/plain part is read as quoted-printable; any other part is read as Base64, and
        // only the first such part is kept.
        if (headers.contains("text/plain"))
            parts.text = DecodeQuotedPrintable(body);
        else if (parts.attachment.isEmpty()) {
            parts.attachmentHeaders = headers;
            QByteArray clean = body;
            // Removes the CRLF wrapping so the Base64 lines decode as one run.
            clean.replace("\r\n", "");
            parts.attachment = QByteArray::fromBase64(clean);
        }
    }
    return parts;
}

// Builds a report through BuildCrashReportBody and BuildCrashReportMessage with a fixed sender,
// recipient and version 1.2.3, so assertions can name them exactly.
SmtpMessage ReportFor(const QString& dumpPath, const QString& description)
{
    MailSettings settings;
    settings.sender = QStringLiteral("reporter@example.com");
    settings.recipient = QStringLiteral("crashes@example.com");
    return BuildCrashReportMessage(settings, BuildCrashReportBody(QStringLiteral("1.2.3"), QString(), description),
                                   dumpPath);
}

// The test authority in a file of its own, as the CaFile setting names it.
struct TrustedRelay {
    QTemporaryDir dir;
    TestTls tls;
    // Declared after dir because members initialise in declaration order, so dir exists when this
    // path is built from it.
    QString caFile = dir.filePath(QStringLiteral("authority.pem"));
    // Writes the authority file when the fixture is built, before any client made from Security()
    // reads it.
    TrustedRelay() { EXPECT_TRUE(tls.WriteAuthority(caFile)); }
    // Only the CA file is set and user and password stay empty; the login test fills them in
    // itself.
    SmtpSecurity Security() const { return {caFile, QString(), QString()}; }
};

// Clients connect by this name so that the tls.localhost certificate can match the host; the
// Refusals cases, which use no TLS, connect to 127.0.0.1.
const QString kLocalhost = QStringLiteral("localhost");

// Gathers text that each mail layer must carry unchanged: '%' sequences, lines led by a dot, a
// lone dot, trailing blanks, non-ASCII letters with '=', and one very long line.
QString LongDescription()
{
    QString text = QStringLiteral("I opened a 100% legitimate file with %s and %d in its name, then:\n");
    text += QStringLiteral(".this line starts with a dot\n");
    text += QStringLiteral(".\n");  // a lone dot would end the message early
    text += QStringLiteral("trailing blanks   \n");
    text += QStringLiteral("Grüße, ünïcödé = equals\n");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("word%1 ").arg(i);  // one line far beyond 998 characters
    return text;
}

// Sends a long description and a binary dump through a trusted TLS relay, then checks the command
// order, the line lengths on the wire, and that text and dump decode back byte for byte.
TEST(CrashMail, LongDescriptionAndDumpArriveIntact)
{
    QTemporaryDir dir;
    const QString dumpPath = dir.filePath(QStringLiteral("CrashReport.dmp"));
    QByteArray dump;
    for (int i = 0; i < 5000; ++i)
        dump += char(i * 7 + i / 256);
    // Adds line breaks and dots to the raw bytes; they must still come back exactly after the
    // Base64 round trip.
    dump += "\n.\r\n.leading dot\r\n";
    {
        // The inner scope closes f, so the whole dump is on disk before the client reads the file.
        QFile f(dumpPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump);
    }
    TrustedRelay relay;
    // The server presents the localhost certificate from the authority the client trusts, so the
    // handshake can succeed.
    LocalSmtpServer server("220 local ESMTP", ServerMode::Normal, MakeServerContext(relay.tls.localhost));
    SmtpClient client(5000, relay.Security());
    const QString description = LongDescription();
    ASSERT_TRUE(client.SendTo({kLocalhost, server.Port()}, ReportFor(dumpPath, description)))
        << client.LastError().toStdString();
    // The server's record is read only after Finish.
    server.Finish();

    // Everything after STARTTLS, the message included, went inside TLS.
    ASSERT_GE(server.commands.size(), 6);
    EXPECT_TRUE(server.commands[0].startsWith("EHLO "));
    EXPECT_EQ(server.commands[1], "STARTTLS");
    EXPECT_TRUE(server.encrypted);
    // Four is the least: EHLO, MAIL FROM, RCPT TO and the final QUIT checked below.
    ASSERT_GE(server.commandsInTls.size(), 4);
    // EHLO is sent again after the handshake, since the session starts over inside TLS.
    EXPECT_TRUE(server.commandsInTls[0].startsWith("EHLO "));
    EXPECT_EQ(server.commandsInTls[1], "MAIL FROM:<reporter@example.com>");
    EXPECT_EQ(server.commandsInTls[2], "RCPT TO:<crashes@example.com>");
    EXPECT_EQ(server.commandsInTls.back(), "QUIT");

    // 999 allows the 998-character mail line limit plus the CR that remains after splitting at LF.
    for (const QByteArray& line : server.data.split('\n'))
        EXPECT_LE(line.size(), 999) << "line beyond the mail limit";

    // Dot-stuffing covers the whole DATA stream, so it is undone before the MIME parts are cut.
    const MimeParts parts = ParseMessage(Unstuff(server.data));
    const QByteArray expectedText = BuildCrashReportBody(QStringLiteral("1.2.3"), QString(), description).toUtf8();
    QByteArray received = parts.text;
    // The encoder writes the body's line breaks as CRLF.
    QByteArray expected = expectedText;
    // CRLF is turned into LF first, so the second replace cannot turn an existing CRLF into CR CR
    // LF.
    expected.replace("\r\n", "\n").replace("\n", "\r\n");
    EXPECT_EQ(received, expected);
    // Besides the exact match, these check the body's layout: the collected-information heading
    // and version line, then the user's section.
    EXPECT_TRUE(received.contains("Collected Information:\r\nOrbvane Version #1.2.3\r\n"));
    EXPECT_TRUE(received.contains("\r\nMessage from User:\r\n"));
    EXPECT_EQ(parts.attachment, dump);
    EXPECT_TRUE(parts.attachmentHeaders.contains("filename=\"CrashReport.dmp\""));
}

// Checks headers built without any connection: one recipient gives one To line and no Cc, further
// To recipients join the same line, and Bcc addresses appear nowhere.
TEST(CrashMail, OneRecipientGivesOneToLineAndNoCc)
{
    const QByteArray message = BuildMimeMessage(ReportFor(QString(), QStringLiteral("x")));
    const QByteArray headers = message.left(message.indexOf("\r\n\r\n") + 2);
    EXPECT_EQ(headers.count("\r\nTo: "), 1);
    EXPECT_TRUE(headers.contains("\r\nTo: crashes@example.com\r\n"));
    EXPECT_FALSE(headers.contains("Cc: "));
    EXPECT_TRUE(headers.startsWith("From: reporter@example.com\r\n"));
    EXPECT_TRUE(headers.contains("Subject: [CrashReport] Orbvane\r\n"));

    SmtpMessage several = ReportFor(QString(), QString());
    several.to.push_back({QStringLiteral("Second Person"), QStringLiteral("second@example.com")});
    several.bcc.push_back({QString(), QStringLiteral("hidden@example.com")});
    const QByteArray more = BuildMimeMessage(several);
    // Recipients are joined by a bare comma, and one with a display name is written as Name
    // <address>.
    EXPECT_TRUE(more.contains("\r\nTo: crashes@example.com,Second Person <second@example.com>\r\n"));
    // The Bcc address is added to the message but must not appear anywhere in it, headers
    // included.
    EXPECT_FALSE(more.contains("hidden"));
}

// With an empty description the body ends after the version line, with no 'Message from User'
// heading.
TEST(CrashMail, BodyWithoutDescriptionHasNoUserSection)
{
    const QString body = BuildCrashReportBody(QStringLiteral("0.1"), QString(), QString());
    EXPECT_EQ(body, QStringLiteral("Collected Information:\r\nOrbvane Version #0.1\r\n"));
}

// One misbehaving server for Refusals: name becomes the test's name, greeting is the server's
// first reply and mode sets how it goes on.
struct RefusalCase {
    const char* name;
    QByteArray greeting;
    ServerMode mode;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Whatever the server does, the client gives up within its timeout and sends no MAIL.
TEST_P(Refusals, NoMailAndBoundedWait)
{
    // No TLS context: each of these servers fails before STARTTLS would matter.
    LocalSmtpServer server(GetParam().greeting, GetParam().mode);
    // A 1000 ms timeout, so a stalling server must be given up on well inside the 8000 ms allowed
    // below.
    SmtpClient client(1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.SendTo({QStringLiteral("127.0.0.1"), server.Port()}, ReportFor(QString(), QStringLiteral("d"))));
    // 8000 ms is eight times the client's timeout, so a hang fails the test while a few slow steps
    // still pass.
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_FALSE(client.LastError().isEmpty());
    server.Finish();
    for (const QByteArray& command : server.commands)
        EXPECT_FALSE(command.startsWith("MAIL")) << command.constData();
    EXPECT_TRUE(server.data.isEmpty());
}

// The lambda names each instance after RefusalCase::name, e.g.
// Servers/Refusals.NoMailAndBoundedWait/Stall.
INSTANTIATE_TEST_SUITE_P(Servers, Refusals,
                         ::testing::Values(RefusalCase{"Greeting554", "554 go away", ServerMode::Normal},
                                           RefusalCase{"Stall", "", ServerMode::Stall},
                                           RefusalCase{"Drop", "220 hello", ServerMode::DropAfterGreeting}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A server that refuses RCPT: the client must not start DATA, and it still ends the session with
// QUIT.
TEST(CrashMail, RefusedRecipientGetsNoData)
{
    TrustedRelay relay;
    LocalSmtpServer server("220 local", ServerMode::RecipientRefused, MakeServerContext(relay.tls.localhost));
    SmtpClient client(5000, relay.Security());
    EXPECT_FALSE(client.SendTo({kLocalhost, server.Port()}, ReportFor(QString(), QStringLiteral("d"))));
    server.Finish();
    EXPECT_FALSE(server.commands.contains("DATA"));
    EXPECT_EQ(server.commands.back(), "QUIT");
}

// The report goes inside TLS to a server whose certificate chains to a trusted authority and
// names the host, or not at all: no MAIL command, no data, and a reason for the user.
TEST(CrashMail, NoReportWithoutTlsToTheRightServer)
{
    TrustedRelay relay;
    const TestTls& tls = relay.tls;
    struct Case {
        const char* name;
        ServerMode mode;
        const TestKeyPair* certificate;  // null: the server cannot start TLS
        bool trustAuthority;             // the CaFile setting names the test authority
        const char* reason;              // part of the error the user is shown
    };
    // Each case breaks one link: STARTTLS being offered, STARTTLS being accepted, EHLO, the
    // certificate's issuer, trust in the authority, the host name, or the order of replies. The
    // expected error names that link.
    const Case cases[] = {
        {"no STARTTLS offered", ServerMode::PlainOnly, nullptr, true, "does not offer STARTTLS"},
        {"STARTTLS refused", ServerMode::TlsRefused, &tls.localhost, true, "refused STARTTLS"},
        {"HELO only", ServerMode::NoEhlo, &tls.localhost, true, "not sent in plain text"},
        {"self-signed certificate", ServerMode::Normal, &tls.selfSigned, true, "TLS failed"},
        {"authority not trusted", ServerMode::Normal, &tls.localhost, false, "TLS failed"},
        {"certificate for another host", ServerMode::Normal, &tls.otherName, true, "TLS failed"},
        {"reply injected before the handshake", ServerMode::Injected, &tls.localhost, true, "before TLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null certificate gives no server context, so this server has nothing to run TLS with.
        LocalSmtpServer server("220 local", c.mode, c.certificate ? MakeServerContext(*c.certificate) : nullptr);
        // An empty SmtpSecurity names no CA file, so the test authority is not among those the
        // client trusts.
        SmtpClient client(3000, c.trustAuthority ? relay.Security() : SmtpSecurity{});
        QElapsedTimer clock;
        clock.start();
        // The description that must never reach the server, in plain text or otherwise.
        EXPECT_FALSE(client.SendTo({kLocalhost, server.Port()}, ReportFor(QString(), QStringLiteral("secret work"))));
        // 15000 ms is five times the client's 3000 ms timeout.
        EXPECT_LT(clock.elapsed(), 15000);
        // reason is only a fragment; contains lets the rest of the message vary.
        EXPECT_TRUE(client.LastError().contains(QLatin1String(c.reason))) << client.LastError().toStdString();
        server.Finish();
        for (const QByteArray& command : server.commands)
            EXPECT_FALSE(command.startsWith("MAIL") || command.startsWith("DATA")) << command.constData();
        EXPECT_TRUE(server.data.isEmpty());
    }
}

// A CA file that exists but is empty stops the send with its own message, before the server sees
// encryption begin.
TEST(CrashMail, CertificateAuthorityFileThatHoldsNoCertificateIsAnError)
{
    TrustedRelay relay;
    const QString empty = relay.dir.filePath(QStringLiteral("empty.pem"));
    // Opening for writing creates the file with no content; the temporary QFile closes it at the
    // end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    LocalSmtpServer server("220 local", ServerMode::Normal, MakeServerContext(relay.tls.localhost));
    SmtpClient client(3000, {empty, QString(), QString()});
    EXPECT_FALSE(client.SendTo({kLocalhost, server.Port()}, ReportFor(QString(), QStringLiteral("d"))));
    EXPECT_TRUE(client.LastError().contains(QStringLiteral("holds no PEM certificate"))) << client.LastError().toStdString();
    server.Finish();
    EXPECT_FALSE(server.encrypted);
}

// With a user and password, AUTH PLAIN goes only inside TLS, the server gets the expected
// credentials, and the client's transcript does not hold them.
TEST(CrashMail, LoginGoesInsideTlsAndStaysOutOfTheTranscript)
{
    TrustedRelay relay;
    // base64 of "\0reporter\0pa:ss w\xc3\xb6rd", computed with Python's base64 module.
    const QByteArray expected = "AHJlcG9ydGVyAHBhOnNzIHfDtnJk";
    // The last argument is the login this server accepts; server.login records what it got.
    LocalSmtpServer server("220 local", ServerMode::Normal, MakeServerContext(relay.tls.localhost), expected);
    SmtpSecurity security = relay.Security();
    security.user = QStringLiteral("reporter");
    // The colon, the blank and the non-ASCII letter check that the password is sent unchanged as
    // UTF-8.
    security.password = QStringLiteral("pa:ss w\u00f6rd");
    SmtpClient client(5000, security);
    ASSERT_TRUE(client.SendTo({kLocalhost, server.Port()}, ReportFor(QString(), QStringLiteral("d"))))
        << client.LastError().toStdString();
    server.Finish();
    EXPECT_EQ(server.login, expected);
    EXPECT_TRUE(server.commandsInTls.contains("AUTH PLAIN " + expected));
    // The first 12 characters of the expected login are enough to find it, had the transcript kept
    // the AUTH argument.
    EXPECT_FALSE(client.Transcript().join('\n').contains(QStringLiteral("AHJlcG9ydGVy")));

    // A wrong password: refused, nothing sent.
    LocalSmtpServer strict("220 local", ServerMode::Normal, MakeServerContext(relay.tls.localhost), "other");
    SmtpClient wrong(5000, security);
    EXPECT_FALSE(wrong.SendTo({kLocalhost, strict.Port()}, ReportFor(QString(), QStringLiteral("d"))));
    EXPECT_TRUE(wrong.LastError().contains(QStringLiteral("refused the login"))) << wrong.LastError().toStdString();
    strict.Finish();
    // After a refused login, not a byte of the message arrives.
    EXPECT_TRUE(strict.data.isEmpty());
}

// Encodes 500 letters, '=', byte 0xFF, a trailing blank and a dot after a line break, then checks
// that every encoded line stays short and that the text decodes back.
TEST(CrashMail, QuotedPrintableKeepsLinesShort)
{
    const QByteArray encoded = EncodeQuotedPrintable(QByteArray(500, 'a') + "=\xff end \n.x");
    for (const QByteArray& line : encoded.split('\n'))
        EXPECT_LE(line.size(), 77);  // 76 plus the CR
    // The decoded text has CRLF where the LF was and another CRLF after '.x', so the encoder
    // writes line ends as CRLF and ends its output with one.
    EXPECT_EQ(DecodeQuotedPrintable(encoded), QByteArray(500, 'a') + "=\xff end \r\n.x\r\n");
}

TEST(CrashMail, RelaySettingAndDefaults)
{
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // Accepted: host:port, a host alone with port 25, and a bracketed IPv6 address. Rejected: port
    // 0, a port above 65535 and a missing host.
    const Case cases[] = {{"mail.example.org:2525", true, "mail.example.org", 2525},
                          {"mail.example.org", true, "mail.example.org", 25},
                          {"[::1]:26", true, "::1", 26},
                          {"host:0", false, "", 0},
                          {"host:99999", false, "", 0},
                          {":25", false, "", 0}};
    for (const Case& c : cases) {
        SmtpServer server;
        // server's fields are read only when parsing succeeds.
        EXPECT_EQ(ParseRelay(QString::fromLatin1(c.text), &server), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(server.host, QString::fromLatin1(c.host));
            EXPECT_EQ(server.port, c.port);
        }
    }
    QTemporaryDir dir;
    // A fresh INI file in a temporary directory, so the first load sees nothing stored.
    QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    MailSettings defaults = LoadMailSettings(store);
    EXPECT_EQ(defaults.domain, QStringLiteral("example.com"));
    EXPECT_TRUE(defaults.relay.isEmpty());
    store.setValue(QStringLiteral("CrashReport/Relay"), QStringLiteral("localhost:2525"));
    // 100000 seconds is stored, yet the loaded timeout is at most 120.
    store.setValue(QStringLiteral("CrashReport/TimeoutSeconds"), 100000);
    store.setValue(QStringLiteral("CrashReport/CaFile"), QStringLiteral("/etc/relay-ca.pem"));
    store.setValue(QStringLiteral("CrashReport/User"), QStringLiteral("reporter"));
    const MailSettings set = LoadMailSettings(store);
    EXPECT_EQ(set.relay, QStringLiteral("localhost:2525"));
    EXPECT_EQ(set.caFile, QStringLiteral("/etc/relay-ca.pem"));
    EXPECT_EQ(set.user, QStringLiteral("reporter"));
    EXPECT_LE(set.timeoutSeconds, 120);
    QString error;
    // The configured relay becomes the only server, and its port 2525 is kept.
    const QVector<SmtpServer> servers = ResolveMailServers(set, &error);
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].port, 2525);
}

// A password found in the settings file is returned once and removed from the file, while the
// other keys stay.
TEST(CrashMail, AnOlderSettingsFilesPasswordIsTakenOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orbvane.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CrashReport]\nRelay=mail.lab:587\nUser=reporter\nPassword=hunter2\n");
    }
    QSettings store(path, QSettings::IniFormat);
    EXPECT_EQ(TakeStoredMailPassword(store), QStringLiteral("hunter2"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Reading the file back shows the password is gone from disk, not just from the QSettings
    // object.
    EXPECT_FALSE(text.contains("hunter2"));
    EXPECT_TRUE(text.contains("User=reporter"));
    // A second take finds nothing.
    EXPECT_TRUE(TakeStoredMailPassword(store).isEmpty());
    // The secret's key names the user, the relay host and its port, here reporter and
    // mail.lab:587.
    EXPECT_EQ(MailSecretKey(LoadMailSettings(store)), QStringLiteral("crash mail reporter@mail.lab:587"));
}

}  // namespace
