/*
 * Builds the program's main window: the tabbed document area, one action per command, the ribbon,
 * the status bar, the docked panes and the watchers of disk changes, and tears them down in a set
 * order. Every command runs through ExecuteCommand, and the ribbon and panes reach the shared
 * actions with Action(id). The status texts and command enabling are refreshed on focus, clipboard
 * and view changes; the focus is remembered when the window is left and given back when it returns
 * or one of its dialogs closes. Closing asks about a running script and modified documents before
 * writing settings and the recent list.
 */
#include "app/CMainFrame.h"

#include "document/PathBytes.h"
#include "app/DiskWatch.h"
#include "app/CZqPluginGallery.h"

#include "app/AnalysisPanes.h"

#include "app/CZqChildFrame.h"
#include "app/DownloadJobs.h"
#include "app/WebBoxes.h"
#include "app/CZqRibbonBar.h"
#include "app/CZqScriptRunner.h"
#include "app/CZqTabClientWnd.h"
#include "app/CrashReporter.h"
#include "app/StartupGuard.h"
#include "app/StatusTexts.h"
#include "app/WebSettings.h"
#include "commands/CommandId.h"
#include "commands/CommandTable.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "panes/CZqEmptyPane.h"
#include "panes/CZqOutputPane.h"
#include "panes/PaneIds.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "textview/CZqTextControl.h"
#include "textview/TextCaretStatus.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStyle>
#include <QResizeEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QClipboard>
#include <QTimer>
#include <memory>

namespace orbvane {

namespace {
}

// The order counts: actions and the status bar exist before the ribbon, which looks actions up by
// id, and the panes come after both because CreateAnalysisPane hands them frame actions; the web
// settings are filled in only after ConnectWebBoxes.
CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Orbvane"));
    setMinimumSize(430, 200);
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

    CreateBackgroundLoads();
    tabClient_ = new CZqTabClientWnd(this);
    setCentralWidget(tabClient_);
    connect(tabClient_, &CZqTabClientWnd::ActiveFrameChanged, this, [this](CZqChildFrame* frame) {
        OnViewActivated(false, frame ? frame->View() : nullptr);
        // The user goes on typing into the bytes of the document that came forward.
        if (frame) {
            frame->View()->VisibleControl()->setFocus();
            // Remembered so changeEvent and TakeKeysBackAfterDialog can give the focus back to
            // this control later.
            savedFocus_ = frame->View()->VisibleControl();
        }
    });
    connect(tabClient_, &CZqTabClientWnd::CloseRequested, this,
            [this](CZqChildFrame* frame) { CloseView(frame->View()); });
    connect(tabClient_, &CZqTabClientWnd::ContextMenuRequested, this, &CMainFrame::ShowTabMenu);

    CreateActions();
    CreateStatusBar();
    ribbon_ = new CZqRibbonBar([this](CommandId id) { return Action(id); }, this);
    setMenuWidget(ribbon_);
    connect(ribbon_, &CZqRibbonBar::CommandRequested, this, &CMainFrame::ExecuteCommand);
    // Command states are worked out again on each edit of the URL box and each change of proxy
    // mode.
    connect(ribbon_->UrlBox(), &QComboBox::editTextChanged, this, &CMainFrame::UpdateCommandStates);
    connect(ribbon_->ProxyModeBox(), &QComboBox::currentIndexChanged, this, &CMainFrame::UpdateCommandStates);
    ConnectWebBoxes();
    CreatePanes();

    // One settings file serves the recent list, the web settings and the password move; it stays
    // open until the constructor returns.
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    mru_.Read(*store);
    const WebSettings web = ReadWebSettings(*store);
    web_->Fill(web);
    MoveMailPasswordToSecretStore(*store);
    // Written when they change, not only at a clean exit: a crash must not lose them.
    connect(ribbon_->ProxyModeBox(), &QComboBox::currentIndexChanged, this, &CMainFrame::StoreWebSettings);
    ribbon_->SetMinimized(GetSettings().RibbonBarMinimized != 0);
    RebuildOpenButton();

