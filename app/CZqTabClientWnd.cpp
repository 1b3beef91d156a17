/*
 * Holds document frames in tab groups laid out by one splitter, all in a single direction, and
 * tracks one active group. The active group follows keyboard focus and tab-strip clicks, receives
 * the frames from AddFrame, and is the only group whose tab changes are reported as
 * ActiveFrameChanged. The splitter's children are the whole state: every query scans them, and no
 * separate list is kept. A group left empty is removed unless it is the last one.
 */
#include "app/CZqTabClientWnd.h"

#include "app/CZqChildFrame.h"

#include <QApplication>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orbvane {

CZqTabClientWnd::CZqTabClientWnd(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);
    // Starting with one group also makes active_ non-null before AddFrame can be called.
    SetActiveGroup(AddGroup(0));
    // The group holding the focus is the active one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (QTabWidget* group : Groups())
            if (now && group->isAncestorOf(now))
                SetActiveGroup(group);
    });
}

CZqTabClientWnd::~CZqTabClientWnd()
{
    // The groups go with this window: focus changes on the way must not look for them.
    disconnect(qApp, nullptr, this, nullptr);
}

QTabWidget* CZqTabClientWnd::AddGroup(int index)
{
    // The group has no parent until insertWidget, which makes the splitter its owner.
    auto* group = new QTabWidget;
    group->setDocumentMode(true);
    group->setTabsClosable(true);
    group->setMovable(true);
    group->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    splitter_->insertWidget(index, group);
    connect(group, &QTabWidget::tabCloseRequested, this, [this, group](int i) {
        // A tab whose widget is not a CZqChildFrame sends no close request.
        if (auto* frame = qobject_cast<CZqChildFrame*>(group->widget(i)))
            emit CloseRequested(frame);
    });
    connect(group, &QTabWidget::currentChanged, this, [this, group] {
        // A group that is not active changes tabs without reporting it.
        if (group == active_)
            emit ActiveFrameChanged(ActiveFrame());
    });
    connect(group->tabBar(), &QTabBar::tabBarClicked, this, [this, group] {
        SetActiveGroup(group);
        // After the click has chosen the tab, the keys go to its document, not the tab strip.
        QTimer::singleShot(0, this, [this] {
            if (CZqChildFrame* frame = ActiveFrame())
                frame->setFocus();
        });
    });
    connect(group->tabBar(), &QWidget::customContextMenuRequested, this, [this, group](const QPoint& pos) {
        const int i = group->tabBar()->tabAt(pos);
        // tabAt gives -1 away from any tab and widget(-1) is null, so a right-click on empty strip
        // shows no menu.
        if (auto* frame = qobject_cast<CZqChildFrame*>(group->widget(i)))
            emit ContextMenuRequested(frame, group->tabBar()->mapToGlobal(pos));
    });
    return group;
}

void CZqTabClientWnd::SetActiveGroup(QTabWidget* group)
{
    // Emits only on a real change, so repeated focus events inside one group stay quiet.
    if (group == active_)
        return;
    active_ = group;
    emit ActiveFrameChanged(ActiveFrame());
}

void CZqTabClientWnd::AddFrame(CZqChildFrame* frame, const QString& title)
{
    // active_ must be non-null here; the new tab becomes the current one.
    active_->setCurrentIndex(active_->addTab(frame, title));
}

void CZqTabClientWnd::RemoveFrame(CZqChildFrame* frame)
{
    QTabWidget* group = GroupOf(frame);
    if (!group)
        return;
    group->removeTab(group->indexOf(frame));
    // removeTab leaves the frame as a child of the group, so unparenting it keeps the frame alive
    // when the group is deleted below.
    frame->setParent(nullptr);
    if (group->count() == 0 && splitter_->count() > 1) {
        const int index = splitter_->indexOf(group);
        // A neighbour becomes active: the group before this one, or for the first group the one
        // after it, which is still at index 1 because this group has not left the splitter yet.
        // With groups A, B, C, emptying A makes B active and emptying B makes A active.
        if (group == active_)
            active_ = qobject_cast<QTabWidget*>(splitter_->widget(index > 0 ? index - 1 : 1));
        group->deleteLater();
        // Unparenting takes the group out of the splitter at once, so Groups() and the splitter
        // count stop seeing it before the deferred delete happens.
        group->setParent(nullptr);
        emit ActiveFrameChanged(ActiveFrame());
    } else if (group->count() == 0) {
        // The strip repaints itself once its last tab is gone.
        group->update();
    }
}

void CZqTabClientWnd::Activate(CZqChildFrame* frame)
{
    if (QTabWidget* group = GroupOf(frame)) {
        SetActiveGroup(group);
        // The group is made active first, so the currentChanged raised by setCurrentWidget is
        // reported as well.
        group->setCurrentWidget(frame);
    }
}

void CZqTabClientWnd::SetTitle(CZqChildFrame* frame, const QString& title, const QString& toolTip)
{
    if (QTabWidget* group = GroupOf(frame)) {
        const int i = group->indexOf(frame);
        group->setTabText(i, title);
        group->setTabToolTip(i, toolTip);
    }
}

CZqChildFrame* CZqTabClientWnd::ActiveFrame() const
{
    return active_ ? qobject_cast<CZqChildFrame*>(active_->currentWidget()) : nullptr;
}

QList<CZqChildFrame*> CZqTabClientWnd::Frames() const
{
    QList<CZqChildFrame*> frames;
    for (QTabWidget* group : Groups())
        for (int i = 0; i < group->count(); ++i)
            if (auto* frame = qobject_cast<CZqChildFrame*>(group->widget(i)))
                frames.append(frame);
    return frames;
}

int CZqTabClientWnd::Count() const
{
    // Builds the full frame list only to count it.
    return int(Frames().size());
}

QList<QTabWidget*> CZqTabClientWnd::Groups() const
{
    QList<QTabWidget*> groups;
    for (int i = 0; i < splitter_->count(); ++i)
        if (auto* group = qobject_cast<QTabWidget*>(splitter_->widget(i)))
            groups.append(group);
    return groups;
}

QTabWidget* CZqTabClientWnd::GroupOf(CZqChildFrame* frame) const
{
    for (QTabWidget* group : Groups())
        if (group->indexOf(frame) >= 0)
            return group;
    return nullptr;
}

bool CZqTabClientWnd::CanCreateGroup() const
{
    // At least two tabs are needed, so the source group can never be left empty.
    return active_ && active_->count() > 1;
}

void CZqTabClientWnd::NewGroup(Qt::Orientation splitLine)
{
    if (!CanCreateGroup())
        return;
    CZqChildFrame* frame = ActiveFrame();
    const QString title = active_->tabText(active_->currentIndex());
    const QString tip = active_->tabToolTip(active_->currentIndex());
    // A horizontal split line stacks the groups; all groups share one direction.
    splitter_->setOrientation(splitLine == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
    // The title and tooltip were read first, because removeTab discards them.
    active_->removeTab(active_->currentIndex());
    // The new group is inserted directly after the source group.
    QTabWidget* group = AddGroup(splitter_->indexOf(active_) + 1);
    group->addTab(frame, title);
    group->setTabToolTip(0, tip);
    QList<int> sizes;
    for (int i = 0; i < splitter_->count(); ++i)
        sizes.append(1);
    // Equal weights make the splitter share its space evenly among all groups.
    splitter_->setSizes(sizes);
    SetActiveGroup(group);
    frame->setFocus();
}

}  // namespace orbvane
