#include "panes/CZqStructurePane.h"

#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "headers/ClangFrontEnd.h"
#include "headers/HeaderLoader.h"
#include "headers/StructureCollector.h"
#include "headers/StructureGrid.h"
#include "headers/StructureNames.h"
#include "headers/TypeRegistry.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/HeaderSettingsDialog.h"
#include "panes/ReadingOffset.h"
#include "panes/StructureModel.h"
#include "settings/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QStyle>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <unistd.h>
#include <unordered_set>

namespace orbvane {

namespace {

// Header paths go to the loaders and come back as the file system's bytes; the pane keeps
// them as names (PathFromBytes) and shows them through PathForDisplay.
QString NameOf(const std::string& bytes) { return PathFromBytes(QByteArray::fromStdString(bytes)); }
std::string NameBytes(const QString& name) { return PathToBytes(name).toStdString(); }

constexpr int kHostTarget = 2;

CodeAnalyzer::LayoutTarget LayoutTargetOf(int target)
{
    return target == 1 ? CodeAnalyzer::LayoutTarget::Win64
                       : target == kHostTarget ? CodeAnalyzer::LayoutTarget::Host : CodeAnalyzer::LayoutTarget::Win32;
}

// "typedef names: A, B; pointer typedefs (a pointer to it, not the structure): PA" for the
// help area, and what the filter searches besides the name.
std::string OtherNamesText(const StructureNames& names)
{
    std::string text;
    auto list = [](const std::vector<std::string>& items) {
        std::string joined;
        for (const std::string& item : items)
            joined += (joined.empty() ? "" : ", ") + item;
        return joined;
    };
    if (!names.aliases.empty())
        text += "typedef names: " + list(names.aliases);
    if (!names.pointerAliases.empty())
        text += (text.empty() ? "" : "; ") + std::string("pointer typedefs (a pointer to it, not the structure): ") +
                list(names.pointerAliases);
    return text;
}

}  // namespace

// Runs on header threads: builds the rows there, where the registry is in the state the
// header left it, and hands them to the pane through its event queue.
class CZqStructurePane::Receiver : public IHeaderReceiver {
public:
    // compiler: the runs of the compiler front end, whose diagnostics go to the output pane.
    Receiver(CZqStructurePane* pane, const CodeAnalyzer::TypeRegistry& registry, bool compiler = false)
        : pane_(pane), registry_(registry), compiler_(compiler)
    {
    }

    void AddStructures(const std::string& path, const CodeAnalyzer::StructureList& topLevel) override
    {
        auto collector = std::make_shared<StructureCollector>(registry_);
        collector->AddStructures(path, topLevel);
        // The typedef names of these structures, which the filter finds them by too.
        std::unordered_set<const CodeAnalyzer::Struct*> delivered;
        for (const auto& entry : collector->Entries())
            delivered.insert(entry.structure.get());
        const auto names = NamesOfStructures(registry_, &delivered);
        auto otherNames = std::make_shared<std::vector<std::string>>();
        for (const auto& entry : collector->Entries()) {
            const auto found = names.find(entry.structure.get());
            otherNames->push_back(found == names.end() ? std::string() : OtherNamesText(found->second));
        }
        for (auto& entry : collector->Entries())
            entry.structure.reset();  // the rows stand alone; the model objects die with the run
        CZqStructurePane* pane = pane_;
        QMetaObject::invokeMethod(
            pane, [pane, path, collector, otherNames] { pane->Deliver(path, collector, std::move(*otherNames)); },
            Qt::QueuedConnection);
    }

    void ReportError(const std::string& path, const std::string& message) override
    {
        CZqStructurePane* pane = pane_;
        QMetaObject::invokeMethod(pane, [pane, path, message] { pane->NoteError(path, message); },
                                  Qt::QueuedConnection);
    }

