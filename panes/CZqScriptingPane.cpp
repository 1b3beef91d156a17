/*
 * Builds the script editor on a Scintilla view whose text lives in a byte store the pane owns, and
 * drives its toolbar. The run buttons emit RunRequested with the editor's bytes, or StopRequested
 * once ShowJob has made a background job stoppable. UpdateCommandStates works out the enabling
 * again after changes to the text, the job or the list. Loading reads the file by name, lets the
 * lexer guess the language, and then lets the path's extension overrule the guess. My Scripts
 * lists the sorted files of the scripts folder, and each entry carries the raw name it opens.
 */
#include "panes/CZqScriptingPane.h"

#include "document/FileByName.h"
#include "document/PathBytes.h"
#include "settings/Settings.h"
#include "textview/CZqScintillaView.h"
#include "textview/CZqTextControl.h"
#include "textview/ScintillaByteStore.h"
#include "textview/TextAppearance.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace orbvane {

ScriptLanguage ScriptLanguageFromPath(const QString& path, ScriptLanguage current)
{
    // The first dot of the whole path is used. So "a.min.js" gives ".min.js" and keeps the current
    // language, and "my.dir/run.py" does too.
    const int dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return current;
    const QString tail = path.mid(dot);
    if (tail == QLatin1String(".js"))
        return ScriptLanguage::JavaScript;
    if (tail == QLatin1String(".py"))
        return ScriptLanguage::Python;
    return current;
}

CZqScriptingPane::CZqScriptingPane(QWidget* parent) : CZqPaneWithBorder(parent), store_(CreateScintillaByteStore())
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // The text view of the other panes: its search bar opens with "Find" while the editor has
    // the focus, and its toolbar holds the pane's commands.
    view_ = new CZqScintillaView(this);
    toolbar_ = view_->ToolBar();
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    runJs_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_MediaPlay), tr("JavaScript"));
    runJs_->setToolTip(tr("Execute Java Script"));
    runPy_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_MediaPlay), tr("Python"));
    runPy_->setToolTip(tr("Execute Python Script"));
    open_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("Open"));
    open_->setToolTip(tr("Open an existing script"));
    save_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("Save"));
    save_->setToolTip(tr("Save the script"));
    myScriptsMenu_ = new QMenu(this);
    myScriptsButton_ = new QToolButton(toolbar_);
    myScriptsButton_->setText(tr("My Scripts"));
    myScriptsButton_->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    myScriptsButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    myScriptsButton_->setPopupMode(QToolButton::InstantPopup);
    myScriptsButton_->setMenu(myScriptsMenu_);
    toolbar_->addWidget(myScriptsButton_);

    editor_ = view_->TextControl();
    // The control displays the pane's own store, so SetText edits the store and the control shows
    // the result.
    editor_->ShowStore(*store_);
    // Script text is the user's text: UTF-8 as typed, as kept in files and as the bridges
    // compile it (the document views keep bytes 8-bit; this editor is not one of them).
    editor_->setUtf8(true);
    // This runs only after editor_ is set, because SetLanguage applies the style set through it.
    SetLanguage(ScriptLanguage::JavaScript);

    connect(runJs_, &QAction::triggered, this, [this] {
        // While a stoppable job runs, this button stops it instead of starting another.
        if (stoppable_) {
            emit StopRequested();
            return;
        }
        // The language is switched before running, so the colouring matches what is run.
        SetLanguage(ScriptLanguage::JavaScript);
        emit RunRequested(ScriptLanguage::JavaScript, Text());
    });
    connect(runPy_, &QAction::triggered, this, [this] {
        if (stoppable_) {
            emit StopRequested();
            return;
        }
        SetLanguage(ScriptLanguage::Python);
        emit RunRequested(ScriptLanguage::Python, Text());
    });
    connect(open_, &QAction::triggered, this, &CZqScriptingPane::OpenScripts);
    connect(save_, &QAction::triggered, this, &CZqScriptingPane::SaveScriptAs);
    connect(editor_, &QsciScintilla::textChanged, this, &CZqScriptingPane::UpdateCommandStates);
    connect(myScriptsMenu_, &QMenu::triggered, this, [this](QAction* action) {
        // The action's data is the raw file name, joined here to the current folder;
        // SetScriptsFolder refills the menu, so both stay in step.
        LoadScript(scriptsFolder_ + QLatin1Char('/') + action->data().toString());
    });
    UpdateCommandStates();
}

