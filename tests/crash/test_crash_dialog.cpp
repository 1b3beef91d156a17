#include "dialogs/CZqCrashDialog.h"
#include "tests/crash/LocalSmtpServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orbvane;

namespace {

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
    QFile(dump).open(QIODevice::WriteOnly);
    MailSettings mail;
    mail.relay = QStringLiteral("relay.lab.internal:25");
    CZqCrashDialog dialog(dump, QString(), mail, QStringLiteral("0.1"));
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
    EXPECT_EQ(dialog.FileList()->item(0)->data(Qt::UserRole).toString(), dump);
    EXPECT_EQ(dialog.FileList()->visualItemRect(dialog.FileList()->item(0)).height(), 48);
    EXPECT_EQ(dialog.SendButton()->text(), QStringLiteral("Send"));
    EXPECT_EQ(dialog.ExitButton()->text(), QStringLiteral("Exit"));
    EXPECT_TRUE(dialog.ExitButton()->isDefault());
    EXPECT_FALSE(dialog.SendButton()->isDefault());
}

TEST(CrashDialog, WithNoMailServerSetItSaysSoAndSavesTheReport)
{
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("CrashReport.dmp"));
    {
        QFile f(dump);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OrbvaneCrashDump 1\nsignal 11 SIGSEGV\n");
    }
    // The defaults name example.com, which takes no mail.
    CZqCrashDialog dialog(dump, QStringLiteral("Signal 11 (SIGSEGV)\n"), MailSettings(), QStringLiteral("0.1"));
    EXPECT_TRUE(LabelTexts(dialog).contains(CZqCrashDialog::NoMailServerText()));
    EXPECT_EQ(dialog.SendButton()->text(), QStringLiteral("Save Report..."));

    dialog.DescriptionBox()->setPlainText(QStringLiteral("opened a sample"));
    QString error;
    const QString saved = dir.filePath(QStringLiteral("report.txt"));
    ASSERT_TRUE(dialog.SaveReport(saved, &error)) << error.toStdString();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("opened a sample"));
    EXPECT_TRUE(text.contains("Signal 11 (SIGSEGV)"));
    EXPECT_TRUE(text.contains("--- CrashReport.dmp ---\nOrbvaneCrashDump 1\nsignal 11 SIGSEGV\n"));
    EXPECT_FALSE(dialog.SaveReport(dir.filePath(QStringLiteral("no/such/folder/r.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CrashDialog, ExitClosesWithoutSending)
{
    LocalSmtpServer server("220 local", ServerMode::Normal);
    MailSettings mail;
    mail.relay = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    CZqCrashDialog dialog(QString(), QString(), mail, QStringLiteral("0.1"));
    dialog.show();
    QTest::mouseClick(dialog.ExitButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(CrashDialog, SendDeliversAndCloses)
{
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("CrashReport.dmp"));
    {
        QFile f(dump);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OrbvaneCrashDump 1\nsignal 11 SIGSEGV\n");
    }
    LocalSmtpServer server("220 local", ServerMode::Normal);
    MailSettings mail;
    mail.relay = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    mail.timeoutSeconds = 5;
    CZqCrashDialog dialog(dump, QStringLiteral("Signal 11 (SIGSEGV)\n#0 0x1 prog+0x1\n"), mail, QStringLiteral("0.1"));
    dialog.show();
    QSignalSpy finished(&dialog, &CZqCrashDialog::SendFinished);
    dialog.DescriptionBox()->setPlainText(QStringLiteral("It broke at 50% of the load."));
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(dialog.LastSendSucceeded()) << dialog.LastSendError().toStdString();
    EXPECT_FALSE(dialog.isVisible());
    server.Finish();
    EXPECT_TRUE(server.data.contains("It broke at 50% of the load."));
    EXPECT_TRUE(server.data.contains("Signal 11 (SIGSEGV)"));
    EXPECT_TRUE(server.data.contains("filename=\"CrashReport.dmp\""));
}

TEST(CrashDialog, RefusingServerStillCloses)
{
    LocalSmtpServer server("554 no", ServerMode::Normal);
    MailSettings mail;
    mail.relay = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    mail.timeoutSeconds = 2;
    CZqCrashDialog dialog(QString(), QString(), mail, QStringLiteral("0.1"));
    dialog.show();
    QSignalSpy finished(&dialog, &CZqCrashDialog::SendFinished);
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_FALSE(dialog.LastSendSucceeded());
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace

namespace {

TEST(CrashDialog, FailedMailLookupStillCloses)
{
    MailSettings mail;
    mail.domain = QStringLiteral("no-such-host.invalid");  // a name no resolver can answer
    mail.timeoutSeconds = 2;
    CZqCrashDialog dialog(QString(), QString(), mail, QStringLiteral("0.1"));
    dialog.show();
    QSignalSpy finished(&dialog, &CZqCrashDialog::SendFinished);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(dialog.LastSendSucceeded());
    EXPECT_FALSE(dialog.LastSendError().isEmpty());
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
