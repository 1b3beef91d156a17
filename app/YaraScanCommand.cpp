/*
 * Runs a YARA scan of the active document. Run asks for rule files, and Scan compiles them,
 * snapshots the document's bytes under its lock and starts one worker thread. The worker reports
 * progress and its result to the UI thread through queued calls. Done joins the thread, closes the
 * progress dialog and hands the shared YaraScanWork to Report. Report writes the Output pane's
 * text and bookmarks the matches unless the document changed during the scan. One command exists
 * per frame, as its named child.
 */
#include "app/YaraScanCommand.h"

#include "analysis/YaraScan.h"
#include "app/CMainFrame.h"
#include "document/ByteSnapshot.h"
#include "document/CZqDocument.h"
#include "document/PathBytes.h"
#include "docview/CZqView.h"
#include "panes/CZqOutputPane.h"
#include "panes/PaneIds.h"
#include "settings/Settings.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QProgressDialog>

#include <chrono>
#include <mutex>

namespace orbvane {

namespace {

// The pane may be absent; it is shown and raised only when the frame has one.
void RaiseOutput(CMainFrame& frame)
{
    if (QDockWidget* dock = frame.Pane(PaneOutput)) {
        dock->show();
        dock->raise();
    }
}

}  // namespace

// What the worker and the UI thread share for one scan.
struct YaraScanWork {
    // The whole struct is held by shared_ptr, by the command, the worker lambda and the edit
    // watcher, so it lives until the last of them lets go.
    std::shared_ptr<YaraRules> rules;
    QStringList rulePaths;
    // Becomes null if the document is destroyed during the scan; Report checks it before adding
    // bookmarks.
    QPointer<CZqDocument> document;
    QString documentName;  // its path, or its title when it has none
    // The bytes when the scan started: the worker reads these, never the live document.
    SnapshotPtr snapshot;
    // Atomic because the UI thread sets it through Cancel or the destructor while the worker reads
    // it.
    std::atomic<bool> cancel{false};
    // Set on the UI thread when the document's bytes change while the scan runs: the results
    // are then of the snapshot, and offsets in the document may no longer hold them.
    bool editedDuringScan = false;
    // The BytesChanged connection that sets editedDuringScan; Done disconnects it.
    QMetaObject::Connection watch;