    void ReportDiagnostic(const std::string& path, int line, const std::string& message) override
    {
        if (!compiler_) {
            IHeaderReceiver::ReportDiagnostic(path, line, message);
            return;
        }
        CZqStructurePane* pane = pane_;
        QMetaObject::invokeMethod(
            pane, [pane, path, line, message] { pane->NoteCompilerDiagnostic(path, line, message); },
            Qt::QueuedConnection);
    }

private:
    CZqStructurePane* pane_;
    const CodeAnalyzer::TypeRegistry& registry_;
    bool compiler_;
};

CZqStructurePane::CZqStructurePane(QWidget* parent)
    : CZqPaneWithBorder(parent), registry_(std::make_unique<CodeAnalyzer::TypeRegistry>())
{
    // This machine's layouts need the compiler: without it the pane starts on 32-bit Windows.
    if (GetSettings().StructureTarget == kHostTarget && !UsesCompiler())
        GetSettings().StructureTarget = 0;
    registry_->SetTarget(LayoutTargetOf(GetSettings().StructureTarget));
    receiver_ = std::make_unique<Receiver>(this, *registry_);
    compilerReceiver_ = std::make_unique<Receiver>(this, *registry_, true);
    MakeLoader();
    registry_->FillBuiltinTypes();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("structuresToolbar"));
    toolbar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolbar_);
    settingsAction_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), tr("Header Settings..."));
    settingsAction_->setObjectName(QStringLiteral("headerSettings"));
    settingsAction_->setToolTip(tr("Header Settings: who reads the headers you open, and the compiler's include folders"));
    connect(settingsAction_, &QAction::triggered, this, [this] { ShowHeaderSettings(); });
    targetBox_ = new QComboBox(this);
    targetBox_->setObjectName(QStringLiteral("structuresTarget"));
    targetBox_->addItems({tr("32-bit Windows"), tr("64-bit Windows"), tr("This machine (host)")});
    targetBox_->setCurrentIndex(GetSettings().StructureTarget);
    targetBox_->setToolTip(tr("Lay the structures out as the compiler for this system does"));
    UpdateHostChoice();
    connect(targetBox_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { SetLayoutTarget(index); });
    layout->addWidget(targetBox_);
    offset_ = new QLabel(this);
    offset_->setObjectName(QStringLiteral("structuresOffset"));
    offset_->setMargin(2);
    offset_->setTextFormat(Qt::PlainText);
    layout->addWidget(offset_);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("structuresFilter"));
    filter_->setPlaceholderText(tr("Filter structures by name"));
    filter_->setClearButtonEnabled(true);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->SetFilter(text);
        tree_->expand(model_->MainIndex());
        RefreshFor(view_);  // rows the filter hid were not read while hidden
    });
    layout->addWidget(filter_);

    // While headers are read on their threads: which, with a busy bar (a compiler run is one
    // call that tells nothing of its progress). The tree stays in use meanwhile.
    readingRow_ = new QWidget(this);
    readingRow_->setObjectName(QStringLiteral("structuresReading"));
    auto* readingLayout = new QHBoxLayout(readingRow_);
    readingLayout->setContentsMargins(2, 0, 2, 0);
    readingBar_ = new QProgressBar(readingRow_);
    readingBar_->setRange(0, 0);
    readingBar_->setMaximumWidth(80);
    readingBar_->setMaximumHeight(12);
    readingBar_->setTextVisible(false);
    readingText_ = new QLabel(readingRow_);
    readingText_->setTextFormat(Qt::PlainText);
    readingLayout->addWidget(readingBar_);
    readingLayout->addWidget(readingText_, 1);
    readingRow_->hide();
    layout->addWidget(readingRow_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    tree_ = new QTreeView(splitter);
    tree_->setObjectName(QStringLiteral("structuresTree"));
    model_ = new StructureModel(this);
    tree_->setModel(model_);
    // The header stays visible: dragging its edges widens a column to show long names whole.
    tree_->setHeaderHidden(false);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->header()->setStretchLastSection(true);
    tree_->header()->setSectionResizeMode(StructureModel::CaptionColumn, QHeaderView::Interactive);
    tree_->header()->resizeSection(StructureModel::CaptionColumn, 200);
    tree_->header()->setSectionResizeMode(StructureModel::ValueColumn, QHeaderView::Interactive);
    tree_->header()->resizeSection(StructureModel::ValueColumn, 160);
    tree_->header()->setSectionResizeMode(StructureModel::TypeColumn, QHeaderView::Interactive);
    tree_->header()->resizeSection(StructureModel::TypeColumn, 110);
    tree_->expand(model_->MainIndex());
    help_ = new QLabel(splitter);
    help_->setObjectName(QStringLiteral("structuresHelp"));
    help_->setWordWrap(true);
    help_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    help_->setTextFormat(Qt::PlainText);
    help_->setMargin(4);
    help_->setMinimumHeight(36);
    // The pane paints itself in the line colour; the help area is a page of its own.
    help_->setAutoFillBackground(true);
    help_->setBackgroundRole(QPalette::Base);
    splitter->addWidget(tree_);
    splitter->addWidget(help_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    layout->addWidget(splitter, 1);
    setFocusProxy(tree_);

    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        ShowHelp(current);
        SelectFieldBytes(current);
    });
}

