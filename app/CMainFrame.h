#pragma once
// The main window and the hub of the program: the ribbon, the document tabs, the eight
// docking panes and the status bar. Views, panes and workers report to it through its
// requests (the slots below); it keeps the panes on the active document.
#include "app/CZqMruFileManager.h"
#include "commands/CommandId.h"
#include "document/DiskState.h"
#include "document/DocumentPrompts.h"
#include "document/StoreChoice.h"
#include "docview/ViewHost.h"

#include <QDesktopServices>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QToolButton;
class QAction;
class QDockWidget;
class QMenu;
class QLabel;
class QProgressBar;
class QTabWidget;
class QTimer;

namespace orbvane {

class CZqChildFrame;
class CZqFindDialog;
class CZqFindDirDialog;
class CZqDocument;
class IViewPane;
class CZqOutputPane;
class CFileDownloadJob;
struct DownloadRequest;
class BackgroundLoads;
class DownloadJobs;
class PluginCatalogue;
class WebBoxes;
class DiskWatch;
class CZqRibbonBar;
class CZqTabClientWnd;
class CZqView;
class CZqScriptRunner;

class CMainFrame : public QMainWindow, public IDocumentPrompts, public IViewHost {
    Q_OBJECT
public:
    // Where output text goes: as it is, or on a line of its own start and/or with a line
    // break after it (OutputFreshLine | OutputLineBreak).
    enum OutputPlacement { OutputAsIs = 0, OutputLineBreak = 1, OutputFreshLine = 2 };

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Documents (opening a path already open activates its tab). A large file that the text
    // store holds loads in the background: null is returned and its tab appears when it is
    // loaded (or it never does, when the user cancels or the file fails).
    CZqDocument* OpenDocument(const QString& path);
    // Files being loaded in the background.
    int PendingLoads() const;
    void CancelLoads();
    // Opens path (or finds it open) and puts its text caret on line, counted from 1.
    void OpenAtLine(const QString& path, int line);
    // How Help hands the guide to the system's browser; tests put their own in its place.
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener_ = std::move(opener); }
    // The About box's text, with the build's version.
    static QString AboutText();
    // Opens the path (or goes to its tab) with [offset, offset + length) selected.
    void OpenAtOffset(const QString& path, qint64 offset, qint64 length);
    CZqDocument* NewDocument();
    // The VBA macros of the active OLE2 document, each module opened as a new text document
    // titled after the module and the file; what was not found or could not be read is said
    // in the Output pane. Returns the views opened.
    QList<CZqView*> ExtractVbaScripts();
    // Asks to save when modified; false when the user cancels.
    bool CloseView(CZqView* view) override;
    CZqView* ActiveView() const;
    QList<CZqView*> Views() const;
    QList<CZqView*> OpenViews() const override { return Views(); }
    QStringList OpenPaths() const;
    CZqTabClientWnd* TabClient() const { return tabClient_; }
    // The active tab group.
    QTabWidget* Tabs() const;
    CZqChildFrame* ChildFrameOf(CZqView* view) const;
    CZqMruFileManager& RecentFiles() { return mru_; }

    // Commands: every id of the command table has an action with the id as its data.
    QAction* Action(CommandId id) const { return actions_.value(Id(id)); }
    void ExecuteCommand(CommandId id);
    // Refreshes the enabling, checks and texts of all actions (also done on idle).
    void UpdateCommandStates();
    // Runs a command of the tab context menu on a view.
    void ExecuteViewCommand(CZqView* view, CommandId id);

