/*
 * Runs the modeless "Find in Folders" search, either for a text or hex byte pattern or with
 * compiled YARA rule files, over a folder's files on a FolderSearchJob worker thread. StartSearch
 * checks the folder and search text, builds the request and calls BeginSearch, which hides the
 * dialog, replaces the job and listener, shows the progress widget and emits the start of the
 * results. The Listener queues the worker's progress and final result onto the dialog's thread:
 * OnProgress passes new matches on through ResultsGrew, and OnFinished emits the whole list, asks
 * for matching files to be opened and clears searching_. Choices are kept in the shared settings,
 * and each search kind keeps its own text when the kind box changes.
 */
#include "dialogs/CZqFindDirDialog.h"

#include "analysis/YaraFolderSearch.h"
#include "document/PathBytes.h"
#include "document/find/FolderPattern.h"
#include "document/find/FolderResultsShown.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace orbvane {

namespace {

// The status bar message numbers of the frame.
constexpr int kMsgSearchingFiles = 7201;
constexpr int kMsgReady = 57345;

// The engine's names are the file system's bytes: kept exactly to open, escaped to show.
QString PathText(const std::string& path)
{
    return PathFromBytes(QByteArray::fromStdString(path));
}

// The rule files of the search text: paths separated by ';', blanks around them dropped.
QStringList RulePaths(const QString& text)
{
    QStringList paths;
    // For example " a.yar ; ;b.yar" gives "a.yar" and "b.yar"; empty parts are dropped and native
    // separators become '/'.
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString path = part.trimmed();
        if (!path.isEmpty())
            paths << QDir::fromNativeSeparators(path);
    }
    return paths;
}

}  // namespace

// Hands the worker thread's reports to the dialog's thread; a report that arrives after
// the dialog is gone is dropped with it.
class CZqFindDirDialog::Listener : public FolderSearchListener {
public:
    explicit Listener(CZqFindDirDialog* dialog) : dialog_(dialog) {}
    void SearchProgress(const FolderSearchProgress& progress) override
    {
        // With the dialog as context the lambda runs on the dialog's thread; progress is captured
        // by value, so the copy outlives the worker's call.
        QMetaObject::invokeMethod(dialog_, [d = dialog_, progress] { d->OnProgress(progress); }, Qt::QueuedConnection);
    }
    void SearchFinished(const FolderSearchResult& result) override
    {
        // The result is copied into the lambda in the same way.
        QMetaObject::invokeMethod(dialog_, [d = dialog_, result] { d->OnFinished(result); }, Qt::QueuedConnection);
    }

private:
    CZqFindDirDialog* dialog_;
};

