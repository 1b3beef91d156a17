#pragma once
// The "Output" pane: a read-only text view collecting script output, download headers and
// find-in-folders results. "[path:line]" and "name(12): ..." lines open the file at that line
// on double click.
#include "panes/CZqPaneWithBorder.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

class QAction;

namespace orbvane {

class CZqScintillaView;
class CZqTextControl;

class CZqOutputPane : public CZqPaneWithBorder {
    Q_OBJECT
public:
    explicit CZqOutputPane(QWidget* parent = nullptr);

    CZqScintillaView* View() const { return view_; }
    CZqTextControl* TextControl() const;
    QAction* SaveAction() const { return save_; }
    QAction* DiagnosticAction() const { return diagnostic_; }

    void ClearOutput();
    // length -1: up to the first NUL. freshLine: start below the previous output.
    void AppendOutput(const char* text, int length, bool freshLine);
    // Reduces each run of three CR LF pairs to two, continuing after each replacement.
    void TidyOutput();
    // With tidy: tidy and put the caret on the last line; then show the pane.
    void ShowOutput(bool tidy);
    QByteArray GetOutputText() const;
    void SetOutputText(const QString& text);
    // Text whose lines show file names escaped (PathForDisplay), with, for each of its lines,
    // the name it stands for (empty for none). A double click on such a line opens that name,
    // never what the shown text spells: two names may look alike, and the shown one may name
    // another file or none. SetLinkedText replaces the output; AppendLinkedText adds to it.
    void SetLinkedText(const QString& text, const QStringList& linePaths);
    void AppendLinkedText(const QString& text, const QStringList& linePaths);
    // The name a line stands for; empty when it was not given one.
    QString LinePath(int line) const;
    void MoveCaretToLastLine();

    // Command 282.
    void SaveResult();

signals:
    // The pane wants to be shown (its dock raised).
    void ShowRequested();
    // A double-clicked line naming a place ("[path:line]", "name(12): ..."): open the path
    // and go to the line (counted from 1).
    void OpenAtLineRequested(const QString& path, int line);
    // A double-clicked find-in-folders match (or the path above matches: its first match):
    // open the path with those bytes selected.
    void OpenAtOffsetRequested(const QString& path, qint64 offset, qint64 length);

private:
    void OnDoubleClick(int line);
    QByteArray LineText(int line) const;
    // A line's own name when it has one, else its bytes as the name.
    QString LineName(int line, const QByteArray& shown) const;
    void UpdateCommands();

    CZqScintillaView* view_ = nullptr;
    QAction* save_ = nullptr;
    QAction* diagnostic_ = nullptr;
    // The names of linked lines; a hidden indicator over each such line holds its index + 1,
    // and moves with the text as it is tidied.
    std::vector<QString> linkedNames_;
};

}  // namespace orbvane
