#include "CMainFrame.h"

#include "CZqDocument.h"
#include "CZqTextControl.h"
#include "CZqView.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "StartupGuard.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <memory>

namespace {
const char* const kReadyText = "Press F1 for help";
}

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Orbvane"));
    setMinimumSize(430, 200);
    setAcceptDrops(true);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    tabs_->setTabsClosable(true);
    tabs_->setMovable(true);
    setCentralWidget(tabs_);
    connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) {
        CloseView(qobject_cast<CZqView*>(tabs_->widget(index)));
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        UpdateIndicators();
        if (CZqView* view = ActiveView())
            setWindowTitle(view->Document()->GetTitle() + QStringLiteral(" - Orbvane"));
        else
            setWindowTitle(QStringLiteral("Orbvane"));
    });
    CreateActions();
    CreateStatusBar();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateActions()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    auto add = [&](const QString& text, const QKeySequence& key, auto slot) {
        QAction* action = file->addAction(text);
        action->setShortcut(key);
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N), &CMainFrame::OnFileNew);
    add(QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), &CMainFrame::OnFileOpen);
    add(QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), &CMainFrame::OnFileSave);
    add(QStringLiteral("Save A&ll"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &CMainFrame::OnFileSaveAll);
    add(QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W), &CMainFrame::OnFileClose);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void CMainFrame::CreateStatusBar()
{
    message_ = new QLabel(QString::fromLatin1(kReadyText), this);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("pane61446"));
    position_->setFixedWidth(300);
    overwrite_ = new QLabel(this);
    overwrite_->setObjectName(QStringLiteral("pane59140"));
    overwrite_->setMinimumWidth(40);
    statusBar()->addWidget(message_, 1);
    statusBar()->addPermanentWidget(position_);
    statusBar()->addPermanentWidget(overwrite_);
}

QString CMainFrame::StatusMessage() const
{
    return message_->text();
}

CZqView* CMainFrame::AddView()
{
    auto* view = new CZqView(tabs_);
    CZqDocument* document = view->CreateDocument(*this);
    view->SetTypingModes(hexOverwrite_, textOvertype_);
    connect(document, &CZqDocument::TitleChanged, this, [this, view] { UpdateTabTitle(view); });
    connect(view, &CZqView::ViewModeChanged, this, [this] { UpdateIndicators(); });
    return view;
}

void CMainFrame::UpdateTabTitle(CZqView* view)
{
    const int index = tabs_->indexOf(view);
    if (index < 0)
        return;
    const QString title = view->Document()->GetTitle();
    tabs_->setTabText(index, title);
    tabs_->setTabToolTip(index, view->Document()->GetPathName());
    if (view == ActiveView())
        setWindowTitle(title + QStringLiteral(" - Orbvane"));
}

CZqDocument* CMainFrame::NewDocument()
{
    CZqView* view = AddView();
    const int index = tabs_->addTab(view, QString());
    view->Document()->OnNewDocument(QStringLiteral("Untitled %1").arg(++untitledCount_));
    UpdateTabTitle(view);
    tabs_->setCurrentIndex(index);
    return view->Document();
}

CZqDocument* CMainFrame::OpenDocument(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    for (CZqView* view : Views()) {
        if (view->Document()->GetPathName() == full) {
            tabs_->setCurrentWidget(view);
            return view->Document();
        }
    }
    std::unique_ptr<CZqView> view(AddView());
    if (!view->Document()->OnOpenDocument(full))
        return nullptr;
    CZqView* added = view.release();
    const int index = tabs_->addTab(added, QString());
    UpdateTabTitle(added);
    tabs_->setCurrentIndex(index);
    return added->Document();
}

void CMainFrame::OpenDocuments(const QStringList& paths)
{
    for (const QString& path : paths)
        OpenDocument(path);
}

CZqView* CMainFrame::ActiveView() const
{
    return qobject_cast<CZqView*>(tabs_->currentWidget());
}

