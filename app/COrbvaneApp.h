#pragma once
// The application: start-up order, the typing modes flipped by the Insert key, and what
// the command line asked for.
#include <QApplication>
#include <QString>
#include <QStringList>

#include "app/TypingModes.h"

namespace orbvane {

class CMainFrame;
class CZqRecoveryKeeper;

class COrbvaneApp : public QApplication {
    Q_OBJECT
public:
    COrbvaneApp(int& argc, char** argv);
    ~COrbvaneApp() override;

    // False ends the process before the event loop.
    bool InitInstance();
    // Runs once as the event loop ends: stores the window geometry and writes the settings
    // record back.
    void ExitInstance();

    CMainFrame* MainFrame() const { return frame_; }
    bool HexOverwrite() const { return typingModes_->HexOverwrite(); }
    bool TextOvertype() const { return typingModes_->TextOvertype(); }
    // The "-run-script" path, kept for the scripting pane.
    const QString& PendingScriptPath() const { return scriptPath_; }
    // Keeps copies of unsaved documents while the program runs.
    CZqRecoveryKeeper* Recovery() const { return recovery_; }

private:
    void StoreOpenFileList();

    CMainFrame* frame_ = nullptr;
    TypingModes* typingModes_ = nullptr;
    CZqRecoveryKeeper* recovery_ = nullptr;
    QString scriptPath_;
    // The command line from argv's bytes (Qt's own options taken out), names kept exactly.
    QStringList commandLine_;
};

}  // namespace orbvane
