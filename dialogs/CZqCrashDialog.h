#pragma once
// The crash report dialog shown by the reporter process: what happened, the report's files,
// a box for the user's description, "Details" (exactly what would be sent), "Save Report...",
// "Send" and the default "Exit".
#include "crash/CrashMail.h"
#include "crash/CrashReport.h"

#include <QDialog>
#include <QListWidget>

class QCheckBox;
class QLabel;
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
    // dumpPath: the handler's dump, listed (its own bytes are never sent: the report's are).
    CZqCrashDialog(const QString& dumpPath, const CrashReport& report, const MailSettings& mail,
                   const QString& version, QWidget* parent = nullptr);
    ~CZqCrashDialog() override;

    QString Description() const;
    CZqCrashList* FileList() const { return list_; }
    QPlainTextEdit* DescriptionBox() const { return description_; }
    QPushButton* SendButton() const { return send_; }
    QPushButton* ExitButton() const { return exit_; }
    QPushButton* DetailsButton() const { return details_; }
    QPushButton* SaveButton() const { return save_; }
    QCheckBox* IncludePathsBox() const { return includePaths_; }
    // The Details view: read-only, hidden until "Details" is pressed.
    QPlainTextEdit* DetailsView() const { return detailsView_; }
    // The line under the description that says why the report cannot go, or did not.
    QLabel* NoteLabel() const { return note_; }
    // The message as Send would send it now (the description and the choice of paths included).
    SmtpMessage ComposeMessage() const;
    // The relay login's password, when the caller knows it; otherwise Send asks (masked).
    void SetMailPassword(const QString& password) { password_ = password; }
    // The outcome of the last "Send", for the log and for tests.
    bool LastSendSucceeded() const { return sent_; }
    const QString& LastSendError() const { return sendError_; }

    static QString Headline();
    static QString Explanation();
    // Shown, with "Save Report..." in place of "Send", when no mail server is set.
    static QString NoMailServerText();

    // The report as it would be mailed (what the Details view shows) in a file of the user's
    // choice; false with the reason.
    bool SaveReport(const QString& path, QString* error) const;

signals:
    void SendFinished(bool sent);
    // The user typed the relay login's password: the caller may keep it.
    void MailPasswordEntered(const QString& password);

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    void Send();
    void AskAndSaveReport();
    void ShowDetails(bool shown);
    void RefreshDetails();

    QString dumpPath_;
    CrashReport report_;
    MailSettings mail_;
    QString password_;
    QString version_;
    CZqCrashList* list_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* details_ = nullptr;
    QPushButton* save_ = nullptr;
    QCheckBox* includePaths_ = nullptr;
    QPlainTextEdit* detailsView_ = nullptr;
    QLabel* note_ = nullptr;
    QThread* worker_ = nullptr;
    bool sent_ = false;
    QString sendError_;
};

}  // namespace orbvane
