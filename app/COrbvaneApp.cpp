#include "app/COrbvaneApp.h"

#include "app/FirstPaintExit.h"
#include "app/WindowPlacement.h"
#include "document/PathBytes.h"

#include "app/CMainFrame.h"
#include "app/CZqScriptRunner.h"
#include "app/Recovery.h"
#include "app/StartupArguments.h"
#include "app/StartupGuard.h"
#include "app/TypingModes.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QScreen>
#include <QTimer>
#include <memory>

namespace orbvane {

COrbvaneApp::COrbvaneApp(int& argc, char** argv) : QApplication(argc, argv), commandLine_(PathArguments(argc, argv))
{
    setOrganizationName(QStringLiteral("Veltrane"));
    setApplicationName(QStringLiteral("Orbvane"));
    setApplicationVersion(QStringLiteral(ORBVANE_VERSION));
}

COrbvaneApp::~COrbvaneApp()
{
    delete frame_;
}

bool COrbvaneApp::InitInstance()
{
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    const bool reopen = BeginStartup(*store);
    GetSettings();  // loads the record and prepares the user folders

    frame_ = new CMainFrame;
    typingModes_ = new TypingModes(this);
    installEventFilter(typingModes_);
    connect(typingModes_, &TypingModes::Changed, frame_, &CMainFrame::ApplyTypingModes);

    // From argv's bytes: arguments() turns a file name that is not UTF-8 into another name.
    const StartupArguments args = ParseStartupArguments(commandLine_);
    scriptPath_ = args.scriptPath;
    for (const QString& note : args.notes)
        frame_->AppendOutput(note.toLocal8Bit(), 3);
    ExitAfterFirstPaintIfAsked(frame_, !args.paths.isEmpty());
    frame_->OpenDocuments(args.paths);

    if (!frame_->restoreGeometry(store->value(QStringLiteral("MainFrame/Geometry")).toByteArray())) {
        // Maximised when nothing is stored; the size also serves where no window manager
        // maximises.
        frame_->resize(frame_->screen()->availableGeometry().size());
        frame_->showMaximized();
    }
    else {
        frame_->show();
        // A stored place may lie off this screen (another screen, or margins of a window
        // manager that is not there now): the whole window, status bar included, comes back.
        const QRect frame = frame_->frameGeometry();
        const QRect fitted = FitOnScreen(frame, frame_->screen()->availableGeometry());
        if (fitted != frame) {
            const QMargins margins(frame_->geometry().left() - frame.left(), frame_->geometry().top() - frame.top(),
                                   frame.right() - frame_->geometry().right(),
                                   frame.bottom() - frame_->geometry().bottom());
            frame_->setGeometry(fitted.marginsRemoved(margins));
        }
    }
    // Ask for the keyboard at once: without a window manager (or with one that does not hand
    // it over) the window is never made active, and its shortcuts would stay dead.
    frame_->raise();
    frame_->activateWindow();

    if (reopen)
        frame_->OpenDocuments(ReadOpenFileList(*store));

    recovery_ = new CZqRecoveryKeeper(RecoveryFolder(), RecoverySizeLimit(*store),
                                      CZqRecoveryKeeper::kDefaultQuietMs, this);
    for (CZqView* view : frame_->OpenViews())
        recovery_->Watch(view->Document());
    connect(frame_, &CMainFrame::DocumentAdded, recovery_, &CZqRecoveryKeeper::Watch);
    OfferRecovery(frame_, RecoveryFolder());

    // The open-file list goes to disk as documents are opened or renamed, so a crash does not
    // lose it; only from here on, so a start that skipped the reopening keeps the stored list.
    // A document the user closes leaves the list at once; the frame's closing of all documents
    // at exit is no such close, so the list written then keeps them for the next start.
    for (CZqView* view : frame_->OpenViews())
        connect(view->Document(), &CZqDocument::PathChanged, this, &COrbvaneApp::StoreOpenFileList);
    connect(frame_, &CMainFrame::DocumentClosed, this, &COrbvaneApp::StoreOpenFileList);
    connect(frame_, &CMainFrame::DocumentAdded, this, [this](CZqDocument* document) {
        connect(document, &CZqDocument::PathChanged, this, &COrbvaneApp::StoreOpenFileList);
        StoreOpenFileList();
    });

    // The settings record follows the user's choices to disk within a second, for the same
    // reason; an unchanged record is not written.
    auto* settingsWriter = new QTimer(this);
    settingsWriter->setInterval(1000);
    connect(settingsWriter, &QTimer::timeout, this, [] { SaveSettingsIfChanged(); });
    settingsWriter->start();

    connect(this, &QCoreApplication::aboutToQuit, this, &COrbvaneApp::ExitInstance);
    EndStartup(*store);
    // Last of all, once the event loop runs: the script may open, close and save documents.
    if (!scriptPath_.isEmpty()) {
        QTimer::singleShot(0, frame_, [frame = frame_, path = scriptPath_] {
            if (frame && frame->Scripts())
                frame->Scripts()->RunPythonFile(path);
        });
    }
    return true;
}

void COrbvaneApp::StoreOpenFileList()
{
    if (frame_ && GetSettings().SaveSessionBeforeClose)
        WriteOpenFileList(*OpenUserSettingsFile(), frame_->OpenPaths());
}

void COrbvaneApp::ExitInstance()
{
    OpenUserSettingsFile()->setValue(QStringLiteral("MainFrame/Geometry"), frame_->saveGeometry());
    // After the frame's close, which puts the ribbon state into the record.
    SaveSettings();
    // A clean exit: whatever was not saved now, the user chose not to keep.
    if (recovery_)
        recovery_->Clear();
}

}  // namespace orbvane
