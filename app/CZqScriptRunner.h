#pragma once
// The program's side of scripting: one script host over the frame's script environment, the
// busy overlay a script runs under (with its "Stop script" button) and the order in which
// scripting shuts down with the frame.
#include "scripting/ScriptHost.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>

class QPushButton;

namespace orbvane {

class CMainFrame;
class FrameScriptEnvironment;

// Covers the frame while a script runs: dark and translucent, deaf to the keyboard and to
// closing; only its button, which asks the script to stop, takes input.
class CZqScriptBusyOverlay : public QDialog {
    Q_OBJECT
public:
    explicit CZqScriptBusyOverlay(QWidget* parent);
    // Ends the modal loop; the only way out.
    void Finish();
    QPushButton* StopButton() const { return stop_; }

signals:
    void StopRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QPushButton* stop_ = nullptr;
    bool finished_ = false;
};

class CZqScriptRunner : public QObject {
    Q_OBJECT
public:
    explicit CZqScriptRunner(CMainFrame& frame);
    // Stops a running script and waits for it while serving its requests.
    ~CZqScriptRunner() override;

    // Runs a job: session scripts in the background, others under the overlay (this returns
    // when they end). A job while another runs is refused with a line in the output pane.
    void Run(ScriptJob job);
    // Editor text, as Python or else JavaScript, on the active document.
    void RunText(bool python, const QByteArray& text);
    // A Python file on the active document (plugins, "-run-script").
    void RunPythonFile(const QString& path);
    bool Busy() const;
    void Stop();
    bool PythonAvailable();
    // App().exit() from the running script: the window closes once the script has ended, so
    // the close does not ask about the script that asked for it.
    void CloseFrameWhenDone();
    // The overlay of the running job, or null (tests press its button).
    CZqScriptBusyOverlay* Overlay() const { return overlay_; }

signals:
    void ScriptEnded(int outcome);

private:
    void Finished(ScriptOutcome outcome);

    CMainFrame& frame_;
    std::unique_ptr<FrameScriptEnvironment> env_;
    std::unique_ptr<ScriptHost> host_;
    QPointer<CZqScriptBusyOverlay> overlay_;
    bool running_ = false;
    bool closeWhenDone_ = false;
    bool runningPython_ = false;
};

}  // namespace orbvane
