#pragma once
// The application: start-up order, the typing modes flipped by the Insert key, and what
// the command line asked for.
#include <QApplication>
#include <QString>

#include "app/TypingModes.h"

namespace orbvane {

class CMainFrame;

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

private:
    CMainFrame* frame_ = nullptr;
    TypingModes* typingModes_ = nullptr;
    QString scriptPath_;
};

}  // namespace orbvane
