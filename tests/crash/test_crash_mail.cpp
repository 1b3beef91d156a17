#include "crash/CrashMail.h"
#include "crash/SmtpClient.h"
#include "tests/crash/LocalSmtpServer.h"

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
        if (line.startsWith('.'))
            line.remove(0, 1);
        out += line;
        if (i + 1 < lines.size())
            out += '\n';
    }
    return out;
}

QByteArray DecodeQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
        }
        else if (text[i] == '=' && i + 2 < text.size()) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
        else {
            out += text[i];
        }
    }
    return out;
}

struct MimeParts {
    QByteArray headers;
    QByteArray text;        // decoded body of the text part
    QByteArray attachment;  // decoded bytes of the first attachment
    QByteArray attachmentHeaders;
};

MimeParts ParseMessage(const QByteArray& message)
{
    MimeParts parts;
    const int split = message.indexOf("\r\n\r\n");
    parts.headers = message.left(split + 2);
    const int b = parts.headers.indexOf("boundary=\"");
    const QByteArray boundary =
        "--" + parts.headers.mid(b + 10, parts.headers.indexOf('"', b + 10) - b - 10);
    QByteArray joined = message.mid(split + 4);
    QList<QByteArray> pieces;
    int at = 0;
    while ((at = joined.indexOf(boundary, at)) >= 0) {
        const int next = joined.indexOf(boundary, at + boundary.size());
        if (next < 0)
            break;
        pieces << joined.mid(at + boundary.size() + 2, next - at - boundary.size() - 2 - 2);
        at = next;
    }
    for (const QByteArray& piece : pieces) {
        const int end = piece.indexOf("\r\n\r\n");
        const QByteArray headers = piece.left(end);
        const QByteArray body = piece.mid(end + 4);
        if (headers.contains("text/plain"))
            parts.text = DecodeQuotedPrintable(body);
        else if (parts.attachment.isEmpty()) {
            parts.attachmentHeaders = headers;
            QByteArray clean = body;
            clean.replace("\r\n", "");
            parts.attachment = QByteArray::fromBase64(clean);
        }
    }
    return parts;
}

SmtpMessage ReportFor(const QString& dumpPath, const QString& description)
{
    MailSettings settings;
    settings.sender = QStringLiteral("reporter@example.com");
    settings.recipient = QStringLiteral("crashes@example.com");
    return BuildCrashReportMessage(settings, BuildCrashReportBody(QStringLiteral("1.2.3"), QString(), description),
                                   dumpPath);
}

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

TEST(CrashMail, LongDescriptionAndDumpArriveIntact)
{
    QTemporaryDir dir;
    const QString dumpPath = dir.filePath(QStringLiteral("CrashReport.dmp"));
    QByteArray dump;
    for (int i = 0; i < 5000; ++i)
        dump += char(i * 7 + i / 256);
    dump += "\n.\r\n.leading dot\r\n";
    {
        QFile f(dumpPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump);
    }
    LocalSmtpServer server("220 local ESMTP", ServerMode::Normal);
    SmtpClient client(5000);
    const QString description = LongDescription();
    ASSERT_TRUE(client.SendTo({QStringLiteral("127.0.0.1"), server.Port()}, ReportFor(dumpPath, description)))
        << client.LastError().toStdString();
    server.Finish();

    ASSERT_GE(server.commands.size(), 4);
    EXPECT_TRUE(server.commands[0].startsWith("EHLO "));
    EXPECT_EQ(server.commands[1], "MAIL FROM:<reporter@example.com>");
    EXPECT_EQ(server.commands[2], "RCPT TO:<crashes@example.com>");
    EXPECT_EQ(server.commands.back(), "QUIT");

    for (const QByteArray& line : server.data.split('\n'))
        EXPECT_LE(line.size(), 999) << "line beyond the mail limit";

    const MimeParts parts = ParseMessage(Unstuff(server.data));
    const QByteArray expectedText = BuildCrashReportBody(QStringLiteral("1.2.3"), QString(), description).toUtf8();
    QByteArray received = parts.text;
    // The encoder writes the body's line breaks as CRLF.
    QByteArray expected = expectedText;
    expected.replace("\r\n", "\n").replace("\n", "\r\n");
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(received.contains("Collected Information:\r\nOrbvane Version #1.2.3\r\n"));
    EXPECT_TRUE(received.contains("\r\nMessage from User:\r\n"));
    EXPECT_EQ(parts.attachment, dump);
    EXPECT_TRUE(parts.attachmentHeaders.contains("filename=\"CrashReport.dmp\""));
}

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
    EXPECT_TRUE(more.contains("\r\nTo: crashes@example.com,Second Person <second@example.com>\r\n"));
    EXPECT_FALSE(more.contains("hidden"));
}

