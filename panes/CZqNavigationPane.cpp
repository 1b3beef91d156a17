#include "panes/CZqNavigationPane.h"

#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "docview/CZqView.h"
#include "panes/NavigationItemDelegate.h"
#include "panes/NavigationModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <chrono>

namespace orbvane {

namespace {

// How long a build waits for a script thread that holds the document; the tree stays empty
// when the document cannot be had in that time.
constexpr std::chrono::milliseconds kLockWait(200);

}  // namespace

CZqNavigationPane::CZqNavigationPane(QWidget* parent) : CZqPaneWithBorder(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("navigationTree"));
    model_ = new NavigationModel(this);
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setDragEnabled(true);
    tree_->setDragDropMode(QAbstractItemView::DragOnly);
    tree_->setDefaultDropAction(Qt::CopyAction);
    tree_->setIconSize(QSize(16, 16));
    // One column as wide as the pane: the delegate draws each value just after its label,
    // clipped to the row.
    tree_->setItemDelegate(new NavigationItemDelegate(tree_));
    QPalette palette = tree_->palette();  // the branch area beside a selected row matches it
    palette.setColor(QPalette::Active, QPalette::Highlight, SelectedRowColor(true));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, SelectedRowColor(false));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    tree_->setPalette(palette);
    tree_->setColumnHidden(NavigationModel::ValueColumn, true);
    tree_->header()->setStretchLastSection(true);
    layout->addWidget(tree_);

    progressRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(progressRow_);
    row->setContentsMargins(2, 2, 2, 2);
    progress_ = new QProgressBar(progressRow_);
    progress_->setObjectName(QStringLiteral("navigationProgress"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    stopButton_ = new QToolButton(progressRow_);
    stopButton_->setObjectName(QStringLiteral("navigationStop"));
    stopButton_->setText(tr("Stop"));
    row->addWidget(progress_, 1);
    row->addWidget(stopButton_);
    progressRow_->hide();
    layout->addWidget(progressRow_);
    connect(stopButton_, &QToolButton::clicked, this, &CZqNavigationPane::StopBuild);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &CZqNavigationPane::ShowProgress);

    rebuildTimer_ = new QTimer(this);
    rebuildTimer_->setSingleShot(true);
    rebuildTimer_->setInterval(kRebuildDelayMs);
    connect(rebuildTimer_, &QTimer::timeout, this, &CZqNavigationPane::Rebuild);

    connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) { ChooseItem(index, true); });
    connect(tree_, &QTreeView::activated, this, [this](const QModelIndex& index) { ChooseItem(index, true); });
    // Keyboard moves select the range too, but leave the focus in the tree so that the
    // next key still moves in it.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ChooseItem(current, false); });
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& i) { model_->SetExpanded(i, true); });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& i) { model_->SetExpanded(i, false); });

    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QList<QAction*> actions = ContextActions();
        if (!actions.isEmpty())
            QMenu::exec(actions, tree_->viewport()->mapToGlobal(pos), nullptr, tree_);
    });

    model_->SetSnapshot(NavigationSnapshot::Message("Supported for HTML, OLE2 and PE."));
}

QList<QAction*> CZqNavigationPane::ContextActions() const
{
    const QModelIndex current = tree_->currentIndex();
    const bool rootSelected = current.isValid() && !current.parent().isValid() && current.row() == 0 &&
                              tree_->selectionModel()->isSelected(current);
    return ShowsOle2() && rootSelected ? ole2RootActions_ : QList<QAction*>();
}

CZqNavigationPane::~CZqNavigationPane()
{
    if (build_)
        build_->stop = true;
    for (std::thread& worker : workers_)
        worker.join();
}

void CZqNavigationPane::SetTarget(CZqDocument* document, CZqView* view)
{
    if (document != document_) {
        disconnect(bytes_);
        document_ = document;
        if (document) {
            // One rebuild once a burst of edits is over, not one per keystroke: every
            // edit puts the rebuild off again, so steady typing in a large document does
            // not copy it over and over.
            bytes_ = connect(document, &CZqDocument::BytesChanged, rebuildTimer_, qOverload<>(&QTimer::start));
        }
    }
    if (view == view_ && view)
        return;
    view_ = view;
    rebuildTimer_->stop();
    Rebuild();
}