    connect(qApp, &QApplication::focusChanged, this, &CMainFrame::UpdateStatusPanes);
    // Enabling follows what changes it: the focus (pane search bars), the clipboard (Paste).
    connect(qApp, &QApplication::focusChanged, this, &CMainFrame::ScheduleCommandUpdate);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::ScheduleCommandUpdate);
    scripts_ = new CZqScriptRunner(*this);
    connect(ribbon_->PluginGallery(), &CZqPluginGallery::ItemTriggered, this, &CMainFrame::RunPlugin);
    StartFolderWatch();
    // The first callback lists each open document once, even when several views show it; the
    // second hears what changed on disk for one of them.
    diskWatch_ = new DiskWatch(
        [this] {
            std::vector<CZqDocument*> documents;
            for (CZqView* view : Views())
                if (std::find(documents.begin(), documents.end(), view->Document()) == documents.end())
                    documents.push_back(view->Document());
            return documents;
        },
        [this](CZqDocument& document, DiskChange change) { OnDiskChange(document, change); }, this);
    // Coming back from another program is when its changes are most likely.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            diskWatch_->CheckSoon();
    });
    // Dialogs closing anywhere in the program: ours give the keys back to this window.
    qApp->installEventFilter(this);
    // First status text, title and command states, with no view active yet.
    SetStatusMessage(MsgReady);
    UpdateWindowTitle();
    UpdateCommandStates();
}

CMainFrame::~CMainFrame()
{
    // Views go before the panes and actions they report to, and report nothing on the way.
    disconnect(qApp, nullptr, this, nullptr);
    // A script still running is stopped while the documents it may use are all there.
    delete scripts_;
    scripts_ = nullptr;
    // Cleared before the child frames go, so it never points at a deleted view.
    activeView_ = nullptr;
    delete downloads_;  // cancels them and waits for their threads
    downloads_ = nullptr;
    for (CZqView* view : Views())
        delete ChildFrameOf(view);
    // The override cursor of a busy period that is still open is taken off.
    if (busyCount_ > 0)
        QApplication::restoreOverrideCursor();
}

void CMainFrame::CreateActions()
{
    // One action per command table entry, keyed in actions_ by its numeric id; caption, tooltip
    // and status tip all come from the table.
    for (const CommandInfo& info : Commands()) {
        auto* action = new QAction(CommandCaption(info.id), this);
        action->setData(Id(info.id));
        action->setStatusTip(CommandDescription(info.id));
        action->setToolTip(CommandDescription(info.id));
        // A negative icon means none; any other value picks one of the style's standard pixmaps.
        if (info.icon >= 0)
            action->setIcon(style()->standardIcon(QStyle::StandardPixmap(info.icon)));
        // Only commands with a key are added to the window, with an application-wide context, so
        // their shortcuts work whichever widget or pane has the focus.
        if (info.keys[0]) {
            action->setShortcut(QKeySequence(QString::fromLatin1(info.keys)));
            action->setShortcutContext(Qt::ApplicationShortcut);
            addAction(action);
        }
        const CommandId id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        actions_.insert(Id(id), action);
    }
    // The two view-mode actions can carry a checked state, unlike the others.
    Action(CommandId::ViewAsHex)->setCheckable(true);
    Action(CommandId::ViewAsText)->setCheckable(true);
    RegisterCommandHandlers();
}

void CMainFrame::CreateStatusBar()
{
    // The message label takes all free width; position and typing mode sit to the right as
    // permanent labels, the position at a fixed width of 300.
    message_ = new QLabel(this);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("statusPosition"));
    position_->setFixedWidth(300);
    overwrite_ = new QLabel(this);
    overwrite_->setObjectName(QStringLiteral("statusOverwrite"));
    overwrite_->setMinimumWidth(40);
    overwrite_->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(message_, 1);
    statusBar()->addPermanentWidget(position_);
    statusBar()->addPermanentWidget(overwrite_);
}

