#pragma once
// The modeless "Find in Folders" dialog. It searches for a byte pattern (text or hex) or with
// YARA rule files (the kind box before the search text). The search runs on a worker thread of
// its own; while it runs the status bar shows its progress and a Cancel button. The outcome
// goes to the main window through the signals below; YARA compile errors go to the Output pane
// as "[path:line] message" lines, and the dialog stays open to fix them.
#include "document/find/FolderResultsShown.h"
#include "document/find/FolderSearch.h"
#include "document/find/FolderSearchJob.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace orbvane {

class YaraRules;

class CZqFindDirDialog : public QDialog {
    Q_OBJECT
public:
    // The progress display goes into `statusBar` (may be null).
    CZqFindDirDialog(QWidget* owner, QStatusBar* statusBar);
    // Cancels a running search and waits for it.
    ~CZqFindDirDialog() override;

    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* SearchEdit() const { return search_; }
    QCheckBox* OpenMatchingBox() const { return openMatching_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    QCheckBox* MatchWordBox() const { return matchWord_; }
    // What the search text is: a byte pattern, or YARA rule files separated by ';'.
    enum PatternKind { BytePattern = 0, YaraRuleFiles = 1 };
    QComboBox* KindBox() const { return kind_; }
    QToolButton* RulesBrowseButton() const { return rulesBrowse_; }
    // Tests answer the file dialog here: (parent, folder) -> chosen rule files.
    using RulePicker = std::function<QStringList(QWidget*, const QString&)>;
    void SetRulePicker(RulePicker picker) { rulePicker_ = std::move(picker); }
    QPushButton* FindButton() const { return find_; }
    QLabel* StatusLabel() const { return status_; }
    QWidget* ProgressDisplay() const { return progress_; }
    QPushButton* CancelSearchButton() const { return cancelSearch_; }

    // Shows the dialog, centred on the owner the first time.
    void ShowDialog();
    // The "Find" button. A second search while one runs is refused (the dialog says so);
    // false then or when the text gives no pattern.
    bool StartSearch();
    void CancelSearch();
    bool Searching() const { return searching_; }

signals:
    // Status bar texts by their message number (searching, ready).
    void StatusMessageRequested(int id);
    // The results text for the output pane, in place of its text: "Results:\n" at the start,
    // the whole list at the end (after the rules' compile warnings, for a YARA search); or the
    // compile errors of YARA rules that did not compile.
    // Names in it are shown escaped (PathForDisplay); linePaths holds, for each line of the
    // text, the file that line names (empty for the others), which is what opens.
    void ResultsReady(const QString& text, const QStringList& linePaths);
    // Matching files found since the last time, one per line, to append while the search runs.
    void ResultsGrew(const QString& lines, const QStringList& linePaths);
    // The files to open, in the order found (when no match can be told for them).
    void OpenRequested(const QStringList& paths);
    // A file to open with its first match selected; one per file, in the order found.
    void OpenAtOffsetRequested(const QString& path, qint64 offset, qint64 length);
    // After the three above (or after a cancel).
    void SearchEnded();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    class Listener;
    void BrowseFolder();
    // The name a file dialog's answer stands for; empty (said on the status line) when several do.
    QString PickedName(const QString& shown);
    void BrowseRules();
    bool StartYaraSearch(const QString& folder);
    void BeginSearch();
    void ShowKind();
    // Compiles the rule files of the search text; null (with the Output pane told why) when
    // they do not compile.
    std::shared_ptr<YaraRules> CompileRules();
    void UpdateFindButton();
    void OnProgress(const FolderSearchProgress& progress);
    void OnFinished(const FolderSearchResult& result);

    QLineEdit* folder_ = nullptr;
    QLineEdit* search_ = nullptr;
    QCheckBox* openMatching_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* matchWord_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* searchLabel_ = nullptr;
    QToolButton* rulesBrowse_ = nullptr;
    RulePicker rulePicker_;
    QString otherKindText_;  // the search text of the kind not shown
    ShownFolderResults resultsPrefix_;  // compile warnings of the rules, before the results
    QPushButton* find_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPushButton* cancelSearch_ = nullptr;
    bool shownOnce_ = false;
    // From the start until the results are handed on (the worker's thread ends a moment later).
    bool searching_ = false;
    QString note_;
    size_t patternLength_ = 0;

    std::unique_ptr<Listener> listener_;
    std::unique_ptr<FolderSearchJob> job_;
};

}  // namespace orbvane