TEST(CrashMail, BodyWithoutDescriptionHasNoUserSection)
{
    const QString body = BuildCrashReportBody(QStringLiteral("0.1"), QString(), QString());
    EXPECT_EQ(body, QStringLiteral("Collected Information:\r\nOrbvane Version #0.1\r\n"));
}

struct RefusalCase {
    const char* name;
    QByteArray greeting;
    ServerMode mode;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Whatever the server does, the client gives up within its timeout and sends no MAIL.
TEST_P(Refusals, NoMailAndBoundedWait)
{
    LocalSmtpServer server(GetParam().greeting, GetParam().mode);
    SmtpClient client(1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.SendTo({QStringLiteral("127.0.0.1"), server.Port()}, ReportFor(QString(), QStringLiteral("d"))));
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_FALSE(client.LastError().isEmpty());
    server.Finish();
    for (const QByteArray& command : server.commands)
        EXPECT_FALSE(command.startsWith("MAIL")) << command.constData();
    EXPECT_TRUE(server.data.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, Refusals,
                         ::testing::Values(RefusalCase{"Greeting554", "554 go away", ServerMode::Normal},
                                           RefusalCase{"Stall", "", ServerMode::Stall},
                                           RefusalCase{"Drop", "220 hello", ServerMode::DropAfterGreeting}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(CrashMail, RefusedRecipientGetsNoData)
{
    LocalSmtpServer server("220 local", ServerMode::RecipientRefused);
    SmtpClient client(5000);
    EXPECT_FALSE(client.SendTo({QStringLiteral("127.0.0.1"), server.Port()}, ReportFor(QString(), QStringLiteral("d"))));
    server.Finish();
    EXPECT_FALSE(server.commands.contains("DATA"));
    EXPECT_EQ(server.commands.back(), "QUIT");
}

TEST(CrashMail, RefusedStartTlsStillDeliversInPlain)
{
    LocalSmtpServer server("220 local", ServerMode::TlsRefused);
    SmtpClient client(5000);
    ASSERT_TRUE(client.SendTo({QStringLiteral("127.0.0.1"), server.Port()}, ReportFor(QString(), QStringLiteral("d"))))
        << client.LastError().toStdString();
    server.Finish();
    ASSERT_GE(server.commands.size(), 3);
    EXPECT_EQ(server.commands[1], "STARTTLS");
    EXPECT_TRUE(server.commands[2].startsWith("MAIL FROM:"));
}

TEST(CrashMail, ServerWithoutEhloIsGreetedWithHelo)
{
    LocalSmtpServer server("220 old", ServerMode::NoEhlo);
    SmtpClient client(5000);
    ASSERT_TRUE(client.SendTo({QStringLiteral("127.0.0.1"), server.Port()}, ReportFor(QString(), QStringLiteral("d"))))
        << client.LastError().toStdString();
    server.Finish();
    ASSERT_GE(server.commands.size(), 3);
    EXPECT_TRUE(server.commands[0].startsWith("EHLO"));
    EXPECT_TRUE(server.commands[1].startsWith("HELO"));
    EXPECT_TRUE(server.commands[2].startsWith("MAIL FROM:"));
}

TEST(CrashMail, QuotedPrintableKeepsLinesShort)
{
    const QByteArray encoded = EncodeQuotedPrintable(QByteArray(500, 'a') + "=\xff end \n.x");
    for (const QByteArray& line : encoded.split('\n'))
        EXPECT_LE(line.size(), 77);  // 76 plus the CR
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
    const Case cases[] = {{"mail.example.org:2525", true, "mail.example.org", 2525},
                          {"mail.example.org", true, "mail.example.org", 25},
                          {"[::1]:26", true, "::1", 26},
                          {"host:0", false, "", 0},
                          {"host:99999", false, "", 0},
                          {":25", false, "", 0}};
    for (const Case& c : cases) {
        SmtpServer server;
        EXPECT_EQ(ParseRelay(QString::fromLatin1(c.text), &server), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(server.host, QString::fromLatin1(c.host));
            EXPECT_EQ(server.port, c.port);
        }
    }
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    MailSettings defaults = LoadMailSettings(store);
    EXPECT_EQ(defaults.domain, QStringLiteral("example.com"));
    EXPECT_TRUE(defaults.relay.isEmpty());
    store.setValue(QStringLiteral("CrashReport/Relay"), QStringLiteral("localhost:2525"));
    store.setValue(QStringLiteral("CrashReport/TimeoutSeconds"), 100000);
    const MailSettings set = LoadMailSettings(store);
    EXPECT_EQ(set.relay, QStringLiteral("localhost:2525"));
    EXPECT_LE(set.timeoutSeconds, 120);
    QString error;
    const QVector<SmtpServer> servers = ResolveMailServers(set, &error);
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].port, 2525);
}

}  // namespace