void CMainFrame::CreatePanes()
{
    // One dock per kPanes entry, named from the pane id so saveState can tell the docks apart.
    for (const PaneInfo& info : kPanes) {
        auto* dock = new QDockWidget(QString::fromLatin1(info.title), this);
        dock->setObjectName(QStringLiteral("pane%1").arg(info.id));
        QWidget* window = nullptr;
        if (info.id == PaneOutput) {
            // The output pane is made here, not by CreateAnalysisPane; its requests to show itself
            // or open a file at a line or offset are served by the frame.
            output_ = new CZqOutputPane(dock);
            connect(output_, &CZqOutputPane::ShowRequested, this, [this] { ShowPane(PaneOutput); });
            connect(output_, &CZqOutputPane::OpenAtLineRequested, this, &CMainFrame::OpenAtLine);
            connect(output_, &CZqOutputPane::OpenAtOffsetRequested, this, &CMainFrame::OpenAtOffset);
            window = output_;
        } else {
            const AnalysisPane pane = CreateAnalysisPane(info.id, *this, dock);
            // The follower is kept by pane id so the frame can reach each pane's IViewPane side.
            viewPanes_.insert(info.id, pane.follower);
            window = pane.window;
        }
        // The window's name uses the entry's childId, not its pane id.
        window->setObjectName(QStringLiteral("paneWindow%1").arg(info.childId));
        dock->setWidget(window);
        docks_.insert(info.id, dock);
    }
    // Default layout: Output with Scripting at the bottom; Navigation (with Structures and
    // Decode) above Values (with Bookmarks and Calculator) on the left.
    addDockWidget(Qt::BottomDockWidgetArea, docks_[PaneOutput]);
    tabifyDockWidget(docks_[PaneOutput], docks_[PaneScripting]);
    tabifyDockWidget(docks_[PaneOutput], docks_[PaneDisassembly]);
    addDockWidget(Qt::LeftDockWidgetArea, docks_[PaneNavigation]);
    splitDockWidget(docks_[PaneNavigation], docks_[PaneValues], Qt::Vertical);
    tabifyDockWidget(docks_[PaneNavigation], docks_[PaneStructures]);
    tabifyDockWidget(docks_[PaneNavigation], docks_[PaneDecode]);
    tabifyDockWidget(docks_[PaneValues], docks_[PaneBookmarks]);
    tabifyDockWidget(docks_[PaneValues], docks_[PaneCalculator]);
    // Raising picks the tab shown first in each group: Output, Navigation and Values.
    docks_[PaneOutput]->raise();
    docks_[PaneNavigation]->raise();
    docks_[PaneValues]->raise();
    // Starting sizes in pixels; the last call shares the left column 60 to 40 between Navigation
    // and Values.
    resizeDocks({docks_[PaneNavigation], docks_[PaneOutput]}, {270, 300}, Qt::Horizontal);
    resizeDocks({docks_[PaneOutput]}, {300}, Qt::Vertical);
    resizeDocks({docks_[PaneNavigation], docks_[PaneValues]}, {60, 40}, Qt::Vertical);
    // A stored layout would be applied only if it held the "Detections" pane (239), which
    // this frame never creates, so every start shows the default layout.
}

void CMainFrame::ShowPane(int id)
{
    // An id with no dock finds null and does nothing.
    if (QDockWidget* dock = docks_.value(id)) {
        dock->show();
        dock->raise();
    }
}

QString CMainFrame::StatusMessage() const
{
    return message_->text();
}

void CMainFrame::SetStatusMessage(int id)
{
    // Kept so event() can tell whether the shown message must stay; a temporary status bar message
    // is cleared so the label can be seen.
    statusMessageId_ = id;
    statusBar()->clearMessage();
    message_->setText(StatusMessageText(id));
}

void CMainFrame::UpdateStatusPanes()
{
    CZqView* view = activeView_;
    QWidget* focus = QApplication::focusWidget();
    auto* focusedText = qobject_cast<CZqTextControl*>(focus);
    QString position;
    QString overwrite;
    // In hex mode the position shows the selection: a selection from 0x10 to 0x18 passes start
    // 0x10 and length 8. In text mode the caret is shown only while the view's own text control
    // has the focus, so a focused pane search box leaves the position empty.
    if (view) {
        const bool hex = view->GetViewMode() == ViewMode::Hex;
        if (hex) {
            const auto [start, end] = view->GetSelectionRange();
            position = HexSelectionStatus(start, end - start);
        } else if (focusedText == view->TextControl()) {
            position = FormatTextCaretStatus(TextCaretStatusOf(*focusedText, true));
        }
        // OVR or INS follows the typing mode of the current view mode: hex overwrite for hex, text
        // overtype for text.
        overwrite = (hex ? hexOverwrite_ : textOvertype_) ? QStringLiteral("OVR") : QStringLiteral("INS");
    } else if (focusedText) {
        position = FormatTextCaretStatus(TextCaretStatusOf(*focusedText, true));
    }
    position_->setText(position);
    overwrite_->setText(overwrite);
}

void CMainFrame::UpdateWindowTitle()
{
    // The platform's rule: the active document's title, then the application name.
    CZqView* view = ActiveView();
    if (view)
        setWindowTitle(DisplayTitle(*view->Document()) + QStringLiteral(" - Orbvane"));
    else
        setWindowTitle(QStringLiteral("Orbvane"));
}

bool CMainFrame::event(QEvent* event)
{
    // The waiting messages stay until replaced, whatever the hovered commands ask to show.
    if (event->type() == QEvent::StatusTip && IsStickyStatusMessage(statusMessageId_))
        return true;
    return QMainWindow::event(event);
}