CZqStructurePane::~CZqStructurePane()
{
    loader_.reset();
}

void CZqStructurePane::AddToolbarActions(const QList<QAction*>& actions)
{
    toolbar_->insertActions(settingsAction_, actions);
}

HeaderSettingsDialog* CZqStructurePane::ShowHeaderSettings()
{
    if (settingsDialog_ && settingsDialog_->isVisible()) {
        settingsDialog_->raise();
        return settingsDialog_;
    }
    // A new one each time, starting from the settings as they are now.
    delete settingsDialog_.data();
    settingsDialog_ = new HeaderSettingsDialog(this);
    HeaderSettingsDialog* dialog = settingsDialog_;
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (!dialog->Apply())
            return;
        // The headers opened so far are read again as the new settings say; this machine's
        // layouts stay only while the compiler reads them.
        UpdateHostChoice();
        SetLayoutTarget(GetSettings().StructureTarget);
    });
    dialog->open();
    return dialog;
}

void CZqStructurePane::LoadStructHeaders(const QString& folder)
{
    if (!PathIsFolder(folder))
        return;
    folder_ = folder;
    if (registry_->Target() == CodeAnalyzer::LayoutTarget::Host) {
        SayHostLeavesOutShippedHeaders();
        return;
    }
    loader_->LoadStructHeaders(NameBytes(folder));
}

void CZqStructurePane::ParseHeaderFiles(const QStringList& paths)
{
    Settings& settings = GetSettings();
    QStringList remembered = settings.LoadedHeaders.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& path : paths) {
        const QString absolute = AbsolutePath(path);
        if (!remembered.contains(absolute))
            remembered.append(absolute);
        userHeaders_.append(path);
        ReadUserHeader(path);
    }
    settings.LoadedHeaders = remembered.join(QLatin1Char('\n'));
}

bool CZqStructurePane::UsesCompiler() const
{
    return GetSettings().HeaderFrontEnd == 0 && CompilerFrontEndAvailable();
}

void CZqStructurePane::MakeLoader()
{
    loader_ = std::make_unique<HeaderLoader>(*registry_, *receiver_);
    // After the run's own deliveries, which went through the same queue.
    loader_->SetRunFinished([this](const std::string& path) {
        QMetaObject::invokeMethod(this, [this, path] { EndReading(path); }, Qt::QueuedConnection);
    });
}

void CZqStructurePane::BeginReading(const std::string& path)
{
    reading_.push_back(path);
    ShowReading();
}

