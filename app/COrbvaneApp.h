#pragma once
// The application: start-up order, the typing modes flipped by the Insert key, and what
// the command line asked for.
#include <QApplication>
#include <QString>

class CMainFrame;

class COrbvaneApp : public QApplication {
    Q_OBJECT
public:
    COrbvaneApp(int& argc, char** argv);
    ~COrbvaneApp() override;

    // False ends the process before the event loop.
    bool InitInstance();

    CMainFrame* MainFrame() const { return frame_; }
    bool HexOverwrite() const { return hexOverwrite_; }
    bool TextOvertype() const { return textOvertype_; }
    // The "-run-script" path, kept for the scripting pane.
    const QString& PendingScriptPath() const { return scriptPath_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FlipTypingModes();

    CMainFrame* frame_ = nullptr;
    bool hexOverwrite_ = true;
    bool textOvertype_ = false;
    QString scriptPath_;
};
