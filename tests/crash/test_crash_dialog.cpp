/*
 * Tests the crash dialog as a user meets it: its captions, file list and buttons, a details view
 * that must match the composed message byte for byte, saving the report when no mail server is
 * set, and sending through a local SMTP server. The sending tests cover delivery over TLS, a relay
 * password prompt, a relay without STARTTLS and a mail lookup that fails. Helpers parse one fixed
 * dump text into a report, write that same text into a temporary folder as the attached file, and
 * build mail settings that trust the test certificate authority. Every sending test clicks Send
 * and then waits on SendFinished before checking the result.
 */
#include "dialogs/CZqCrashDialog.h"
#include "tests/crash/LocalSmtpServer.h"
#include "tests/crash/TestCertificates.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orbvane;

namespace {

// A dump as the handler writes it: a fault in the program, a document mapped from a case folder.
const QByteArray kDumpText = "OrbvaneCrashDump 1\nversion 0.1\nsignal 11 SIGSEGV\ncode 1\naddress 0x0\n"
                             "executable /opt/orbvane/bin/orbvane\nregister rip 0x0000000000401010\n"
                             "frame 0x0000000000401010\nmodules\n"
                             "00400000-00402000 r-xp 00000000 08:01 12 /opt/orbvane/bin/orbvane\n"
                             "7f0000000000-7f0000100000 r--p 00000000 08:01 99 /cases/acme/x.exe\n";

// Parses the text and builds the report from the dump and its symbolized frames. A parse failure
// is recorded as a test failure with the parser's error, but a report is still built from whatever
// the dump holds, so the caller goes on.
CrashReport ReportOf(const QByteArray& text)
{
    CrashDump dump;
    QString error;
    EXPECT_TRUE(ParseCrashDump(text, &dump, &error)) << error.toStdString();
    return CrashReport(dump, SymbolizeFrames(dump));
}

// The file is named CrashReport.dmp because the details test looks for that name in the attachment
// line.
QString WriteDump(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("CrashReport.dmp"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The QFile closes when it goes out of scope at return, so the bytes are on disk before the
    // dialog is given the path.
    f.write(kDumpText);
    return path;
}

// A relay on a loopback port whose certificate the settings trust through CaFile.
struct TrustedRelay {
    QTemporaryDir dir;
    MailSettings mail;
    // The QTemporaryDir is a member, so the certificate file that caFile names lives as long as
    // the settings do.
    TrustedRelay(const TestTls& tls, quint16 port)
    {
        const QString ca = dir.filePath(QStringLiteral("ca.pem"));
        EXPECT_TRUE(tls.WriteAuthority(ca));
        // The host is given by name, because the test server's context is made from tls.localhost.
        mail.relay = QStringLiteral("localhost:%1").arg(port);
        mail.caFile = ca;
        // Five seconds bounds each wait on the relay, well inside the tests' fifteen-second wait
        // for SendFinished.
        mail.timeoutSeconds = 5;
    }
};

// Gathers the text of every QLabel under the widget, so a caption can be checked without knowing
// where the layout puts it.
QStringList LabelTexts(const QWidget& w)
{
    QStringList texts;
    for (const QLabel* label : w.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST(CrashDialog, CaptionTextsListAndButtons)
{
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("CrashReport.dmp"));
    // An empty file is enough: the list only needs a path, and the report is built from kDumpText.
    QFile(dump).open(QIODevice::WriteOnly);
    MailSettings mail;
    mail.relay = QStringLiteral("relay.lab.internal:25");
    CZqCrashDialog dialog(dump, ReportOf(kDumpText), mail, QStringLiteral("0.1"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Orbvane CrashReport"));
    const QStringList texts = LabelTexts(dialog);
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Orbvane has encountered a problem and needs to close.\nWe are sorry for the inconvenience.")));
    EXPECT_TRUE(texts.contains(CZqCrashDialog::Explanation()));
    EXPECT_TRUE(CZqCrashDialog::Explanation().startsWith(QStringLiteral("If you were in the middle of something")));
    // Recovery exists, and the report is not anonymous: the dialog says both.
    EXPECT_TRUE(CZqCrashDialog::Explanation().contains(QStringLiteral("the next start offers to restore them")));
    EXPECT_FALSE(CZqCrashDialog::Explanation().contains(QStringLiteral("anonymous")));
    EXPECT_TRUE(texts.contains(QStringLiteral("This report contains following file(s):")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Describe what you were doing when the error occurred:")));

    ASSERT_EQ(dialog.FileList()->count(), 1);
    // Each list item keeps the dump's full path in Qt::UserRole.
    EXPECT_EQ(dialog.FileList()->item(0)->data(Qt::UserRole).toString(), dump);
    EXPECT_EQ(dialog.FileList()->visualItemRect(dialog.FileList()->item(0)).height(), 48);
    EXPECT_EQ(dialog.SendButton()->text(), QStringLiteral("Send"));
    EXPECT_EQ(dialog.ExitButton()->text(), QStringLiteral("Exit"));
    // With Exit as the default button, pressing Enter closes the dialog rather than sending.
    EXPECT_TRUE(dialog.ExitButton()->isDefault());
    EXPECT_FALSE(dialog.SendButton()->isDefault());
    // Paths are left out of the report unless the user ticks this box.
    EXPECT_FALSE(dialog.IncludePathsBox()->isChecked());
}

// Details shows the message as it would go, and follows the description and the choice of names.
TEST(CrashDialog, DetailsShowExactlyWhatIsSent)
{
    QTemporaryDir dir;
    MailSettings mail;
    mail.relay = QStringLiteral("relay.lab.internal:25");
    mail.recipient = QStringLiteral("crashes@lab.internal");
    CZqCrashDialog dialog(WriteDump(dir), ReportOf(kDumpText), mail, QStringLiteral("0.1"));
    // The dialog has to be shown, or isVisible would be false for the details view in every case.
    dialog.show();
    EXPECT_FALSE(dialog.DetailsView()->isVisible());
    QTest::mouseClick(dialog.DetailsButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.DetailsView()->isVisible());
    EXPECT_TRUE(dialog.DetailsView()->isReadOnly());
    QTest::keyClicks(dialog.DescriptionBox(), QStringLiteral("loading a sample"));
    const QString shown = dialog.DetailsView()->toPlainText();
    // The view is read after the typing, so this checks that it follows the description as it is
    // typed and equals the preview of the message that would be sent.
    EXPECT_EQ(shown.toUtf8(), MessagePreview(dialog.ComposeMessage()));
    EXPECT_TRUE(shown.contains(QStringLiteral("To: crashes@lab.internal")));
    EXPECT_TRUE(shown.contains(QStringLiteral("loading a sample")));
    EXPECT_TRUE(shown.contains(QStringLiteral("--- attached: CrashReport.dmp ---\nOrbvaneCrashDump 1\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("register rip 0x0000000000401010")));
    // With paths off, neither the mapped document's folder nor the install folder from the dump
    // appears.
    EXPECT_FALSE(shown.contains(QStringLiteral("acme")));
    EXPECT_FALSE(shown.contains(QStringLiteral("/opt/orbvane")));

    // Ticking and then unticking the box shows the view is rebuilt on each change, both adding and
    // removing the names.
    dialog.IncludePathsBox()->click();
    EXPECT_TRUE(dialog.DetailsView()->toPlainText().contains(QStringLiteral("/cases/acme/x.exe")));
    dialog.IncludePathsBox()->click();
    EXPECT_FALSE(dialog.DetailsView()->toPlainText().contains(QStringLiteral("acme")));

    QTest::mouseClick(dialog.DetailsButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.DetailsView()->isVisible());
}

TEST(CrashDialog, WithNoMailServerSetItSaysSoAndSavesTheReport)
{
    QTemporaryDir dir;
    // The defaults name example.com, which takes no mail.
    CZqCrashDialog dialog(WriteDump(dir), ReportOf(kDumpText), MailSettings(), QStringLiteral("0.1"));
    dialog.show();
    EXPECT_TRUE(LabelTexts(dialog).contains(CZqCrashDialog::NoMailServerText()));
    EXPECT_FALSE(dialog.SendButton()->isVisible());
    EXPECT_TRUE(dialog.SaveButton()->isVisible());

    dialog.DescriptionBox()->setPlainText(QStringLiteral("opened a sample"));
    QString error;
    const QString saved = dir.filePath(QStringLiteral("report.txt"));
    // The saved file is checked below to hold exactly the preview's bytes.
    ASSERT_TRUE(dialog.SaveReport(saved, &error)) << error.toStdString();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("opened a sample"));
    EXPECT_TRUE(text.contains("Signal 11 (SIGSEGV)"));
    EXPECT_EQ(text, MessagePreview(dialog.ComposeMessage()));
    EXPECT_FALSE(text.contains("acme"));
    // A folder that does not exist makes the save fail, and the error text is filled in.
    EXPECT_FALSE(dialog.SaveReport(dir.filePath(QStringLiteral("no/such/folder/r.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CrashDialog, ExitClosesWithoutSending)
{
    LocalSmtpServer server("220 local", ServerMode::Normal);
    MailSettings mail;
    mail.relay = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    // An empty dump path and an unreadable report are enough, because Exit must close the dialog
    // without sending anything.
    CZqCrashDialog dialog(QString(), CrashReport::Unreadable(QStringLiteral("gone")), mail, QStringLiteral("0.1"));
    dialog.show();
    QTest::mouseClick(dialog.ExitButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Exit ends the dialog as Rejected.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(CrashDialog, SendDeliversOverTlsAndCloses)
{
    QTemporaryDir dir;
    TestTls tls;
    // The server presents the certificate made for localhost, and TrustedRelay gives the dialog
    // that certificate's authority in caFile.
    LocalSmtpServer server("220 local", ServerMode::Normal, MakeServerContext(tls.localhost));
    TrustedRelay relay(tls, server.Port());
    CZqCrashDialog dialog(WriteDump(dir), ReportOf(kDumpText), relay.mail, QStringLiteral("0.1"));
    dialog.show();
    QSignalSpy finished(&dialog, &CZqCrashDialog::SendFinished);
    dialog.DescriptionBox()->setPlainText(QStringLiteral("It broke at 50% of the load."));
    // The expected message is composed before the click, and is checked at the end to carry the
    // description.
    const QByteArray expected = MessagePreview(dialog.ComposeMessage());
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(dialog.LastSendSucceeded()) << dialog.LastSendError().toStdString();
    EXPECT_FALSE(dialog.isVisible());
    // The server's recorded fields are read only after Finish.
    server.Finish();
    EXPECT_TRUE(server.encrypted);
    EXPECT_TRUE(server.data.contains("It broke at 50% of the load."));
    EXPECT_TRUE(server.data.contains("Signal 11 (SIGSEGV)"));
    EXPECT_TRUE(server.data.contains("filename=\"CrashReport.dmp\""));
    EXPECT_TRUE(expected.contains("It broke at 50% of the load."));
}

// A relay that would take the report in plain text gets nothing; the dialog stays, says why,
// and still offers Save Report.
TEST(CrashDialog, NoStartTlsMeansNotSentAndTheUserIsTold)
{
    LocalSmtpServer server("220 local", ServerMode::PlainOnly);
    MailSettings mail;
    mail.relay = QStringLiteral("localhost:%1").arg(server.Port());
    mail.timeoutSeconds = 5;
    CZqCrashDialog dialog(QString(), ReportOf(kDumpText), mail, QStringLiteral("0.1"));
    dialog.show();
    QSignalSpy finished(&dialog, &CZqCrashDialog::SendFinished);
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_FALSE(dialog.LastSendSucceeded());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.NoteLabel()->isVisible());
    // The note names the missing STARTTLS, and the text is printed if the check fails.
    EXPECT_TRUE(dialog.NoteLabel()->text().contains(QStringLiteral("does not offer STARTTLS"))) << dialog.NoteLabel()->text().toStdString();
    EXPECT_TRUE(dialog.SaveButton()->isEnabled());
    EXPECT_TRUE(dialog.SendButton()->isEnabled());
    EXPECT_TRUE(dialog.ExitButton()->isEnabled());
    server.Finish();
    // No MAIL command reached the server, so no report was sent in plain text.
    for (const QByteArray& command : server.commands)
        EXPECT_FALSE(command.startsWith("MAIL")) << command.constData();
}

// With a relay login and no password known, Send asks in a masked box and hands the password
// on for the secret store; the login goes inside TLS.
TEST(CrashDialog, RelayPasswordIsAskedMaskedAndPassedOn)
{
    TestTls tls;
    // base64 of "\0reporter\0s3cret", computed with Python's base64 module.
    LocalSmtpServer server("220 local", ServerMode::Normal, MakeServerContext(tls.localhost), "AHJlcG9ydGVyAHMzY3JldA==");
    TrustedRelay relay(tls, server.Port());
    relay.mail.user = QStringLiteral("reporter");
    CZqCrashDialog dialog(QString(), ReportOf(kDumpText), relay.mail, QStringLiteral("0.1"));
    dialog.show();
    QSignalSpy finished(&dialog, &CZqCrashDialog::SendFinished);
    QSignalSpy entered(&dialog, &CZqCrashDialog::MailPasswordEntered);
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool asked = false;
    // The timer is queued before the click because the click does not return until the modal
    // prompt closes. The lambda therefore runs inside the prompt's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        // The prompt is modal: answer it from the event loop it runs.
        test::WaitUntil([&] { return QApplication::activeModalWidget() && QApplication::activeModalWidget() != &dialog; }, 5000);
        auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // If no prompt appears, asked stays false and the assertion after the click fails.
        if (!prompt)
            return;
        asked = true;
        echo = prompt->textEchoMode();
        QLineEdit* box = prompt->findChild<QLineEdit*>();
        QTest::keyClicks(box, QStringLiteral("s3cret"));
        prompt->accept();
    });
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    // These checks come right after the click, because the prompt has already been answered and
    // closed before the click returned.
    ASSERT_TRUE(asked);
    EXPECT_EQ(echo, QLineEdit::Password);
    // MailPasswordEntered is emitted exactly once, and it carries the typed password.
    ASSERT_EQ(entered.size(), 1);
    EXPECT_EQ(entered[0][0].toString(), QStringLiteral("s3cret"));
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(dialog.LastSendSucceeded()) << dialog.LastSendError().toStdString();
    server.Finish();
    // The server received the PLAIN credential built from the user and the typed password.
    EXPECT_EQ(server.login, QByteArray("AHJlcG9ydGVyAHMzY3JldA=="));
}

TEST(CrashDialog, FailedMailLookupIsReported)
{
    MailSettings mail;
    mail.domain = QStringLiteral("no-such-host.invalid");  // a name no resolver can answer
    // A two-second timeout keeps the failing lookup short, and the thirty-second wait leaves room
    // for the resolver to give up.
    mail.timeoutSeconds = 2;
    CZqCrashDialog dialog(QString(), ReportOf(kDumpText), mail, QStringLiteral("0.1"));
    dialog.show();
    QSignalSpy finished(&dialog, &CZqCrashDialog::SendFinished);
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(dialog.LastSendSucceeded());
    EXPECT_FALSE(dialog.LastSendError().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    // The error shown in the note is the same text that LastSendError returns.
    EXPECT_TRUE(dialog.NoteLabel()->text().contains(dialog.LastSendError()));
}

}  // namespace
