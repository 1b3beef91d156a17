#pragma once
// A small blocking SMTP client for the crash reporter: greets with EHLO, upgrades to TLS with
// STARTTLS, checks the server's certificate against the system's authorities (and the
// settings' own, when given) and the server's name, logs in when a user is set, sends one
// message and quits. A crash report names what the user was doing: it never goes in plain
// text, so a server without STARTTLS, or whose certificate does not check out, gets nothing.
// Every wait is bounded by the timeout; any unexpected reply abandons the message.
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

// How the client proves who it talks to and who it is.
struct SmtpSecurity {
    // PEM certificates of authorities trusted besides the system's (a private relay's own).
    QString caFile;
    // A login for the relay (AUTH PLAIN, only ever inside TLS); none when the user is empty.
    QString user;
    QString password;
};

class SmtpClient {
public:
    explicit SmtpClient(int timeoutMs, SmtpSecurity security = {})
        : timeoutMs_(timeoutMs), security_(std::move(security))
    {
    }
    // Tries each server in turn until one takes the message.
    bool Send(const QVector<SmtpServer>& servers, const SmtpMessage& message);
    bool SendTo(const SmtpServer& server, const SmtpMessage& message);
    const QString& LastError() const { return error_; }
    // Our side of the conversation (commands, not the message text), for diagnostics.
    const QStringList& Transcript() const { return transcript_; }

private:
    int timeoutMs_;
    SmtpSecurity security_;
    QString error_;
    QStringList transcript_;
};

}  // namespace orbvane
