#pragma once
// The structure pane: every structure of the loaded headers laid over the bytes at the
// caret of the active hex view, as a read-only tree with a help area for the selected row.
// Headers load on their own threads; their rows join the tree on the user-interface thread.
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolBar;
class QTreeView;

namespace orbvane {

class CZqDocument;
class CZqView;
class HeaderLoader;
class HeaderSettingsDialog;
class StructureCollector;
class StructureModel;
namespace CodeAnalyzer {
class TypeRegistry;
}

class CZqStructurePane : public CZqPaneWithBorder, public IViewPane {
    Q_OBJECT
public:
    explicit CZqStructurePane(QWidget* parent = nullptr);
    // Stops the header threads (they deliver nothing more) and waits for them.
    ~CZqStructurePane() override;

    // Put before the pane's own Header Settings button.
    void AddToolbarActions(const QList<QAction*>& actions);
    // "Header Settings...": the dialog, opened (window-modal); OK with a change reads the
    // headers opened so far again with the new settings.
    HeaderSettingsDialog* ShowHeaderSettings();
    QAction* HeaderSettingsAction() const { return settingsAction_; }

    // Start-up: "Types.h" of folder first, then its other headers. Nothing when the folder
    // does not exist.
    void LoadStructHeaders(const QString& folder);
    // Each header on its own thread; its structures join the tree when it is done. The
    // paths are remembered in the settings and loaded again at the next start.
    void ParseHeaderFiles(const QStringList& paths);
    // The headers remembered from earlier runs (start-up), without remembering them again.
    void LoadRememberedHeaders();
    // Waits for every header started so far and takes in what they delivered (tests).
    void WaitForHeaders();

    void SetTarget(CZqDocument* document, CZqView* view) override;
    // Reads the window at the caret of a hex view and updates every row.
    void RefreshFor(CZqView* view) override;

    QTreeView* Tree() const { return tree_; }
    // Lays the structures out for another target (0 32-bit Windows, 1 64-bit Windows, 2 this
    // machine, with the compiler only): the setting changes and every header loaded so far is
    // read again. With 2 the shipped headers are left out (they describe Windows formats).
    void SetLayoutTarget(int target);
    QComboBox* TargetBox() const { return targetBox_; }
    QLineEdit* FilterBox() const { return filter_; }
    // "Offset ...": where the values were read, or why there are none.
    QString OffsetText() const;
    StructureModel* Model() const { return model_; }
    QToolBar* ToolBar() const { return toolbar_; }
    QString HelpText() const;
    // Header errors are shown in a message box, once per failing header; tests turn it off.
    void SetShowErrorBoxes(bool show) { showErrorBoxes_ = show; }
    // "Reading NAME ..." while headers are read on their threads; empty when none is.
    QString ReadingText() const;
    // Every error reported so far, "path: message".
    const QStringList& Errors() const { return errors_; }

signals:
    void StructuresAdded();
    // Lines for the output pane: the compiler's diagnostics as "[path:line] message", or why
    // the compiler front end is missing. Paths are shown escaped (PathForDisplay); a
    // diagnostic's line comes with the file it names, which is what a double click opens.
    void CompilerDiagnostics(const QString& lines, const QString& linkedPath = QString());

private:
    class Receiver;
    void Deliver(const std::string& path, std::shared_ptr<StructureCollector> collector,
                 std::vector<std::string> otherNames);
    void NoteError(const std::string& path, const std::string& message);
    void NoteCompilerDiagnostic(const std::string& path, int line, const std::string& message);
    // A header the user chose: by the compiler when the setting says so and this build has it.
    void ReadUserHeader(const QString& path);
    bool UsesCompiler() const;
    // The host choice of the target box is offered only while the compiler reads headers.
    void UpdateHostChoice();
    void MakeLoader();
    void BeginReading(const std::string& path);
    void EndReading(const std::string& path);
    void ShowReading();
    void SayHostLeavesOutShippedHeaders();
    void ShowHelp(const QModelIndex& index);
    void SelectFieldBytes(const QModelIndex& index);

    QToolBar* toolbar_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QPointer<HeaderSettingsDialog> settingsDialog_;
    QTreeView* tree_ = nullptr;
    QLabel* help_ = nullptr;
    StructureModel* model_ = nullptr;
    QPointer<CZqDocument> document_;
    QPointer<CZqView> view_;
    QMetaObject::Connection click_;
    QMetaObject::Connection bytes_;
    QLabel* offset_ = nullptr;
    QComboBox* targetBox_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QWidget* readingRow_ = nullptr;
    QProgressBar* readingBar_ = nullptr;
    QLabel* readingText_ = nullptr;
    std::vector<std::string> reading_;  // headers started and not yet ended, as given to the loader
    QString folder_;  // the structs folder read at start-up, if any
    QStringList userHeaders_;
    bool refreshPending_ = false;
    void ScheduleRefresh();
    // The offset the values were read from: field selections are relative to it.
    int64_t anchor_ = 0;
    bool showErrorBoxes_ = true;
    QStringList errors_;
    QMap<QString, QStringList> pendingErrors_;
    QSet<QString> reportedUnknown_;
    // Destroyed in reverse: the loader (and its threads) goes before what they use.
    std::unique_ptr<CodeAnalyzer::TypeRegistry> registry_;
    std::unique_ptr<Receiver> receiver_;
    std::unique_ptr<Receiver> compilerReceiver_;
    bool missingSaid_ = false;
    std::unique_ptr<HeaderLoader> loader_;
};

}  // namespace orbvane