QList<CZqView*> CMainFrame::Views() const
{
    QList<CZqView*> views;
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* view = qobject_cast<CZqView*>(tabs_->widget(i)))
            views.append(view);
    return views;
}

QStringList CMainFrame::OpenPaths() const
{
    QStringList paths;
    for (CZqView* view : Views())
        if (!view->Document()->GetPathName().isEmpty())
            paths.append(view->Document()->GetPathName());
    return paths;
}

bool CMainFrame::SaveView(CZqView* view, bool saveAs)
{
    CZqDocument* document = view->Document();
    return document->DoSave(saveAs ? QString() : document->GetPathName());
}

bool CMainFrame::CloseView(CZqView* view)
{
    if (!view)
        return false;
    CZqDocument* document = view->Document();
    if (document->IsModified() && document->AskBeforeClose()) {
        QString name = document->GetTitle();
        while (name.endsWith('*')) name.chop(1);
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Orbvane"), QStringLiteral("Save changes to %1?").arg(name),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes && !SaveView(view, false))
            return false;
    }
    tabs_->removeTab(tabs_->indexOf(view));
    delete view;
    if (tabs_->count() == 0)
        message_->setText(QString::fromLatin1(kReadyText));
    return true;
}

void CMainFrame::OnFileNew()
{
    NewDocument();
}

void CMainFrame::OnFileOpen()
{
    Settings& s = GetSettings();
    const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), s.OpenFilePath,
                                                            QStringLiteral("All Files (*)"));
    if (paths.isEmpty())
        return;
    s.OpenFilePath = QFileInfo(paths.first()).absolutePath();
    OpenDocuments(paths);
}

bool CMainFrame::OnFileSave()
{
    CZqView* view = ActiveView();
    return view && SaveView(view, false);
}

void CMainFrame::OnFileSaveAll()
{
    for (CZqView* view : Views())
        if (view->Document()->IsModified())
            SaveView(view, false);
}

void CMainFrame::OnFileClose()
{
    CloseView(ActiveView());
}

bool CMainFrame::AskRemoveWriteProtection(const QString&)
{
    return QMessageBox::warning(this, QStringLiteral("Warning"),
                                QStringLiteral("The File is write-protected, remove the protection?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

QString CMainFrame::AskSaveAsPath(const QString& proposedName)
{
    Settings& s = GetSettings();
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as"),
                                                      s.SaveFilePath + '/' + proposedName,
                                                      QStringLiteral("All Files (*)"));
    if (!path.isEmpty())
        s.SaveFilePath = QFileInfo(path).absolutePath();
    return path;
}

void CMainFrame::ShowError(const QString& message)
{
    QMessageBox::critical(this, QStringLiteral("Orbvane"), message);
}

void CMainFrame::ApplyTypingModes(bool hexOverwrite, bool textOvertype)
{
    hexOverwrite_ = hexOverwrite;
    textOvertype_ = textOvertype;
    for (CZqView* view : Views())
        view->SetTypingModes(hexOverwrite, textOvertype);
    UpdateIndicators();
}

void CMainFrame::UpdateIndicators()
{
    CZqView* view = ActiveView();
    if (!view) {
        overwrite_->clear();
        return;
    }
    const bool overwrite = view->GetViewMode() == ViewMode::Hex ? hexOverwrite_ : textOvertype_;
    overwrite_->setText(overwrite ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    const QStringList openPaths = OpenPaths();
    for (CZqView* view : Views()) {
        tabs_->setCurrentWidget(view);
        if (!CloseView(view)) {
            event->ignore();
            return;
        }
    }
    if (GetSettings().SaveSessionBeforeClose) {
        std::unique_ptr<QSettings> store(OpenUserSettingsFile());
        WriteOpenFileList(*store, openPaths);
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    OpenDocuments(paths);
    event->acceptProposedAction();
}