CZqFindDirDialog::CZqFindDirDialog(QWidget* owner, QStatusBar* statusBar) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Find in Folders"));
    setObjectName(QStringLiteral("FindDirDialog"));
    setModal(false);

    folder_ = new QLineEdit(this);
    folder_->setPlaceholderText(QStringLiteral(" Enter or choose a directory"));
    folder_->setMinimumWidth(320);
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Choose a folder"));
    search_ = new QLineEdit(this);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("FindInFoldersKind"));
    kind_->addItem(QStringLiteral("Text or hex"));
    kind_->addItem(QStringLiteral("YARA rules"));
    kind_->setToolTip(QStringLiteral("Search for a byte pattern, or scan every file with YARA rule files"));
    rulesBrowse_ = new QToolButton(this);
    rulesBrowse_->setText(QStringLiteral("..."));
    rulesBrowse_->setToolTip(QStringLiteral("Choose YARA rule files"));
    openMatching_ = new QCheckBox(QStringLiteral("Open matching files (up to 50)"), this);
    matchCase_ = new QCheckBox(QStringLiteral("Match Case"), this);
    matchWord_ = new QCheckBox(QStringLiteral("Match Word"), this);
    find_ = new QPushButton(QStringLiteral("Find"), this);
    find_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    status_->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Folder:"), this), 0, 0);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_);
    folderRow->addWidget(browse);
    grid->addLayout(folderRow, 0, 1);
    grid->addWidget(find_, 0, 2);
    searchLabel_ = new QLabel(QStringLiteral("Find what:"), this);
    grid->addWidget(searchLabel_, 1, 0);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(kind_);
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(rulesBrowse_);
    grid->addLayout(searchRow, 1, 1);
    grid->addWidget(cancel, 1, 2);
    grid->addWidget(openMatching_, 2, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(matchCase_);
    boxes->addWidget(matchWord_);
    boxes->addStretch();
    grid->addLayout(boxes, 3, 1);
    grid->addWidget(status_, 4, 0, 1, 3);

    const Settings& s = GetSettings();
    folder_->setText(s.FindFolderPath);
    matchCase_->setChecked(s.FolderCase != 0);
    matchWord_->setChecked(s.FolderWord != 0);
    // The kind box follows the stored FolderYara flag.
    kind_->setCurrentIndex(s.FolderYara ? YaraRuleFiles : BytePattern);
    // Only the rule files are stored. When the pattern kind is current, its box starts empty and
    // the rules wait in otherKindText_ for a switch.
    const QString rulesText = s.FolderYaraRules.join(QStringLiteral("; "));
    if (s.FolderYara)
        search_->setText(rulesText);
    else
        otherKindText_ = rulesText;
    ShowKind();
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Each kind keeps its own text: rule files are not a pattern, nor the other way round.
        GetSettings().FolderYara = index == YaraRuleFiles ? 1 : 0;
        // A swap: with pattern "abc" shown and "x.yar" kept, switching to YARA shows "x.yar" and
        // keeps "abc" for the way back.
        const QString text = search_->text();
        search_->setText(otherKindText_);
        otherKindText_ = text;
        ShowKind();
    });
    connect(rulesBrowse_, &QToolButton::clicked, this, &CZqFindDirDialog::BrowseRules);    connect(matchCase_, &QCheckBox::toggled, this, [](bool on) { GetSettings().FolderCase = on ? 1 : 0; });
    connect(matchWord_, &QCheckBox::toggled, this, [](bool on) { GetSettings().FolderWord = on ? 1 : 0; });
    connect(folder_, &QLineEdit::textChanged, this, &CZqFindDirDialog::UpdateFindButton);
    connect(search_, &QLineEdit::textChanged, this, &CZqFindDirDialog::UpdateFindButton);
    connect(browse, &QToolButton::clicked, this, &CZqFindDirDialog::BrowseFolder);
    connect(find_, &QPushButton::clicked, this, &CZqFindDirDialog::StartSearch);
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    UpdateFindButton();

    // Created without a parent: addPermanentWidget reparents it into the status bar, so it stays
    // visible while the dialog is hidden during a search.
    progress_ = new QWidget;
    progress_->setObjectName(QStringLiteral("FindInFoldersProgress"));
    auto* row = new QHBoxLayout(progress_);
    row->setContentsMargins(0, 0, 0, 0);
    progressText_ = new QLabel(progress_);
    progressText_->setMinimumWidth(320);
    progressText_->setMaximumWidth(640);
    cancelSearch_ = new QPushButton(QStringLiteral("Cancel"), progress_);
    cancelSearch_->setToolTip(QStringLiteral("Stop the search in folders"));
    row->addWidget(progressText_);
    row->addWidget(cancelSearch_);
    connect(cancelSearch_, &QPushButton::clicked, this, &CZqFindDirDialog::CancelSearch);
    if (statusBar)
        statusBar->addPermanentWidget(progress_);
    else
        progress_->setParent(this);
    // Shown only by BeginSearch and hidden again by OnFinished.
    progress_->hide();
}

CZqFindDirDialog::~CZqFindDirDialog()
{
    job_.reset();  // cancels and waits; reports still queued die with this object
}

void CZqFindDirDialog::ShowDialog()
{
    // Only the first show is centred over the owner's window, after adjustSize gives the final
    // size; later shows keep the dialog where it was left.
    if (!shownOnce_ && parentWidget()) {
        adjustSize();
        const QWidget* owner = parentWidget()->window();
        move(owner->geometry().center() - rect().center());
    }
    shownOnce_ = true;
    show();
    raise();
    activateWindow();
    (folder_->text().isEmpty() ? folder_ : search_)->setFocus();
}

void CZqFindDirDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Returns activation to the owner's window only for hides the program asks for.
    if (parentWidget() && !event->spontaneous())
        parentWidget()->window()->activateWindow();
}

QString CZqFindDirDialog::PickedName(const QString& shown)
{
    // Qt's file dialog names files through a text decoding that turns bytes that are not
    // UTF-8 into U+FFFD: its answer is the file picked only when one name shows that way.
    const QStringList names = NamesShownAs(shown);
    // No other name: the text is used as it is; exactly one name: that name, which carries the
    // real bytes; several: an empty result and a note in the status line.
    if (names.size() <= 1)
        return names.isEmpty() ? shown : names.front();
    status_->setText(QStringLiteral("'%1' stands for %2 files whose names differ only in bytes that are not text; "
                                    "type the one you mean.")
                         .arg(PathForDisplay(shown))
                         .arg(names.size()));
    status_->show();
    return QString();
}

void CZqFindDirDialog::BrowseFolder()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Choose a folder"), folder_->text(),
                                                             QFileDialog::DontUseNativeDialog);
    // An empty result means the dialog was cancelled or the name was ambiguous; either way the
    // folder box is left unchanged.
    const QString picked = chosen.isEmpty() ? chosen : PickedName(chosen);
    if (!picked.isEmpty())
        folder_->setText(QDir::toNativeSeparators(picked));
}

void CZqFindDirDialog::ShowKind()
{
    const bool yara = kind_->currentIndex() == YaraRuleFiles;
    searchLabel_->setText(yara ? QStringLiteral("Rule files:") : QStringLiteral("Find what:"));
    search_->setPlaceholderText(yara ? QStringLiteral(" YARA rule files, separated by ;")
                                     : QStringLiteral(" Enter text or hex number"));
    // The rule file button is shown only for the YARA kind.
    rulesBrowse_->setVisible(yara);
    // Case and word bounds are the rules' business (nocase, fullword).
    matchCase_->setEnabled(!yara);
    matchWord_->setEnabled(!yara);
    // The status line hides on each kind change, so a note from the other kind is not left
    // showing.
    status_->hide();
}