CZqScriptingPane::~CZqScriptingPane()
{
    // The control shows the store's document: it goes first.
    delete view_;
    // editor_ belonged to view_, so both pointers are cleared; store_ is freed after this body by
    // member destruction.
    view_ = nullptr;
    editor_ = nullptr;
}

void CZqScriptingPane::SetLanguage(ScriptLanguage language)
{
    language_ = language;
    editor_->ApplyStyleSet(language == ScriptLanguage::Python ? StyleSetPython : StyleSetJavaScript);
}

QByteArray CZqScriptingPane::Text() const { return editor_->Bytes(0, editor_->ByteLength()); }

void CZqScriptingPane::SetText(const QByteArray& text)
{
    store_->ReplaceRange(0, store_->GetLength(), reinterpret_cast<const uint8_t*>(text.constData()), text.size());
    // The whole store is replaced in one call, and the command states are refreshed right after.
    UpdateCommandStates();
}

bool CZqScriptingPane::LoadScript(const QString& path)
{
    // By the name's bytes: a script whose name is not UTF-8 is still the file it names.
    constexpr qint64 kLargestScript = qint64(64) << 20;
    QByteArray text;
    QString error;
    if (!ReadFileByName(path, kLargestScript, &text, &error)) {
        QMessageBox::warning(this, tr("Scripting"), tr("Cannot open '%1': %2").arg(PathForDisplay(path), error));
        return false;
    }
    SetText(text);
    // The content's own colouring first, then what the path says.
    editor_->ChooseLexer();
    const ScriptLanguage found =
        editor_->StyleSet() == StyleSetJavaScript ? ScriptLanguage::JavaScript : ScriptLanguage::Python;
    SetLanguage(ScriptLanguageFromPath(path, found));
    return true;
}

bool CZqScriptingPane::SaveScript(const QString& path)
{
    QString error;
    if (!WriteFileByName(path, Text(), &error)) {
        QMessageBox::warning(this, tr("Scripting"), tr("Cannot write '%1': %2").arg(PathForDisplay(path), error));
        return false;
    }
    return true;
}

void CZqScriptingPane::OpenScripts()
{
    Settings& settings = GetSettings();
    const QString start = settings.OpenScriptPath.isEmpty() ? scriptsFolder_ : settings.OpenScriptPath;
    QString selected = tr("All supported Files (*.js *.py)");
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, tr("Open a script"), start,
        tr("Java Script (*.js);;Python Script (*.py);;All supported Files (*.js *.py);;All Files (*)"), &selected);
    // The chosen files load in turn. A failed load keeps the editor's text, so the last readable
    // file is the one that stays in the editor. The folder is remembered even when a load fails.
    for (const QString& shown : paths) {
        const QString path = NameShownAs(shown);
        if (path.isEmpty()) {
            QMessageBox::warning(this, tr("Scripting"), AmbiguousName(shown));
            continue;
        }
        LoadScript(path);
        settings.OpenScriptPath = PathFolder(path);
    }
}

