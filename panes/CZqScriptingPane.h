#pragma once
// The script editor: a text control coloured for JavaScript or Python, with a toolbar that
// runs its text in either language, opens and saves script files and lists the user's own
// scripts. Running is the frame's business: the pane only asks for it.
#include "document/ByteStore.h"
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace orbvane {

class CZqScintillaView;
class CZqTextControl;

enum class ScriptLanguage { JavaScript, Python };

// The language a script path asks for: the text from the first "." of the whole path, folder
// names included, is ".js" or ".py" (case-sensitive); anything else keeps the current one.
ScriptLanguage ScriptLanguageFromPath(const QString& path, ScriptLanguage current);

class CZqScriptingPane : public CZqPaneWithBorder, public IViewPane {
    Q_OBJECT
public:
    static constexpr int kMaxMyScripts = 33;

    explicit CZqScriptingPane(QWidget* parent = nullptr);
    ~CZqScriptingPane() override;

    void SetTarget(CZqDocument*, CZqView*) override {}
    void RefreshFor(CZqView*) override {}

    // Asked whenever the run commands' enabling is worked out.
    void SetPythonAvailable(std::function<bool()> available) { pythonAvailable_ = std::move(available); }
    // The folder "My Scripts" lists; refills the list.
    void SetScriptsFolder(const QString& folder);
    void RefreshMyScripts();
    QStringList MyScripts() const { return myScripts_; }

    ScriptLanguage Language() const { return language_; }
    void SetLanguage(ScriptLanguage language);
    // Loads a script file into the editor; false (the editor keeps its text) when unreadable.
    bool LoadScript(const QString& path);
    bool SaveScript(const QString& path);
    QByteArray Text() const;
    void SetText(const QByteArray& text);
    CZqTextControl* Editor() const { return editor_; }
    QAction* RunJavaScriptAction() const { return runJs_; }
    QAction* RunPythonAction() const { return runPy_; }
    QAction* SaveAction() const { return save_; }
    QToolButton* MyScriptsButton() const { return myScriptsButton_; }
    void UpdateCommandStates();
    // A job starts or ends: the pane shows its language; a job that runs in the background
    // (a session script) turns that language's button into its stop button until it ends.
    void ShowJob(bool running, ScriptLanguage language, bool stoppable);
    bool ShowsStop() const { return stoppable_; }

signals:
    // The stop button of a background job was pressed.
    void StopRequested();
    // The editor's text, to be run as the language's script.
    void RunRequested(orbvane::ScriptLanguage language, const QByteArray& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OpenScripts();
    void SaveScriptAs();
    void LayoutChildren();

    std::unique_ptr<IByteStore> store_;
    CZqScintillaView* view_ = nullptr;
    CZqTextControl* editor_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* runJs_ = nullptr;
    QAction* runPy_ = nullptr;
    QAction* open_ = nullptr;
    QAction* save_ = nullptr;
    QToolButton* myScriptsButton_ = nullptr;
    QMenu* myScriptsMenu_ = nullptr;
    QString scriptsFolder_;
    QStringList myScripts_;
    ScriptLanguage language_ = ScriptLanguage::JavaScript;
    std::function<bool()> pythonAvailable_;
    bool stoppable_ = false;
};

}  // namespace orbvane