void CZqFindDirDialog::BrowseRules()
{
    Settings& settings = GetSettings();
    // When rulePicker_ is set it is called instead of the file dialog and given the last rules
    // folder.
    const QStringList chosen =
        rulePicker_ ? rulePicker_(this, settings.YaraRulesPath)
                    : QFileDialog::getOpenFileNames(this, QStringLiteral("YARA Rule Files"), settings.YaraRulesPath,
                                                    QStringLiteral("YARA Rules (*.yar *.yara);;All Files (*)"), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    QStringList picked;
    for (const QString& path : chosen) {
        const QString name = PickedName(path);
        // One ambiguous name drops the whole choice and leaves the box unchanged.
        if (name.isEmpty())
            return;
        picked << QDir::toNativeSeparators(name);
    }
    // The folder of the first file picked becomes the starting folder for the next choice.
    settings.YaraRulesPath = PathFolder(AbsolutePath(picked.front()));
    search_->setText(picked.join(QStringLiteral("; ")));
}

std::shared_ptr<YaraRules> CZqFindDirDialog::CompileRules()
{
    // Cleared first, so no diagnostics from an earlier compile end up in front of later results.
    resultsPrefix_ = {};
    if (!YaraAvailable()) {
        status_->setText(QString::fromStdString(YaraMissingReason()));
        status_->show();
        return nullptr;
    }
    const QStringList paths = RulePaths(search_->text());
    if (paths.isEmpty()) {
        status_->setText(QStringLiteral("Name the YARA rule files to search with, separated by ';'."));
        status_->show();
        return nullptr;
    }
    std::vector<std::string> files;
    // Paths are turned into file system bytes so the engine opens names that are not valid text.
    for (const QString& path : paths)
        files.push_back(PathToBytes(path).toStdString());
    std::vector<YaraDiagnostic> diagnostics;
    std::shared_ptr<YaraRules> rules = YaraRules::Compile(files, diagnostics);
    ShownFolderResults lines;
    for (const YaraDiagnostic& d : diagnostics) {
        // "[path:line]" opens the rule file at the line: the shown name links to the real one.
        lines.linePaths.back() = PathText(d.path);
        // Each diagnostic becomes a line such as "[rules/a.yar:12] warning: ...". The last
        // linePaths entry, set just above, goes with this line, and an empty entry is added for
        // the next one.
        lines.text += QStringLiteral("[%1:%2] %3%4")
                          .arg(PathForDisplay(PathText(d.path)))
                          .arg(d.line)
                          .arg(d.warning ? QStringLiteral("warning: ") : QString())
                          .arg(PathForDisplay(QString::fromStdString(d.message)));
        lines.text += QLatin1Char('\n');
        lines.linePaths << QString();
    }
    // On failure the diagnostics go straight to the results with a closing line, and no search
    // starts.
    if (!rules) {
        lines.text += QStringLiteral("The YARA rules did not compile; nothing was searched.");
        emit ResultsReady(lines.text, lines.linePaths);
        status_->setText(QStringLiteral("The YARA rules did not compile: the errors are listed in the Output pane "
                                        "(double-click one to open the rule file at its line)."));
        status_->show();
        return nullptr;
    }
    // Only rule files that compiled are saved; their warnings are kept in resultsPrefix_ to head
    // the results.
    GetSettings().FolderYaraRules = paths;
    resultsPrefix_ = lines;
    return rules;
}

void CZqFindDirDialog::UpdateFindButton()
{
    // Find needs both a folder and a search text.
    find_->setEnabled(!folder_->text().isEmpty() && !search_->text().isEmpty());
}

bool CZqFindDirDialog::StartSearch()
{
    // Only one search runs at a time; a second Find is refused while one is running.
    if (Searching()) {
        status_->setText(QStringLiteral("A search is still running. Cancel it in the status bar, or wait for "
                                        "its results, before starting another."));
        status_->show();
        return false;
    }
    if (folder_->text().isEmpty() || search_->text().isEmpty())
        return false;
    const QString folder = QDir::fromNativeSeparators(folder_->text());
    // The folder is checked before either kind builds a request.
    if (!PathIsFolder(folder)) {
        status_->setText(QStringLiteral("'%1' is not a folder that can be searched.").arg(PathForDisplay(folder_->text())));
        status_->show();
        return false;
    }
    if (kind_->currentIndex() == YaraRuleFiles)
        return StartYaraSearch(folder);
    // The pattern is read from the box's UTF-8 text; an error stops here, and a note is shown in
    // the status line and again in the progress text.
    const FolderPattern pattern = ReadFolderPattern(search_->text().toStdString());
    if (!pattern.error.empty()) {
        status_->setText(QString::fromStdString(pattern.error));
        status_->show();
        return false;
    }
    note_ = QString::fromStdString(pattern.note);
    status_->setText(note_);
    status_->setVisible(!note_.isEmpty());

    // The folder is saved only once a search actually starts.
    GetSettings().FindFolderPath = folder_->text();
    FolderSearchRequest request;
    request.folder = PathToBytes(folder).toStdString();
    request.pattern = pattern.bytes;
    request.isHex = pattern.isHex;
    request.matchCase = matchCase_->isChecked();
    request.matchWord = matchWord_->isChecked();
    request.openMatching = openMatching_->isChecked();
    request.listHits = true;
    // Byte pattern hits all have the pattern's length, used for the shown results and for the
    // files opened.
    patternLength_ = size_t(pattern.bytes.size());

    // A byte search has no diagnostics to put in front of its results.
    resultsPrefix_ = {};
    BeginSearch();
    // Started only after BeginSearch has made the new job and listener.
    job_->Start(std::move(request), *listener_);
    return true;
}

bool CZqFindDirDialog::StartYaraSearch(const QString& folder)
{
    // With no note, the progress text reads "Searching ...".
    note_.clear();
    status_->hide();
    const std::shared_ptr<YaraRules> rules = CompileRules();
    if (!rules)
        return false;
    GetSettings().FindFolderPath = folder_->text();
    YaraFolderSearchRequest request;
    request.folder = PathToBytes(folder).toStdString();
    request.openMatching = openMatching_->isChecked();
    patternLength_ = 0;  // each hit carries its own length
    BeginSearch();
    // The lambda holds the compiled rules through the shared pointer and a copy of the request, so
    // both last as long as the worker uses them.
    job_->Start([rules, request](const std::atomic<bool>& cancel, const FolderSearchProgressFunction& progress) {
        return SearchFolderWithYara(*rules, request, cancel, progress);
    }, *listener_);
    return true;
}

void CZqFindDirDialog::BeginSearch()
{
    hide();
    // The old job is destroyed before the listener it reports to is replaced.
    job_.reset();  // a finished job's thread is joined here
    listener_ = std::make_unique<Listener>(this);
    job_ = std::make_unique<FolderSearchJob>();
    progressText_->setText(note_.isEmpty() ? QStringLiteral("Searching ...") : note_);
    progress_->show();
    cancelSearch_->setEnabled(true);
    searching_ = true;
    emit StatusMessageRequested(kMsgSearchingFiles);
    ShownFolderResults start = resultsPrefix_;
    // Adds the header line with empty paths for that line and for the next one, the same way
    // linePaths is kept one entry per line elsewhere.
    start.Append({QStringLiteral("Results:\n"), {QString(), QString()}});
    emit ResultsReady(start.text, start.linePaths);
}

void CZqFindDirDialog::CancelSearch()
{
    // Nothing to cancel before the first search.
    if (!job_)
        return;
    job_->Cancel();
    // The disabled button also tells OnProgress that cancelling has begun.
    cancelSearch_->setEnabled(false);
    progressText_->setText(QStringLiteral("Cancelling ..."));
}

void CZqFindDirDialog::OnProgress(const FolderSearchProgress& progress)
{
    // New matches are passed on even while cancelling, so the list keeps everything that was
    // found.
    if (!progress.newMatches.empty()) {
        const ShownFolderResults lines = ShowFolderMatches(progress.newMatches, patternLength_, true);
        emit ResultsGrew(lines.text, lines.linePaths);
    }
    if (!cancelSearch_->isEnabled())
        return;  // "Cancelling ..." stays until the end
    QString folder = PathForDisplay(PathText(progress.currentPath));
    // Keeps the folder part: "/data/logs/a.bin" gives "/data/logs/", and a path with no '/' gives
    // an empty text.
    folder = folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1);
    const QString text = QStringLiteral("%1 files searched, %2 matching  %3")
                             .arg(progress.filesSearched)
                             .arg(progress.matchCount)
                             .arg(QDir::toNativeSeparators(folder));
    // Shortened in the middle to fit the label's 640-pixel maximum width.
    progressText_->setText(progressText_->fontMetrics().elidedText(text, Qt::ElideMiddle, progressText_->maximumWidth()));
}