void CMainFrame::changeEvent(QEvent* event)
{
    // Leaving the window remembers the focused widget inside it; coming back gives it the focus
    // again.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (savedFocus_)
                savedFocus_->setFocus();
        } else if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
            savedFocus_ = focus;
        }
    }
    QMainWindow::changeEvent(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the whole application, so it filters down to a dialog window hiding whose
    // parent lies in this frame; the zero timer lets Qt finish changing the active window before
    // the focus is taken back.
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget != this && qobject_cast<QDialog*>(widget) && widget->parentWidget() &&
            widget->parentWidget()->window() == this)
            QTimer::singleShot(0, this, &CMainFrame::TakeKeysBackAfterDialog);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::TakeKeysBackAfterDialog()
{
    // Nothing is done while the frame is hidden or a modal dialog is still open.
    if (!isVisible() || QApplication::activeModalWidget())
        return;
    // Another window of the program the user went to (the Find window) keeps the keys.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this)
        return;
    // With no active window at all, this frame is activated first so the focus set below takes
    // hold.
    if (!active)
        activateWindow();
    QWidget* focus = QApplication::focusWidget();
    // The keys already sit inside this window: left where they are.
    if (focus && isAncestorOf(focus))
        return;
    // The remembered widget gets them only while it is still inside the frame; otherwise the
    // active view's visible control does.
    if (savedFocus_ && isAncestorOf(savedFocus_))
        savedFocus_->setFocus();
    else if (CZqView* view = ActiveView())
        view->VisibleControl()->setFocus();
}

void CMainFrame::StoreWebSettings()
{
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    // Writes the current values of the web boxes at once.
    WriteWebSettings(*store, web_->Current());
}

// Saves the dock layout and web settings to the file and the ribbon state into the in-memory
// settings; closeEvent calls it before the document prompts, so it is saved even when the close is
// then refused.
void CMainFrame::StoreSettingsAtClose()
{
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    store->setValue(QStringLiteral("Settings/DockingLayout"), saveState());
    StoreWebSettings();
    Settings& s = GetSettings();
    s.RibbonBarMinimized = ribbon_->IsMinimized() ? 1 : 0;
}

// The steps run in order: stop a running script with the user's consent, store settings, ask about
// modified documents (a refusal keeps the window open), then write the recent list and close
// everything.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A session script runs without the overlay, so the user can get here while it runs.
    if (scripts_ && scripts_->Busy()) {
        const auto answer = QMessageBox::question(this, QStringLiteral("Orbvane"),
                                                  tr("A script is still running. Stop it and close?"));
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        scripts_->Stop();
    }
    StoreSettingsAtClose();
    if (!SaveModifiedDocuments()) {
        event->ignore();
        return;
    }
    // Written after the prompts: files saved under new names there belong in the list too.
    std::unique_ptr<QSettings> store(OpenUserSettingsFile());
    mru_.Write(*store);
    // Dropping the store writes and closes the settings file before the documents are closed.
    store.reset();
    CloseAllDocuments();
    event->accept();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    SizePluginGallery();
    // Squeezed panes are brought back only when the window grew in width or height, so shrinking
    // it never enlarges a pane.
    if (event->size().width() > event->oldSize().width() || event->size().height() > event->oldSize().height())
        RestoreSqueezedPanes();
}

void CMainFrame::RestoreSqueezedPanes()
{
    // The layout shrinks the panes with the window but gives all new room to the documents;
    // a pane left smaller than this is brought back to the default size, or a share of the
    // window when that is smaller.
    constexpr int kSqueezed = 120;
    QList<QDockWidget*> tall, wide;
    QList<int> heights, widths;
    for (QDockWidget* dock : docks_) {
        // Hidden and floating docks are outside the layout and left alone.
        if (!dock->isVisible() || dock->isFloating())
            continue;
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if ((area == Qt::BottomDockWidgetArea || area == Qt::TopDockWidgetArea) && dock->height() < kSqueezed) {
            tall.append(dock);
            // A window 600 high gives a squeezed bottom pane min(300, 200) = 200; one 1200 wide
            // gives a squeezed side pane min(270, 300) = 270.
            heights.append(std::min(300, height() / 3));
        } else if ((area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) && dock->width() < kSqueezed) {
            wide.append(dock);
            widths.append(std::min(270, width() / 4));
        }
    }
    if (!tall.isEmpty())
        resizeDocks(tall, heights, Qt::Vertical);
    if (!wide.isEmpty())
        resizeDocks(wide, widths, Qt::Horizontal);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted; which of them are local files is decided on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Non-local URLs are skipped without a word; the local ones go through PathFromUrl and are all
    // opened in one call.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(PathFromUrl(url));
    OpenDocuments(paths);
    event->acceptProposedAction();
}

void CMainFrame::ApplyTypingModes(bool hexOverwrite, bool textOvertype)
{
    // Stored for the OVR/INS label, then pushed to every open view, and the status bar is
    // refreshed to match.
    hexOverwrite_ = hexOverwrite;
    textOvertype_ = textOvertype;
    for (CZqView* view : Views())
        view->SetTypingModes(hexOverwrite, textOvertype);
    UpdateStatusPanes();
}

}  // namespace orbvane