void CZqStructurePane::EndReading(const std::string& path)
{
    const auto found = std::find(reading_.begin(), reading_.end(), path);
    if (found != reading_.end())
        reading_.erase(found);
    ShowReading();
    // A run that failed before it delivered anything (the compiler could not read the header)
    // left its errors waiting for a delivery that will not come: they are said now.
    const auto pending = pendingErrors_.find(NameOf(path));
    if (pending != pendingErrors_.end()) {
        const QString shown = PathForDisplay(NameOf(path));
        for (const QString& message : pending.value()) {
            errors_.append(shown + QStringLiteral(": ") + message);
            emit CompilerDiagnostics(tr("Structures: %1: %2").arg(shown, message));
        }
        pendingErrors_.erase(pending);
    }
}

void CZqStructurePane::ShowReading()
{
    if (reading_.empty()) {
        readingRow_->hide();
        return;
    }
    const QString first = PathForDisplay(PathFileName(NameOf(reading_.front())));
    readingText_->setText(reading_.size() == 1 ? tr("Reading %1 ...").arg(first)
                                               : tr("Reading %1 and %2 more headers ...").arg(first).arg(reading_.size() - 1));
    readingText_->setToolTip(tr("The structures appear when the header has been read; the tree can be used meanwhile."));
    readingRow_->show();
}

QString CZqStructurePane::ReadingText() const
{
    return readingRow_->isVisibleTo(const_cast<CZqStructurePane*>(this)) ? readingText_->text() : QString();
}

void CZqStructurePane::ReadUserHeader(const QString& path)
{
    const Settings& settings = GetSettings();
    // A remembered header may have gone since: said, rather than read as if it were empty.
    if (!PathIsFile(path) || ::access(PathToBytes(path).constData(), R_OK) != 0) {
        const QString why = PathExists(path) ? tr("it cannot be read") : tr("it is not there");
        errors_.append(PathForDisplay(path) + QStringLiteral(": ") + why);
        emit CompilerDiagnostics(tr("Structures: the header %1 was not read: %2.").arg(PathForDisplay(path), why));
        return;
    }
    if (!UsesCompiler()) {
        if (settings.HeaderFrontEnd == 0 && !missingSaid_) {
            missingSaid_ = true;
            emit CompilerDiagnostics(tr("Structures: %1; the header pipeline reads the headers instead.")
                                         .arg(QString::fromStdString(CompilerFrontEndMissingReason())));
        }
        if (registry_->Target() == CodeAnalyzer::LayoutTarget::Host)
            return;  // the pipeline knows no layouts but Windows'; SetLayoutTarget leaves host first
        BeginReading(NameBytes(path));
        loader_->ParseHeaderFile(NameBytes(path));
        return;
    }
    CompilerSettings compiler;
    compiler.target = registry_->Target();
    for (const QString& folder : settings.HeaderIncludeFolders)
        compiler.includeFolders.push_back(NameBytes(folder));
    compiler.structsFolder = NameBytes(folder_);
    // The next start loads an unchanged header's type model from here instead of parsing it.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/headers");
    if (QDir().mkpath(cache))
        compiler.cacheFolder = NameBytes(cache);
    BeginReading(NameBytes(path));
    loader_->ParseHeaderFileWithCompiler(NameBytes(path), compiler, compilerReceiver_.get());
}

void CZqStructurePane::SayHostLeavesOutShippedHeaders()
{
    emit CompilerDiagnostics(tr("Structures: laid out for this machine, so only the headers the compiler reads are "
                                "shown; the shipped headers describe Windows formats: choose 32-bit or 64-bit Windows "
                                "to see them."));
}

void CZqStructurePane::NoteCompilerDiagnostic(const std::string& path, int line, const std::string& message)
{
    // The output pane opens "[path:line]" at that line on a double click.
    const QString text = QStringLiteral("[%1:%2] %3")
                             .arg(PathForDisplay(NameOf(path)))
                             .arg(line > 0 ? line : 1)
                             .arg(PathForDisplay(QString::fromUtf8(message.c_str())));
    errors_.append(text);
    emit CompilerDiagnostics(text, NameOf(path));
}

void CZqStructurePane::LoadRememberedHeaders()
{
    for (const QString& path : GetSettings().LoadedHeaders.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        userHeaders_.append(path);
        ReadUserHeader(path);
    }
}