bool CZqNavigationPane::IsIdle() const
{
    return !building_ && !rebuildWanted_ && !rebuildTimer_->isActive();
}

void CZqNavigationPane::RefreshFor(CZqView* view)
{
    view_ = view;
    Rebuild();
}

bool CZqNavigationPane::ShowsOle2() const
{
    const NavigationSnapshot* snapshot = model_->Snapshot();
    return snapshot && snapshot->result.format == FormatOle2;
}

void CZqNavigationPane::Rebuild()
{
    ++generation_;
    if (building_) {
        rebuildWanted_ = true;  // started when the running build ends
        if (build_)
            build_->stop = true;  // which it does at its next window: its bytes are out of date
        return;
    }
    rebuildWanted_ = false;
    StartBuild();
}

void CZqNavigationPane::StartBuild()
{
    CZqDocument* document = view_ ? view_->Document() : nullptr;
    if (!document || document->Store().GetLength() == 0) {
        Apply(generation_, NavigationSnapshot::Message("Supported for HTML, OLE2 and PE."));
        return;
    }
    IByteStore& store = document->Store();
    SnapshotPtr bytes;
    {
        // A script thread may hold the document: the tree stays empty when it is not had soon.
        std::unique_lock<DocumentLock> lock(store.Lock(), std::defer_lock);
        if (!lock.try_lock_for(kLockWait)) {
            Apply(generation_, std::make_shared<NavigationSnapshot>());
            return;
        }
        bytes = store.TakeSnapshot();
    }
    const std::string title = PathForDisplay(document->GetTitle()).toStdString();
    const int generation = generation_;
    auto state = std::make_shared<BuildState>();
    build_ = state;
    building_ = true;
    progressTimer_->start();
    startedAt_.start();
    workers_.emplace_back([this, generation, title, bytes, state] {
        std::shared_ptr<NavigationSnapshot> snapshot =
            NavigationSnapshot::Build(title, bytes, &state->stop, [&state](uint64_t at, uint64_t size) {
                state->read.store(at, std::memory_order_relaxed);
                state->size.store(size, std::memory_order_relaxed);
            });
        QMetaObject::invokeMethod(this, [this, generation, snapshot] { Apply(generation, snapshot); },
                                  Qt::QueuedConnection);
    });
}

void CZqNavigationPane::JoinWorkers()
{
    // Each worker posts its result as its last act: joining waits no longer than that.
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void CZqNavigationPane::StopBuild()
{
    if (build_)
        build_->stop = true;
}

void CZqNavigationPane::ShowProgress()
{
    if (!building_ || !build_ || startedAt_.elapsed() < kShowProgressAfterMs)
        return;
    const uint64_t size = build_->size.load(), read = build_->read.load();
    progress_->setValue(size ? int(read * 1000 / size) : 0);
    progressRow_->show();
}

void CZqNavigationPane::Apply(int generation, std::shared_ptr<NavigationSnapshot> snapshot)
{
    building_ = false;
    build_.reset();
    progressTimer_->stop();
    progressRow_->hide();
    JoinWorkers();
    if (rebuildWanted_ || generation != generation_) {
        rebuildWanted_ = false;
        StartBuild();
        return;
    }
    if (snapshot->result.stopped)
        snapshot = NavigationSnapshot::Message("Stopped.");
    model_->SetSnapshot(std::move(snapshot));
    const QModelIndex first = model_->index(0, 0);
    if (first.isValid())
        tree_->expand(first);
    ++buildCount_;
    emit TreeBuilt();
}

void CZqNavigationPane::ChooseItem(const QModelIndex& index, bool focusView)
{
    const NavigationItem* item = model_->ItemAt(index);
    if (!item || !item->hasRange || !view_ || item->offset < 0)
        return;
    view_->SelectRange(item->offset, item->offset + item->length);
    if (focusView)
        view_->VisibleControl()->setFocus();
}

}  // namespace orbvane
