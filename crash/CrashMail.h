#pragma once
// The crash report as a mail message: addresses and settings, the MIME text, and the body
// the crash dialog sends.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QSettings;

namespace orbvane {

struct SmtpAddress {
    QString name;  // may be empty
    QString address;
};

struct SmtpMessage {
    QVector<SmtpAddress> to;
    QVector<SmtpAddress> cc;
    QVector<SmtpAddress> bcc;  // envelope only, never a header
    QStringList attachments;   // file paths; a file that cannot be read is left out
    QVector<QPair<QString, QByteArray>> attachedData;  // name and bytes, after the files
    QString from;
    QString subject;
    QString body;              // plain text, any line length
};

// Where reports go. Section "CrashReport" of the settings file.
struct MailSettings {
    QString domain = QStringLiteral("example.com");      // MailDomain: its MX hosts are tried in order
    QString sender = QStringLiteral("crash-reports@example.com");     // Sender
    QString recipient = QStringLiteral("crash-reports@example.com");  // Recipient
    QString relay;                                        // Relay: "host:port" used instead of MX
    int timeoutSeconds = 30;                              // TimeoutSeconds: per connection and reply
    QString caFile;   // CaFile: PEM authorities trusted besides the system's (a private relay's)
    QString user;     // User: the relay's login; its password is kept in the secret store
};
// Never reads a password: see TakeStoredMailPassword.
MailSettings LoadMailSettings(QSettings& store);
// A password an older settings file held ("CrashReport/Password"), taken out of the file (which
// is written at once) for the caller to put in the secret store; empty when there was none.
QString TakeStoredMailPassword(QSettings& store);
// The key of the relay login's password in the secret store.
QString MailSecretKey(const MailSettings& settings);
// Whether reports can go anywhere: a relay, or a mail domain other than the placeholder
// example.com (reserved: it receives no mail).
bool CanMailReports(const MailSettings& settings);

// The complete message text (headers and body, CRLF line ends), before dot-stuffing. Each
// line stays within 78 characters: the body goes quoted-printable, attachments base64 in
// lines of 76.
QByteArray BuildMimeMessage(const SmtpMessage& message);
// Quoted-printable (RFC 2045) of UTF-8 text whose line breaks are CRLF, LF or CR.
QByteArray EncodeQuotedPrintable(const QByteArray& text);
// Doubles a leading "." on every line, as the DATA phase requires.
QByteArray DotStuff(const QByteArray& text);

// "Collected Information:", the version line, what the dump tells, and, when the user wrote
// something, "Message from User:" with it.
QString BuildCrashReportBody(const QString& version, const QString& crashSummary, const QString& description);
// From and To from the settings, the dump attached, the report's subject.
SmtpMessage BuildCrashReportMessage(const MailSettings& settings, const QString& body, const QString& dumpPath);
// The same with the dump's bytes as composed for sending (none attached when empty).
SmtpMessage BuildCrashReportMessage(const MailSettings& settings, const QString& body, const QString& dumpName,
                                    const QByteArray& dumpBytes);
// The message as a person reads it: sender, recipients and subject, the body, then each
// attachment's bytes under its name. What the Details view shows and Save Report writes.
QByteArray MessagePreview(const SmtpMessage& message);

}  // namespace orbvane