void CZqStructurePane::UpdateHostChoice()
{
    // Only the compiler knows this machine's layouts (the pipeline knows Microsoft's rules).
    if (auto* items = qobject_cast<QStandardItemModel*>(targetBox_->model())) {
        QStandardItem* host = items->item(kHostTarget);
        host->setEnabled(UsesCompiler());
        host->setToolTip(UsesCompiler()
                             ? tr("The layouts of this machine's C compiler, for headers the compiler reads; the "
                                  "shipped headers describe Windows formats and are not shown")
                             : tr("Needs the compiler front end (Structures/FrontEnd, and libclang in this build)"));
    }
}

void CZqStructurePane::SetLayoutTarget(int target)
{
    if (target < 0 || target > kHostTarget || (target == kHostTarget && !UsesCompiler()))
        target = 0;
    GetSettings().StructureTarget = target;
    if (targetBox_->currentIndex() != target) {
        targetBox_->setCurrentIndex(target);  // comes back here through the signal
        return;
    }
    // The rows hold no model objects: the headers are read again into a fresh registry.
    loader_.reset();
    QCoreApplication::removePostedEvents(this);
    model_->Clear();
    errors_.clear();
    reportedUnknown_.clear();
    pendingErrors_.clear();
    registry_ = std::make_unique<CodeAnalyzer::TypeRegistry>();
    registry_->SetTarget(LayoutTargetOf(target));
    registry_->FillBuiltinTypes();
    receiver_ = std::make_unique<Receiver>(this, *registry_);
    compilerReceiver_ = std::make_unique<Receiver>(this, *registry_, true);
    reading_.clear();
    ShowReading();
    MakeLoader();
    if (target == kHostTarget)
        SayHostLeavesOutShippedHeaders();
    else if (!folder_.isEmpty())
        loader_->LoadStructHeaders(NameBytes(folder_));
    for (const QString& path : userHeaders_)
        ReadUserHeader(path);
    tree_->expand(model_->MainIndex());
}

void CZqStructurePane::WaitForHeaders()
{
    loader_->Wait();
    QCoreApplication::sendPostedEvents(this);
}

void CZqStructurePane::Deliver(const std::string& path, std::shared_ptr<StructureCollector> collector,
                               std::vector<std::string> otherNames)
{
    std::vector<std::unique_ptr<CZqPropertyGridItemStruct>> rows;
    for (auto& entry : collector->Entries())
        rows.push_back(std::move(entry.row));
    model_->AddRows(std::move(rows), std::move(otherNames));
    tree_->expand(model_->MainIndex());

    const QString file = NameOf(path);
    // Messages about files the header included come under those files' names.
    QStringList messages;
    QStringList located;
    for (auto it = pendingErrors_.begin(); it != pendingErrors_.end(); ++it) {
        for (const QString& message : it.value()) {
            messages.append(it.key() == file ? message
                                             : PathForDisplay(PathFileName(it.key())) + QStringLiteral(": ") + message);
            located.append(PathForDisplay(it.key()) + QStringLiteral(": ") + message);
        }
    }
    pendingErrors_.clear();
    for (const auto& d : collector->Diagnostics()) {
        const QString message = QString::fromLatin1(d.message.c_str());
        // A type no header defines is reported once, however many structures use it.
        if (message.startsWith(QStringLiteral("ZqStructPropertyGrid: Unknown Type := "))) {
            if (reportedUnknown_.contains(message))
                continue;
            reportedUnknown_.insert(message);
        }
        messages.append(message);
        located.append(PathForDisplay(file) + QStringLiteral(": ") + message);
    }
    errors_.append(located);
    if (!messages.isEmpty() && showErrorBoxes_) {
        // Not modal: several headers may fail at start-up, and none should stop the window.
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Orbvane"),
                                    PathForDisplay(PathFileName(file)) + QStringLiteral(":\n") + messages.join('\n'),
                                    QMessageBox::Ok, window());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    }
    // The new rows show the values at the caret at once; the name column fits the names.
    tree_->resizeColumnToContents(StructureModel::CaptionColumn);
    if (tree_->header()->sectionSize(StructureModel::CaptionColumn) < 200)
        tree_->header()->resizeSection(StructureModel::CaptionColumn, 200);
    RefreshFor(view_);
    emit StructuresAdded();
}