    CZqRibbonBar* Ribbon() const { return ribbon_; }
    CZqOutputPane* OutputPane() const { return output_; }
    // Runs the user's scripts (the scripting pane, plugins, "-run-script").
    CZqScriptRunner* Scripts() const { return scripts_; }
    QDockWidget* Pane(int id) const { return docks_.value(id); }
    // The pane's follower side (the frame's target document and refresh requests).
    IViewPane* ViewPane(int id) const { return viewPanes_.value(id); }
    // Puts another follower in the place of pane `id` (tests watch the frame's requests
    // through it). It must outlive the frame or be replaced again before it goes.
    void SetViewPane(int id, IViewPane* pane) { viewPanes_.insert(id, pane); }
    QString StatusMessage() const;
    // The search dialogs, made on first use (null until then).
    CZqFindDialog* FindDialog() const { return findDialog_; }
    CZqFindDirDialog* FindDirDialog() const { return findDirDialog_; }
    int BusyCount() const { return busyCount_; }

    // IDocumentPrompts
    bool AskRemoveWriteProtection(const QString& path) override;
    QString AskSaveAsPath(const QString& proposedName) override;
    void ShowError(const QString& message) override;
    bool AskSaveOverChangedFile(const QString& path, bool cutShort) override;

public slots:
    void ApplyTypingModes(bool hexOverwrite, bool textOvertype);
    // Requests of views, panes and workers.
    void RefreshValues();
    void RefreshStructures();
    void OnViewActivated(bool force, CZqView* view);
    void OnViewClosed(CZqView* view);
    void OnBookmarksChanged();
    void OnViewModeChanged();
    void OnScriptStarted();
    void OnScriptEnded();
    // The n-th document (counted from 0) becomes active; false when there is none.
    bool ActivateDocument(int n);
    // The view the panes follow: the last one activated, whatever its mode.
    CZqView* GetActiveDocumentView() const;
    void SetOutputText(const QString& text);
    void OpenDocuments(const QStringList& paths);
    void SetStatusMessage(int id);
    // placement: OutputPlacement values, or-ed.
    void AppendOutput(const QByteArray& text, int placement);
    QByteArray GetOutputText() const;
    CZqDocument* OpenInTab(const QString& path, const QString& title);
    bool SaveDocumentAs(CZqDocument* document, const QString& path);
    bool CloseDocument(CZqDocument* document, bool askBeforeClosing);
    // A download started / ended: the busy cursor stays while any is running.
    void BeginBusy();
    void OnDownloadDone();
    // "Get": fetches the URL box's address on a worker thread; the result opens as a document.
    // The ribbon's address, proxy and access; adjust (a script's overrides) may change them.
    // The proxy box: addresses listed without passwords, shown masked; the address of the
    // box with its password put back, for a transfer.
    void ListProxies(const QStringList& addresses, int selected, const QHash<QString, QString>& passwords);
    QStringList ListedProxies() const;
    QString ProxyForTransfer();
    // The web boxes' lists and choices to the settings file (at each change, and at close).
    void StoreWebSettings();
    void StartDownload(const std::function<void(DownloadRequest&)>& adjust = {});
    void CancelDownloads();
    int DownloadsRunning() const;
    // The status bar panes for the active view and the focus.
    void UpdateStatusPanes();

