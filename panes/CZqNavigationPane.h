#pragma once
// The navigation pane: the structure of the active document as a tree (PE, OLE2, HTML,
// Flash). Choosing an item selects its bytes in the view. The tree is built on a worker
// thread from a snapshot of the bytes (read in windows, never copied whole), and rebuilt when
// the view changes or, once a burst of edits is over, when the document changed since the
// last build. A long build (the HTML scan of a large page) shows its progress and a Stop.
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QElapsedTimer>
#include <QList>
#include <atomic>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QProgressBar;
class QTimer;
class QToolButton;
class QTreeView;

namespace orbvane {

class CZqDocument;
class CZqView;
class NavigationModel;
struct NavigationSnapshot;

class CZqNavigationPane : public CZqPaneWithBorder, public IViewPane {
    Q_OBJECT
public:
    // How long after the last of a burst of edits the tree is rebuilt.
    static constexpr int kRebuildDelayMs = 500;

    explicit CZqNavigationPane(QWidget* parent = nullptr);
    ~CZqNavigationPane() override;

    void SetTarget(CZqDocument* document, CZqView* view) override;
    // Forces a rebuild for the view.
    void RefreshFor(CZqView* view) override;

    // The entries of the menu a right click opens while the root of an OLE2 summary is selected.
    void SetOle2RootActions(const QList<QAction*>& actions) { ole2RootActions_ = actions; }
    // The menu's entries for a right click now (none: no menu).
    QList<QAction*> ContextActions() const;

    QTreeView* Tree() const { return tree_; }
    NavigationModel* Model() const { return model_; }
    // The tree shows an OLE2 summary.
    bool ShowsOle2() const;
    // No build is running or waiting.
    // Nothing built, wanted or waiting for a burst of edits to end: no build can follow
    // without a new change.
    bool IsIdle() const;
    // Builds completed so far (tests wait on it).
    int BuildCount() const { return buildCount_; }
    // The progress row of a long build, and its Stop button.
    QProgressBar* Progress() const { return progress_; }
    QToolButton* StopButton() const { return stopButton_; }
    // How long a build runs before its progress is shown.
    static constexpr int kShowProgressAfterMs = 300;

signals:
    void TreeBuilt();

private:
    void Rebuild();
    void StartBuild();
    void JoinWorkers();
    // Ends a running build at its next window read; its result is then dropped.
    void StopBuild();
    void ShowProgress();
    void Apply(int generation, std::shared_ptr<NavigationSnapshot> snapshot);
    void ChooseItem(const QModelIndex& index, bool focusView);

    QTreeView* tree_ = nullptr;
    NavigationModel* model_ = nullptr;
    QTimer* rebuildTimer_ = nullptr;
    QPointer<CZqDocument> document_;
    QPointer<CZqView> view_;
    QMetaObject::Connection bytes_;
    QList<QAction*> ole2RootActions_;
    std::vector<std::thread> workers_;
    // Shared with the running build's worker.
    struct BuildState {
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> read{0}, size{0};
    };
    std::shared_ptr<BuildState> build_;
    QTimer* progressTimer_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* stopButton_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QElapsedTimer startedAt_;
    int generation_ = 0;
    int buildCount_ = 0;
    bool building_ = false;
    bool rebuildWanted_ = false;
};

}  // namespace orbvane
