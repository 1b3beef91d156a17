#pragma once
// "Scan with YARA Rules...": compiles the rule files the user picks and scans the active
// document on a worker, which reads a snapshot of the document taken when the scan starts,
// window by window (the document is never copied whole, its edits so far are scanned, and an
// edit made while the scan runs cannot mix into it). Results go to the Output pane as lines
// that select the match on a double click, and become bookmarks named after their rule;
// compile errors go there as "[path:line] message" lines.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QProgressDialog;
class QWidget;

namespace orbvane {

class CMainFrame;
class CZqDocument;
class CZqView;
struct YaraScanResult;
struct YaraScanWork;

// At most this many bookmarks and output lines from one scan: a rule matching every byte of
// a large file must not bury the document under bookmarks.
constexpr int kYaraBookmarkLimit = 1000;
constexpr int kYaraLineLimit = 10000;

class YaraScanCommand : public QObject {
    Q_OBJECT
public:
    explicit YaraScanCommand(CMainFrame& frame);
    ~YaraScanCommand() override;

    // The frame's, made on first use.
    static YaraScanCommand& Of(CMainFrame& frame);

    bool Running() const { return worker_.joinable(); }
    // Asks for the rule files (starting in the folder last used), then scans the active view.
    void Run();
    void Scan(CZqView* view, const QStringList& rulePaths);
    void Cancel();
    QProgressDialog* Progress() const;

    // Tests answer the file dialog here: (parent, folder) -> chosen files.
    using RulePicker = std::function<QStringList(QWidget*, const QString&)>;
    void SetRulePicker(RulePicker picker) { picker_ = std::move(picker); }
    // Tests hold the worker here, on its thread, after the snapshot is taken and before the
    // scan reads it; `cancel` is the scan's own flag.
    using WorkerGate = std::function<void(const std::atomic<bool>& cancel)>;
    void SetWorkerGate(WorkerGate gate) { gate_ = std::move(gate); }

signals:
    void Finished();

private:
    void Done(const std::shared_ptr<YaraScanWork>& work);
    void Report(const YaraScanWork& work);

    CMainFrame& frame_;
    RulePicker picker_;
    WorkerGate gate_;
    std::thread worker_;
    std::shared_ptr<YaraScanWork> work_;
    QPointer<QProgressDialog> progress_;
};

}  // namespace orbvane