    // Plugins: the sub-folders of the plugin folder, listed in the gallery and the context
    // menus and kept current by a watch on the folder.
    void RefreshPluginGallery();
    void SizePluginGallery();
    void RunPlugin(const QString& name);
    void FillPluginMenu(QMenu& popup) override;
    const QStringList& Plugins() const;
    void SetPluginsFolder(const QString& folder);
    void SetScriptsFolder(const QString& folder);

signals:
    // Header files chosen with "Open a Header-File (.h)", for the structure pane to parse.
    void HeaderFilesChosen(const QStringList& paths);
    // A document got its tab (new, opened or restored); it lives until its tab closes.
    void DocumentAdded(CZqDocument* document);
    // The user closed one document (not the frame closing them all at exit).
    void DocumentClosed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateStatusBar();
    void CreatePanes();
    void StartFolderWatch();
    // A dialog of this window closed: the window takes the keys back, to the control that
    // had them (without a window manager nobody else gives them back).
    void TakeKeysBackAfterDialog();
    // Another program changed, cut short or removed the file of an open document.
    void OnDiskChange(CZqDocument& document, DiskChange change);
    // The catalogue's list in the gallery (or the notice that Python is missing).
    void ShowPlugins();
    void StoreSettingsAtClose();
    void ConnectWebBoxes();
    void OnDownloadFinished(CFileDownloadJob& job);
    void OpenDownloadResult(CFileDownloadJob& job);
    void ShowDownloadProgress();
    void StartBackgroundLoad(std::unique_ptr<CZqDocument> document, const QString& path);
    void CreateBackgroundLoads();
    void OnLoadFinished(const QString& path, std::unique_ptr<CZqDocument> document, const QString& error);
    void ShowLoadProgress();
    // False when the user cancels (or a chosen save fails).
    bool AskToSave(CZqView* view);
    bool SaveModifiedDocuments();
    void CloseAllDocuments();
    // Gives the document its tab and view; the view's control takes the focus.
    CZqView* AttachDocument(std::unique_ptr<CZqDocument> document);
    // The title with the "*" of a modified document.
    static QString DisplayTitle(const CZqDocument& document);
    void DetachView(CZqView* view);
    void UpdateTitles(CZqView* view);
    void UpdateWindowTitle();
    void RefreshViewPanes(CZqView* view);
    void ShowTabMenu(CZqChildFrame* frame, const QPoint& globalPos);
    // Commands' enabling, checks and texts once the current burst of changes is over (a
    // replace-all tells thousands of changes; the ribbon needs one update).
    void ScheduleCommandUpdate();
    // The panes and path bars that follow the active document's state.
    void RefreshStatePanes();
    bool IsCommandEnabled(CommandId id) const;
    // The frame's own commands: one enabled test and one action each. Commands without an
    // entry go to the active view.
    void RegisterCommandHandlers();
    struct CommandHandler {
        std::function<bool()> enabled;
        std::function<void()> run;
    };
    void UpdateSwitchTexts();
    void SwitchByteOrder();
    void SwitchNumberFormat();
    void ShowHelp();
    void OpenHeaderFiles();
    void CycleFocusPane(bool forward);
    void RebuildOpenButton();
    void OpenRecentFile(int index);
    void ShowPane(int id);
    void ShowFindDialog();
    void FindNext();
    void ShowFindDirDialog();
    // Panes squeezed to their title bars by a small window get a usable size back.
    void RestoreSqueezedPanes();

    CZqRibbonBar* ribbon_ = nullptr;
    CZqTabClientWnd* tabClient_ = nullptr;
    CZqOutputPane* output_ = nullptr;
    QHash<int, QDockWidget*> docks_;
    QHash<int, IViewPane*> viewPanes_;
    QHash<int, QAction*> actions_;
    QHash<int, CommandHandler> handlers_;
    QLabel* message_ = nullptr;
    CZqFindDialog* findDialog_ = nullptr;
    std::function<bool(const QUrl&)> urlOpener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    CZqFindDirDialog* findDirDialog_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* overwrite_ = nullptr;
    bool commandUpdatePending_ = false;
    CZqMruFileManager mru_;
    QPointer<CZqView> activeView_;
    QPointer<CZqView> lastRefreshedView_;
    QPointer<QWidget> savedFocus_;
    int switchIconsShown_ = -1;  // byte order + 2 * number format of the switches' icons
    int statusMessageId_ = 0;
    int busyCount_ = 0;
    CZqScriptRunner* scripts_ = nullptr;
    DownloadJobs* downloads_ = nullptr;
    QTimer* downloadTimer_ = nullptr;
    QToolButton* cancelDownloads_ = nullptr;
    BackgroundLoads* loads_ = nullptr;
    QTimer* loadTimer_ = nullptr;
    QProgressBar* loadProgress_ = nullptr;
    QToolButton* cancelLoads_ = nullptr;
    int untitledCount_ = 0;
    PluginCatalogue* plugins_ = nullptr;
    std::unique_ptr<WebBoxes> web_;
    DiskWatch* diskWatch_ = nullptr;
    bool hexOverwrite_ = true;
    bool textOvertype_ = false;
};

}  // namespace orbvane
