/*
 * Runs one script job at a time through a ScriptHost. The host's completion callback is posted
 * back to the UI thread through the application object. Run marks the runner busy, tells the frame
 * and the scripting pane, and submits the job; for non-session jobs it then blocks in a modal
 * frameless overlay until Finished ends it. Finished clears the busy flag, ends the overlay,
 * resets the pane and the frame, and emits ScriptEnded. The overlay ignores keys, Escape and close
 * requests until Finish sets its flag. Stop only asks the host to stop, and the job still ends
 * through Finished.
 */
#include "app/CZqScriptRunner.h"

#include "app/CMainFrame.h"
#include "app/FrameScriptEnvironment.h"
#include "document/PathBytes.h"
#include "panes/CZqScriptingPane.h"
#include "panes/PaneIds.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbvane {

CZqScriptBusyOverlay::CZqScriptBusyOverlay(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    resize(420, 130);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    stop_ = new QPushButton(tr("Stop script"), this);
    stop_->setFocusPolicy(Qt::NoFocus);  // Enter and Space must not press it by accident
    layout->addWidget(stop_, 0, Qt::AlignHCenter);
    connect(stop_, &QPushButton::clicked, this, [this] {
        // The button is disabled after the first click, so one press emits StopRequested only
        // once.
        stop_->setEnabled(false);
        stop_->setText(tr("Stopping..."));
        emit StopRequested();
    });
    // Centres the overlay on the parent's geometry: for a parent at (100, 100) sized 800 x 600,
    // the 420 x 130 overlay moves to (290, 335).
    if (parent) {
        const QRect area = parent->geometry();
        move(area.center() - rect().center());
    }
}

void CZqScriptBusyOverlay::Finish()
{
    // The flag is set before done(), because closeEvent and reject refuse to close until it is
    // true.
    finished_ = true;
    done(QDialog::Accepted);
}

void CZqScriptBusyOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect(), 10, 10);
    // Dark enough to read the white text over any window beneath.
    painter.fillPath(shape, QColor(15, 15, 15, 200));
    QFont font = painter.font();
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text area stops short of the bottom strip that holds the button, with 12 extra pixels of
    // margin.
    const QRect textArea = rect().adjusted(4, 4, -4, -stop_->height() - 12);
    const QString text = painter.fontMetrics().elidedText(tr("Script is running, please wait..."), Qt::ElideRight,
                                                          textArea.width());
    painter.drawText(textArea, Qt::AlignCenter, text);
}

// Every key is swallowed, Escape included, so the keyboard can neither reach the frame nor end the
// dialog.
void CZqScriptBusyOverlay::keyPressEvent(QKeyEvent* event) { event->accept(); }

void CZqScriptBusyOverlay::closeEvent(QCloseEvent* event)
{
    if (finished_)
        event->accept();
    else
        event->ignore();
}

void CZqScriptBusyOverlay::reject()
{
    // Escape and every other reject path end the dialog only after Finish has run.
    if (finished_)
        QDialog::reject();
}

CZqScriptRunner::CZqScriptRunner(CMainFrame& frame)
    : QObject(&frame), frame_(frame), env_(std::make_unique<FrameScriptEnvironment>(frame))
{
    ScriptHostOptions options;
    options.pythonLibrary = GetSettings().PythonDllPath;
    options.pluginPassPhrase = GetSettings().PluginPassPhrase.toStdString();
    // A limit that cannot be meant (zero or less) keeps the default.
    if (GetSettings().JavaScriptHeapLimit > 0)
        options.javaScriptHeapLimit = uint32_t(GetSettings().JavaScriptHeapLimit);
    host_ = std::make_unique<ScriptHost>(*env_, options);
    // The scripting pane shows the language of every job, plugins' and -run-script's too,
    // and its button stops a job that runs without the overlay.
    if (auto* pane = dynamic_cast<CZqScriptingPane*>(frame.ViewPane(PaneScripting)))
        connect(pane, &CZqScriptingPane::StopRequested, this, &CZqScriptRunner::Stop);
}