void CZqScriptingPane::SaveScriptAs()
{
    Settings& settings = GetSettings();
    const QString start = settings.SaveScriptPath.isEmpty() ? scriptsFolder_ : settings.SaveScriptPath;
    QString path = QFileDialog::getSaveFileName(this, tr("Save the script"), QDir(start).filePath(tr("Untitled")),
                                                tr("Java Script (*.js);;Python Script (*.py)"));
    if (path.isEmpty())
        return;
    const QString shown = path;
    path = NameShownAs(shown);
    if (path.isEmpty()) {
        QMessageBox::warning(this, tr("Scripting"), AmbiguousName(shown));
        return;
    }
    // A final name part without a dot gets ".js", whichever filter was chosen.
    if (!PathFileName(path).contains(QLatin1Char('.')))
        path += QStringLiteral(".js");
    if (SaveScript(path))
        settings.SaveScriptPath = PathFolder(path);
}

void CZqScriptingPane::SetScriptsFolder(const QString& folder)
{
    scriptsFolder_ = folder;
    RefreshMyScripts();
}

void CZqScriptingPane::RefreshMyScripts()
{
    // The menu and list are rebuilt from scratch each time; an empty folder leaves them empty.
    myScriptsMenu_->clear();
    myScripts_.clear();
    if (!scriptsFolder_.isEmpty()) {
        // By the names' bytes, so each entry opens the script it shows.
        QStringList files;
        for (const QString& name : FolderEntryNames(scriptsFolder_))
            if (PathIsFile(scriptsFolder_ + QLatin1Char('/') + name))
                files << name;
        // Only regular files count. They are sorted with QStringList's case-sensitive sort, and
        // only the first kMaxMyScripts are kept.
        files.sort();
        for (const QString& name : files) {
            if (myScripts_.size() >= kMaxMyScripts)
                break;
            myScripts_.push_back(name);
            // The entry text is escaped for display, while its data keeps the real name for
            // opening.
            myScriptsMenu_->addAction(PathForDisplay(name))->setData(name);
        }
    }
    UpdateCommandStates();
}

void CZqScriptingPane::ShowJob(bool running, ScriptLanguage language, bool stoppable)
{
    // When a job ends, the language is left as it was.
    if (running)
        SetLanguage(language);
    stoppable_ = running && stoppable;
    // The button that started the job stops it; the other one waits.
    QAction* own = language == ScriptLanguage::Python ? runPy_ : runJs_;
    own->setIcon(style()->standardIcon(stoppable_ ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    own->setText(stoppable_ ? tr("Stop script")
                            : (language == ScriptLanguage::Python ? tr("Python") : tr("JavaScript")));
    UpdateCommandStates();
}

void CZqScriptingPane::UpdateCommandStates()
{
    const bool hasText = editor_->ByteLength() > 0;
    // While stoppable, only the running language's button stays enabled, as the stop button,
    // whether or not there is text.
    if (stoppable_) {
        runJs_->setEnabled(language_ == ScriptLanguage::JavaScript);
        runPy_->setEnabled(language_ == ScriptLanguage::Python);
        save_->setEnabled(hasText);
        myScriptsButton_->setEnabled(!myScripts_.isEmpty());
        return;
    }
    runJs_->setEnabled(hasText);
    // Python also needs a pythonAvailable_ callback that is set and returns true.
    runPy_->setEnabled(hasText && pythonAvailable_ && pythonAvailable_());
    save_->setEnabled(hasText);
    myScriptsButton_->setEnabled(!myScripts_.isEmpty());
}

void CZqScriptingPane::LayoutChildren()
{
    // The 1-pixel inset leaves the border fill showing around the view.
    const QRect area = rect().adjusted(1, 1, -1, -1);
    view_->setGeometry(area);
}

void CZqScriptingPane::resizeEvent(QResizeEvent* event)
{
    CZqPaneWithBorder::resizeEvent(event);
    LayoutChildren();
}

// The pane takes focus only to pass it on to the editor.
void CZqScriptingPane::focusInEvent(QFocusEvent*) { editor_->setFocus(); }

void CZqScriptingPane::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag with URLs is accepted. The drop loads only the first URL, and only when it is a
    // local file.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CZqScriptingPane::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        LoadScript(PathFromUrl(urls.first()));
        event->acceptProposedAction();
    }
}

}  // namespace orbvane
