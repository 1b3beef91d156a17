#pragma once
// A small blocking SMTP client for the crash reporter: greets (EHLO, else HELO), upgrades
// to TLS when the server offers STARTTLS, sends one message and quits. Every wait is
// bounded by the timeout; any unexpected reply abandons the message.
#include "crash/CrashMail.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace orbvane {

struct SmtpServer {
    QString host;
    quint16 port = 25;
};

// The relay "host:port" (port 25 when left out) when set; else the MX hosts of the domain
// in the order the resolver returns them, else the domain itself (the implicit MX rule).
// Empty with a reason when there is nothing to try.
QVector<SmtpServer> ResolveMailServers(const MailSettings& settings, QString* error);
bool ParseRelay(const QString& relay, SmtpServer* server);

class SmtpClient {
public:
    explicit SmtpClient(int timeoutMs) : timeoutMs_(timeoutMs) {}
    // Tries each server in turn until one takes the message.
    bool Send(const QVector<SmtpServer>& servers, const SmtpMessage& message);
    bool SendTo(const SmtpServer& server, const SmtpMessage& message);
    const QString& LastError() const { return error_; }
    // Our side of the conversation (commands, not the message text), for diagnostics.
    const QStringList& Transcript() const { return transcript_; }

private:
    int timeoutMs_;
    QString error_;
    QStringList transcript_;
};

}  // namespace orbvane