void CZqScriptRunner::CloseFrameWhenDone()
{
    // While a script runs, the close waits for Finished; otherwise the frame closes at once.
    if (running_)
        closeWhenDone_ = true;
    else
        frame_.close();
}

CZqScriptRunner::~CZqScriptRunner()
{
    env_->Detach();
    host_->RequestStop();
    // The worker may be waiting for an answer the UI thread gives; serve until it is done.
    QElapsedTimer waited;
    waited.start();
    while (host_->Busy() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // After about ten seconds at most, the host is destroyed even if Busy() still reports a job.
    host_.reset();
}

bool CZqScriptRunner::Busy() const { return running_; }

void CZqScriptRunner::Stop() { host_->RequestStop(); }

bool CZqScriptRunner::PythonAvailable() { return host_->PythonAvailable(); }

void CZqScriptRunner::RunText(bool python, const QByteArray& text)
{
    // The job is bound to the document that is active when it is submitted.
    Run({python ? ScriptKind::PythonText : ScriptKind::JavaScriptText, text.toStdString(), env_->ActiveDocument()});
}

void CZqScriptRunner::RunPythonFile(const QString& path)
{
    // The name's own bytes: a script whose name (or folder's) is not UTF-8 runs as itself.
    Run({ScriptKind::PythonFile, PathToBytes(path).toStdString(), env_->ActiveDocument()});
}

void CZqScriptRunner::Run(ScriptJob job)
{
    // A second job is refused here, not queued.
    if (running_) {
        frame_.AppendOutput(QByteArrayLiteral("A script is running already: wait for it or stop it first."),
                           CMainFrame::OutputFreshLine | CMainFrame::OutputLineBreak);
        return;
    }
    running_ = true;
    frame_.OnScriptStarted();
    // Both flags are worked out before the job is moved into Submit.
    const bool session = IsSessionScript(job);
    runningPython_ = job.kind == ScriptKind::PythonText || job.kind == ScriptKind::PythonFile;
    if (auto* pane = dynamic_cast<CZqScriptingPane*>(frame_.ViewPane(PaneScripting)))
        pane->ShowJob(true, runningPython_ ? ScriptLanguage::Python : ScriptLanguage::JavaScript, session);
    // The callback may fire after this runner is gone. The QPointer turns the posted call into a
    // no-op in that case, and the queued call on qApp runs Finished on the UI thread.
    QPointer<CZqScriptRunner> self(this);
    host_->Submit(std::move(job), [self](ScriptOutcome outcome) {
        QMetaObject::invokeMethod(
            qApp,
            [self, outcome] {
                if (self)
                    self->Finished(outcome);
            },
            Qt::QueuedConnection);
    });
    // Session jobs return at once and end later through Finished. overlay_ stays null for them, so
    // Finished has no overlay to end.
    if (session)
        return;
    auto* overlay = new CZqScriptBusyOverlay(&frame_);
    overlay_ = overlay;
    connect(overlay, &CZqScriptBusyOverlay::StopRequested, this, &CZqScriptRunner::Stop);
    // If Finished has already run, running_ is false and exec would wait forever with nothing to
    // end it, so the loop is skipped.
    if (running_)
        overlay->exec();
    // Deleting the overlay nulls the overlay_ QPointer, so Overlay() reports null afterwards.
    delete overlay;
}

void CZqScriptRunner::Finished(ScriptOutcome outcome)
{
    running_ = false;
    if (overlay_)
        overlay_->Finish();
    // The language comes from the flag Run kept, because the job itself has been moved away.
    if (auto* pane = dynamic_cast<CZqScriptingPane*>(frame_.ViewPane(PaneScripting)))
        pane->ShowJob(false, runningPython_ ? ScriptLanguage::Python : ScriptLanguage::JavaScript, false);
    frame_.OnScriptEnded();
    emit ScriptEnded(int(outcome));
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        // The close is queued, so it runs only after Finished and every ScriptEnded handler have
        // returned and running_ is already false.
        QMetaObject::invokeMethod(&frame_, "close", Qt::QueuedConnection);
    }
}

}  // namespace orbvane