void CZqStructurePane::NoteError(const std::string& path, const std::string& message)
{
    pendingErrors_[NameOf(path)].append(QString::fromLatin1(message.c_str()));
}

void CZqStructurePane::SetTarget(CZqDocument* document, CZqView* view)
{
    if (document != document_) {
        disconnect(bytes_);
        document_ = document;
        // An edit under the structures changes their values.
        if (document)
            bytes_ = connect(document, &CZqDocument::BytesChanged, this, [this] { ScheduleRefresh(); });
    }
    if (view != view_) {
        disconnect(click_);
        // Every caret move counts, the keyboard's too.
        if (view)
            click_ = connect(view, &CZqView::SelectionChanged, this, [this] { ScheduleRefresh(); });
    }
    RefreshFor(view);
}

// A burst of edits or moves refreshes once, when the event loop comes back.
void CZqStructurePane::ScheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        RefreshFor(view_);
    });
}

QString CZqStructurePane::OffsetText() const
{
    return offset_->text();
}

void CZqStructurePane::RefreshFor(CZqView* view)
{
    view_ = view;
    const Settings& s = GetSettings();
    ValueDisplayOptions options;
    options.bigEndian = s.ByteOrder != 0;
    options.hexadecimal = s.ValueFormat != 0;
    if (!view || view->GetViewMode() != ViewMode::Hex) {
        model_->Refresh(nullptr, 0, options);
        offset_->setText(tr("No hex view: no values"));
    } else {
        const IByteStore& store = view->Document()->Store();
        const Offset length = store.GetLength();
        const Offset caret = std::clamp<Offset>(ReadingOffset(*view), 0, length);
        const Offset count = std::min<Offset>(StructureWindowSize, length - caret);
        if (count < 1) {
            offset_->setText(tr("Offset %1h (%2): end of the document, the values stay")
                                 .arg(QString::number(caret, 16).toUpper())
                                 .arg(caret));
            return;  // the rows keep their values
        }
        std::vector<uint8_t> bytes = store.GetBytes(caret, caret + count);
        anchor_ = caret;
        model_->Refresh(bytes.data(), bytes.size(), options);
        offset_->setText(tr("Structures read at offset %1h (%2)")
                             .arg(QString::number(caret, 16).toUpper())
                             .arg(caret));
    }
    tree_->viewport()->update();
    ShowHelp(tree_->currentIndex());
}

QString CZqStructurePane::HelpText() const
{
    return help_->text();
}

void CZqStructurePane::ShowHelp(const QModelIndex& index)
{
    const CZqPropertyGridItemBase* row = model_->RowAt(index);
    if (!row) {
        help_->clear();
        return;
    }
    const std::string others = model_->OtherNames(row);
    help_->setText(QString::fromLatin1(row->GetCaption().c_str()) + QLatin1Char('\n') +
                   (others.empty() ? QString() : QString::fromLatin1(others.c_str()) + QLatin1Char('\n')) +
                   QString::fromLatin1(row->GetDescription().c_str()));
}

void CZqStructurePane::SelectFieldBytes(const QModelIndex& index)
{
    const CZqPropertyGridItemBase* row = model_->RowAt(index);
    if (!row || row == &model_->Main() || !view_ || view_->GetViewMode() != ViewMode::Hex || !tree_->hasFocus())
        return;
    const Offset length = view_->Document()->Store().GetLength();
    int64_t start = 0, end = 0;
    if (FieldSelection(anchor_, row->GetOffset(), row->GetSize(), length, start, end))
        view_->SelectRange(start, end);
}

}  // namespace orbvane