    // Written by the worker; the UI thread reads it only in Done, after joining the thread.
    YaraScanResult result;
};

YaraScanCommand::YaraScanCommand(CMainFrame& frame) : QObject(&frame), frame_(frame)
{
    setObjectName(QStringLiteral("yaraScanCommand"));
}

// Asks a running scan to stop, then waits for the thread, so the worker never outlives the object
// whose this it captured.
YaraScanCommand::~YaraScanCommand()
{
    if (work_)
        work_->cancel = true;
    if (worker_.joinable())
        worker_.join();
}

// Finds the frame's direct child with this object name, or creates one parented to the frame, so
// every caller shares one command and its scan state.
YaraScanCommand& YaraScanCommand::Of(CMainFrame& frame)
{
    if (auto* existing = frame.findChild<YaraScanCommand*>(QStringLiteral("yaraScanCommand"), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new YaraScanCommand(frame);
}

QProgressDialog* YaraScanCommand::Progress() const { return progress_.data(); }

void YaraScanCommand::Run()
{
    // Nothing happens without an active view or while a scan is under way.
    CZqView* view = frame_.ActiveView();
    if (!view || Running())
        return;
    // Without YARA the reason goes to the Output pane, and no file dialog appears.
    if (!YaraAvailable()) {
        frame_.SetOutputText(QString::fromStdString(YaraMissingReason()));
        RaiseOutput(frame_);
        return;
    }
    Settings& settings = GetSettings();
    QStringList paths;
    // A picker, when set, replaces the file dialog and gets the same starting folder.
    if (picker_) {
        paths = picker_(&frame_, settings.YaraRulesPath);
    } else {
        paths = QFileDialog::getOpenFileNames(&frame_, tr("YARA Rule Files"), settings.YaraRulesPath,
                                              tr("YARA Rules (*.yar *.yara);;All Files (*)"));
    }
    if (paths.isEmpty())
        return;
    // The folder of the first chosen file becomes the starting folder next time.
    settings.YaraRulesPath = PathFolder(AbsolutePath(paths.front()));
    Scan(view, paths);
}

void YaraScanCommand::Scan(CZqView* view, const QStringList& rulePaths)
{
    if (!view || Running())
        return;
    std::vector<std::string> paths;
    for (const QString& p : rulePaths)
        paths.push_back(PathToBytes(p).toStdString());  // the names' bytes: any name opens as itself
    std::vector<YaraDiagnostic> diagnostics;
    // A null result means compilation failed; diagnostics hold its errors and any warnings either
    // way.
    std::shared_ptr<YaraRules> rules = YaraRules::Compile(paths, diagnostics);
    QStringList lines, linePaths;
    for (const YaraDiagnostic& d : diagnostics) {
        // Shown escaped; the line opens the rule file itself (the Output pane keeps its name).
        const QString path = PathFromBytes(QByteArray::fromStdString(d.path));
        // Each diagnostic reads like "[rules.yar:12] warning: message", and its line is linked to
        // that rule file.
        lines << QStringLiteral("[%1:%2] %3%4")
                     .arg(PathForDisplay(path))
                     .arg(d.line)
                     .arg(d.warning ? QStringLiteral("warning: ") : QString())
                     .arg(PathForDisplay(QString::fromStdString(d.message)));
        linePaths << path;
    }
    // On failure Finished is still emitted, so anything waiting on the command sees the end.
    if (!rules) {
        lines << tr("The YARA rules did not compile; nothing was scanned.");
        frame_.OutputPane()->SetLinkedText(lines.join('\n'), linePaths);
        RaiseOutput(frame_);
        emit Finished();
        return;
    }

    auto work = std::make_shared<YaraScanWork>();
    work->rules = rules;
    work->rulePaths = rulePaths;
    work->document = view->Document();
    work->documentName = view->Document()->GetPathName().isEmpty() ? view->Document()->GetTitle()
                                                                    : view->Document()->GetPathName();
    {
        IByteStore& store = view->Document()->Store();
        // A script holding the document is waited for briefly, as the other readers do.
        std::unique_lock<DocumentLock> lock(store.Lock(), std::defer_lock);
        // After 200 ms without the lock the scan is abandoned with a message; no snapshot or
        // worker exists yet.
        if (!lock.try_lock_for(std::chrono::milliseconds(200))) {
            lines << tr("A script is using the document; scan it again when the script ends.");
            frame_.SetOutputText(lines.join('\n'));
            RaiseOutput(frame_);
            emit Finished();
            return;
        }
        // The snapshot is taken while the lock is held, and the lock is released at the end of
        // this block, so the worker never holds the document.
        work->snapshot = store.TakeSnapshot();
    }
    // The connection's context is this, and the lambda keeps work alive until Done disconnects it.
    work->watch = connect(view->Document(), &CZqDocument::BytesChanged, this, [work] { work->editedDuringScan = true; });
    // The compile warnings are parked here; the worker moves them out and puts them before its
    // own.
    work->result.warnings.clear();
    for (const QString& line : lines)
        work->result.warnings.push_back(line.toStdString());  // compile warnings, shown first
    // Cancel and the destructor reach the cancel flag through work_.
    work_ = work;

    progress_ = new QProgressDialog(tr("Scanning %1 with YARA rules...").arg(PathForDisplay(PathFileName(work->documentName))),
                                    tr("Cancel"), 0, 1000, &frame_);
    progress_->setObjectName(QStringLiteral("yaraProgress"));
    progress_->setWindowTitle(tr("YARA"));
    // Appears only if the scan lasts longer than 400 ms.
    progress_->setMinimumDuration(400);
    // Reaching 1000 neither hides nor resets the dialog; Done closes it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, &YaraScanCommand::Cancel);

    // The gate, when set, runs first on the worker thread with the cancel flag.
    worker_ = std::thread([this, work, gate = gate_] {
        if (gate)
            gate(work->cancel);
        const SnapshotPtr bytes = work->snapshot;
        YaraScanInput input;
        input.length = uint64_t(bytes->Length());
        input.read = [bytes](uint64_t start, size_t count, uint8_t* out) {
            // A read counts as successful only when all count bytes arrive.
            return bytes->Read(Offset(start), Offset(count), out) == Offset(count);
        };
        int shown = -1;
        auto progress = [this, &shown](uint64_t done, uint64_t total) {
            // 250 done of 1000 gives 250; a total of 0 gives 1000 at once.
            const int permille = total ? int(done * 1000 / total) : 1000;
            // Unchanged values are skipped, so the UI queue gets at most about one update per
            // permille, however often the scan reports.
            if (permille == shown)
                return;
            shown = permille;
            // Runs on the UI thread; the dialog is checked because it may already be gone.
            QMetaObject::invokeMethod(this, [this, permille] {
                if (progress_)
                    progress_->setValue(permille);
            }, Qt::QueuedConnection);
        };
        // Moved out before the assignment below overwrites result.
        std::vector<std::string> compileWarnings = std::move(work->result.warnings);
        work->result = ScanWithYara(*work->rules, input, work->cancel, progress);
        work->result.warnings.insert(work->result.warnings.begin(), compileWarnings.begin(), compileWarnings.end());
        // The worker's last step: Done is queued to the UI thread, so the result is read only
        // there.
        QMetaObject::invokeMethod(this, [this, work] { Done(work); }, Qt::QueuedConnection);
    });
}

void YaraScanCommand::Cancel()
{
    // Only raises the flag; the worker stops on its own, and Done still follows with a Cancelled
    // status.
    if (work_)
        work_->cancel = true;
}

void YaraScanCommand::Done(const std::shared_ptr<YaraScanWork>& work)
{
    if (worker_.joinable())
        worker_.join();  // its last act was asking for this
    if (progress_) {
        progress_->close();
        progress_->deleteLater();
    }
    // From here Cancel and the destructor no longer reach this scan.
    work_.reset();
    // With the watcher gone, editedDuringScan can no longer change while Report reads it.
    disconnect(work->watch);
    work->snapshot.reset();  // its memory goes as soon as the scan is reported
    Report(*work);
    emit Finished();
}

void YaraScanCommand::Report(const YaraScanWork& work)
{
    QStringList lines;
    for (const std::string& w : work.result.warnings)
        lines << QString::fromStdString(w);
    QStringList rules;
    for (const QString& p : work.rulePaths)
        rules << PathForDisplay(p);
    lines << tr("YARA rules: %1").arg(rules.join(QStringLiteral(", ")));
    const YaraScanResult& result = work.result;
    CZqDocument* document = work.document.data();
    // Cancellation is reported before a closed document, and a read failure before any other
    // error.
    if (result.status != YaraScanStatus::Done || !document) {
        if (result.status == YaraScanStatus::Cancelled)
            lines << tr("The YARA scan was cancelled; no results are shown.");
        else if (!document)
            lines << tr("The document closed during the YARA scan; nothing is shown.");
        else if (result.status == YaraScanStatus::ReadFailed)
            lines << tr("The YARA scan could not read the document: %1").arg(QString::fromStdString(result.error));
        else
            lines << tr("The YARA scan failed: %1").arg(QString::fromStdString(result.error));
        frame_.SetOutputText(lines.join('\n'));
        RaiseOutput(frame_);
        return;
    }
    // Edited while it ran: the matches are of the bytes as they were, which an insertion or a
    // deletion may since have moved, so they are listed but not made bookmarks.
    const bool setBookmarks = !work.editedDuringScan;
    if (work.editedDuringScan)
        lines << tr("The document was edited during the scan: these results are of its bytes when the scan began, "
                    "and no bookmarks were set. Scan again to match the bytes as they are now.");
    // The path line, then one line per match in the form the Output pane opens at its bytes.
    // Shown escaped; the line keeps the document's own name for opening.
    const qsizetype pathLine = lines.size();
    lines << PathForDisplay(work.documentName);
    int shownLines = 0, bookmarks = 0;
    size_t stringMatches = 0;
    bool cut = false;
    for (const YaraRuleMatch& m : result.matches) {
        QString tags;
        for (const std::string& t : m.tags)
            tags += (tags.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(t);
        const QString rule = QString::fromStdString(m.rule);
        const QString tagText = tags.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(tags);
        // A rule that matched without strings gets one line, counted against the same limit.
        if (m.strings.empty() && shownLines < kYaraLineLimit) {
            lines << QStringLiteral("  %1%2 (no string matches)").arg(rule, tagText);
            ++shownLines;
        }
        for (const YaraStringMatch& s : m.strings) {
            // Counted even past the limit, so the summary gives the full number of string matches.
            ++stringMatches;
            // Past the line limit a match is neither listed nor bookmarked.
            if (shownLines >= kYaraLineLimit) {
                cut = true;
                continue;
            }
            ++shownLines;
            // Offset 4096 and length 5 give "    offset 4096 (1000h), 5 bytes: rule $a [tag]",
            // which the Output pane opens at those bytes.
            lines << QStringLiteral("    offset %1 (%2h), %3 bytes: %4 %5%6")
                         .arg(qulonglong(s.offset))
                         .arg(QString::number(qulonglong(s.offset), 16).toUpper())
                         .arg(qulonglong(s.length))
                         .arg(rule, QString::fromStdString(s.id), tagText);
            if (!setBookmarks) {
                continue;
            } else if (bookmarks < kYaraBookmarkLimit) {
                auto bookmark = std::make_unique<CZqBookmark>();
                bookmark->Offset = int64_t(s.offset);
                // A zero-length match still becomes a one-byte bookmark.
                bookmark->Length = int64_t(std::max<uint64_t>(s.length, 1));
                bookmark->Name = rule;
                document->AddBookmark(std::move(bookmark));
                ++bookmarks;
            } else {
                cut = true;
            }
        }
    }
    if (result.matches.empty())
        lines << tr("No rule matched.");
    else
        lines << tr("%n rule(s) matched", nullptr, int(result.matches.size())) +
                     tr(", %n string match(es).", nullptr, int(stringMatches));
    if (cut)
        lines << tr("Only the first %1 matches are listed and the first %2 bookmarked.")
                     .arg(kYaraLineLimit)
                     .arg(kYaraBookmarkLimit);
    // One empty path per line, except the document's line set just below.
    QStringList linePaths(lines.size());
    linePaths[pathLine] = work.documentName;
    frame_.OutputPane()->SetLinkedText(lines.join('\n'), linePaths);
    RaiseOutput(frame_);
}

}  // namespace orbvane
