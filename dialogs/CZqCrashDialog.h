#pragma once
// The crash report dialog shown by the reporter process: what happened, the report's files,
// a box for the user's description, "Send" and the default "Exit".
#include "crash/CrashMail.h"

#include <QDialog>
#include <QListWidget>

class QPlainTextEdit;
class QPushButton;
class QThread;

namespace orbvane {

// The report's file list: 48-pixel entries with the file's icon, its name and below it the
// full path, shortened in the middle when it does not fit.
class CZqCrashList : public QListWidget {
    Q_OBJECT
public:
    explicit CZqCrashList(QWidget* parent = nullptr);
    void AddFile(const QString& path);
};

class CZqCrashDialog : public QDialog {
    Q_OBJECT
public:
    // crashSummary: the signal and the named frames, sent along in the body.
    CZqCrashDialog(const QString& dumpPath, const QString& crashSummary, const MailSettings& mail,
                   const QString& version, QWidget* parent = nullptr);
    ~CZqCrashDialog() override;

    QString Description() const;
    CZqCrashList* FileList() const { return list_; }
    QPlainTextEdit* DescriptionBox() const { return description_; }
    QPushButton* SendButton() const { return send_; }
    QPushButton* ExitButton() const { return exit_; }
    // The outcome of the last "Send", for the log and for tests.
    bool LastSendSucceeded() const { return sent_; }
    const QString& LastSendError() const { return sendError_; }

    static QString Headline();
    static QString Explanation();
    // Shown, with "Save Report..." in place of "Send", when no mail server is set.
    static QString NoMailServerText();

    // The report as it would be mailed (the body, then the dump's text) in a file of the
    // user's choice; false with the reason.
    bool SaveReport(const QString& path, QString* error) const;

signals:
    void SendFinished(bool sent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    void Send();
    void AskAndSaveReport();

    QString dumpPath_;
    QString crashSummary_;
    MailSettings mail_;
    QString version_;
    CZqCrashList* list_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* exit_ = nullptr;
    QThread* worker_ = nullptr;
    bool sent_ = false;
    QString sendError_;
};

}  // namespace orbvane