void CZqFindDirDialog::OnFinished(const FolderSearchResult& result)
{
    progress_->hide();
    ShownFolderResults shown = resultsPrefix_;
    // Any compiler warnings from resultsPrefix_ come before the results themselves.
    shown.Append(ShowFolderResult(result, patternLength_));
    if (result.cancelled) {
        // Makes sure the cancel note starts on a line of its own.
        if (!shown.text.endsWith(QLatin1Char('\n')))
            shown.Append({QStringLiteral("\n"), {QString(), QString()}});
        shown.text += QStringLiteral("Search cancelled; the list covers the files searched before that.");
    }
    emit ResultsReady(shown.text, shown.linePaths);
    // The user stopped the search: opening what it had found so far is not what was asked.
    if (!result.cancelled) {
        // Files and first hits are paired by index, up to the shorter of the two lists.
        for (size_t i = 0; i < result.filesToOpen.size() && i < result.firstHitsToOpen.size(); ++i)
            emit OpenAtOffsetRequested(PathText(result.filesToOpen[i]), qint64(result.firstHitsToOpen[i].offset),
                                       qint64(FolderHitLength(result.firstHitsToOpen[i], patternLength_)));
    }
    emit StatusMessageRequested(kMsgReady);
    // The worker has reported its last; its thread ends right after, and is joined at the
    // next search or with the dialog.
    searching_ = false;
    // Sent only after searching_ is cleared, so receivers of SearchEnded can start a new search.
    emit SearchEnded();
}

}  // namespace orbvane
