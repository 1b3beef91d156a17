#include "app/YaraScanCommand.h"

#include "analysis/YaraScan.h"
#include "app/CMainFrame.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "panes/PaneIds.h"
#include "settings/Settings.h"

#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

#include <condition_variable>
#include <mutex>

namespace orbvane {

namespace {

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
    std::shared_ptr<YaraRules> rules;
    QStringList rulePaths;
    QPointer<CZqDocument> document;
    QString documentName;  // its path, or its title when it has none
    uint64_t length = 0;
    std::atomic<bool> cancel{false};

    std::mutex mutex;
    std::condition_variable wake;
    bool answered = false;
    bool readOk = false;
    uint8_t* out = nullptr;  // where the UI thread copies the window asked for

    YaraScanResult result;
};

YaraScanCommand::YaraScanCommand(CMainFrame& frame) : QObject(&frame), frame_(frame)
{
    setObjectName(QStringLiteral("yaraScanCommand"));
}

YaraScanCommand::~YaraScanCommand()
{
    if (work_) {
        std::lock_guard<std::mutex> lock(work_->mutex);
        work_->cancel = true;
        work_->wake.notify_all();
    }
    if (worker_.joinable())
        worker_.join();
}

YaraScanCommand& YaraScanCommand::Of(CMainFrame& frame)
{
    if (auto* existing = frame.findChild<YaraScanCommand*>(QStringLiteral("yaraScanCommand"), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new YaraScanCommand(frame);
}

QProgressDialog* YaraScanCommand::Progress() const { return progress_.data(); }

void YaraScanCommand::Run()
{
    CZqView* view = frame_.ActiveView();
    if (!view || Running())
        return;
    if (!YaraAvailable()) {
        frame_.SetOutputText(QString::fromStdString(YaraMissingReason()));
        RaiseOutput(frame_);
        return;
    }
    Settings& settings = GetSettings();
    QStringList paths;
    if (picker_) {
        paths = picker_(&frame_, settings.YaraRulesPath);
    } else {
        paths = QFileDialog::getOpenFileNames(&frame_, tr("YARA Rule Files"), settings.YaraRulesPath,
                                              tr("YARA Rules (*.yar *.yara);;All Files (*)"));
    }
    if (paths.isEmpty())
        return;
    settings.YaraRulesPath = QFileInfo(paths.front()).absolutePath();
    Scan(view, paths);
}

void YaraScanCommand::Scan(CZqView* view, const QStringList& rulePaths)
{
    if (!view || Running())
        return;
    std::vector<std::string> paths;
    for (const QString& p : rulePaths)
        paths.push_back(p.toStdString());
    std::vector<YaraDiagnostic> diagnostics;
    std::shared_ptr<YaraRules> rules = YaraRules::Compile(paths, diagnostics);
    QStringList lines;
    for (const YaraDiagnostic& d : diagnostics)
        lines << QStringLiteral("[%1:%2] %3%4")
                     .arg(QString::fromStdString(d.path))
                     .arg(d.line)
                     .arg(d.warning ? QStringLiteral("warning: ") : QString())
                     .arg(QString::fromStdString(d.message));
    if (!rules) {
        lines << tr("The YARA rules did not compile; nothing was scanned.");
        frame_.SetOutputText(lines.join('\n'));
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
        std::lock_guard<DocumentLock> guard(store.Lock());
        work->length = uint64_t(store.GetLength());
    }
    work->result.warnings.clear();
    for (const QString& line : lines)
        work->result.warnings.push_back(line.toStdString());  // compile warnings, shown first
    work_ = work;

    progress_ = new QProgressDialog(tr("Scanning %1 with YARA rules...").arg(QFileInfo(work->documentName).fileName()),
                                    tr("Cancel"), 0, 1000, &frame_);
    progress_->setObjectName(QStringLiteral("yaraProgress"));
    progress_->setWindowTitle(tr("YARA"));
    progress_->setMinimumDuration(400);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, &YaraScanCommand::Cancel);

    worker_ = std::thread([this, work] {
        YaraScanInput input;
        input.length = work->length;
        input.read = [this, work](uint64_t start, size_t count, uint8_t* out) {
            std::unique_lock<std::mutex> lock(work->mutex);
            work->answered = false;
            work->out = out;
            lock.unlock();
            // The command outlives the worker (its destructor joins it), so it can be asked.
            QMetaObject::invokeMethod(this, [this, work, start, count] { Answer(work, start, count); },
                                      Qt::QueuedConnection);
            lock.lock();
            work->wake.wait(lock, [&] { return work->answered || work->cancel.load(); });
            return work->answered && work->readOk;
        };
        int shown = -1;
        auto progress = [this, work, &shown](uint64_t done, uint64_t total) {
            const int permille = total ? int(done * 1000 / total) : 1000;
            if (permille == shown)
                return;
            shown = permille;
            QMetaObject::invokeMethod(this, [this, permille] {
                if (progress_)
                    progress_->setValue(permille);
            }, Qt::QueuedConnection);
        };
        std::vector<std::string> compileWarnings = std::move(work->result.warnings);
        work->result = ScanWithYara(*work->rules, input, work->cancel, progress);
        work->result.warnings.insert(work->result.warnings.begin(), compileWarnings.begin(), compileWarnings.end());
        QMetaObject::invokeMethod(this, [this, work] { Done(work); }, Qt::QueuedConnection);
    });
}

void YaraScanCommand::Cancel()
{
    if (!work_)
        return;
    std::lock_guard<std::mutex> lock(work_->mutex);
    work_->cancel = true;
    work_->wake.notify_all();
}

void YaraScanCommand::Answer(const std::shared_ptr<YaraScanWork>& work, quint64 start, quint64 count)
{
    bool ok = false;
    std::unique_lock<std::mutex> lock(work->mutex);
    if (work->cancel)
        return;
    if (CZqDocument* document = work->document.data()) {
        IByteStore& store = document->Store();
        // A script may be editing from its thread; it holds the lock while it does.
        std::lock_guard<DocumentLock> guard(store.Lock());
        if (uint64_t(store.GetLength()) == work->length && start + count <= work->length) {
            store.GetBytes(Offset(start), Offset(start + count), work->out);
            ok = true;
        }
    }
    work->readOk = ok;
    work->answered = true;
    work->wake.notify_all();
}

void YaraScanCommand::Done(const std::shared_ptr<YaraScanWork>& work)
{
    if (worker_.joinable())
        worker_.join();  // its last act was asking for this
    if (progress_) {
        progress_->close();
        progress_->deleteLater();
    }
    work_.reset();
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
        rules << QDir::toNativeSeparators(p);
    lines << tr("YARA rules: %1").arg(rules.join(QStringLiteral(", ")));
    const YaraScanResult& result = work.result;
    CZqDocument* document = work.document.data();
    if (result.status != YaraScanStatus::Done || !document) {
        if (result.status == YaraScanStatus::Cancelled)
            lines << tr("The YARA scan was cancelled; no results are shown.");
        else if (result.status == YaraScanStatus::ReadFailed || !document)
            lines << tr("The document changed or closed during the YARA scan; scan it again.");
        else
            lines << tr("The YARA scan failed: %1").arg(QString::fromStdString(result.error));
        frame_.SetOutputText(lines.join('\n'));
        RaiseOutput(frame_);
        return;
    }
    // The path line, then one line per match in the form the Output pane opens at its bytes.
    lines << work.documentName;
    int shownLines = 0, bookmarks = 0;
    size_t stringMatches = 0;
    bool cut = false;
    for (const YaraRuleMatch& m : result.matches) {
        QString tags;
        for (const std::string& t : m.tags)
            tags += (tags.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(t);
        const QString rule = QString::fromStdString(m.rule);
        const QString tagText = tags.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(tags);
        if (m.strings.empty() && shownLines < kYaraLineLimit) {
            lines << QStringLiteral("  %1%2 (no string matches)").arg(rule, tagText);
            ++shownLines;
        }
        for (const YaraStringMatch& s : m.strings) {
            ++stringMatches;
            if (shownLines >= kYaraLineLimit) {
                cut = true;
                continue;
            }
            ++shownLines;
            lines << QStringLiteral("    offset %1 (%2h), %3 bytes: %4 %5%6")
                         .arg(qulonglong(s.offset))
                         .arg(QString::number(qulonglong(s.offset), 16).toUpper())
                         .arg(qulonglong(s.length))
                         .arg(rule, QString::fromStdString(s.id), tagText);
            if (bookmarks < kYaraBookmarkLimit) {
                auto bookmark = std::make_unique<CZqBookmark>();
                bookmark->Offset = int64_t(s.offset);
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
    frame_.SetOutputText(lines.join('\n'));
    RaiseOutput(frame_);
}

}  // namespace orbvane
