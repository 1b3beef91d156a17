#pragma once
// The text control: the editing component showing a document's bytes as text. It displays
// the component document of the document's byte store, so its own typing, undo and redo
// land in the document's one history.
#include "document/ByteStore.h"
#include "textview/TextAppearance.h"

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace orbvane {

// The colour and keyword sets a control can carry; the numbers are kept in saved state.
enum TextStyleSet : int {
    StyleSetNone = 0,
    StyleSetJavaScript = 2,
    StyleSetHtml = 3,
    StyleSetPython = 4,
    StyleSetXml = 6,
    StyleSetBasic = 7,
    StyleSetPlain = 255,
};

class CZqTextControl : public QsciScintilla {
    Q_OBJECT
public:
    explicit CZqTextControl(const TextAppearance& appearance, QWidget* parent = nullptr);
    ~CZqTextControl() override;

    // Shows the store's bytes (a store of the editing component; other stores cannot be
    // shown as text, leave the control empty and give false).
    bool ShowStore(IByteStore& store);

    // [start, end) selected, the caret at end, scrolled into view.
    void SelectBytes(Offset start, Offset end);
    Offset SelectionStartOffset() const;
    Offset SelectionEndOffset() const;
    Offset CaretOffset() const;
    Offset ByteLength() const;
    // The bytes of [start, end), clamped to the text.
    QByteArray Bytes(Offset start, Offset end) const;
    void SetOvertype(bool on);
    // Colours, font, line numbers and indentation guides; a style set already applied is
    // applied again with them.
    void ApplyAppearance(const TextAppearance& appearance);

    // Lexer and style set from the content (markup, script or plain text), then the fold
    // and line-number margins that go with them.
    void ChooseLexer();
    // For the script editor: ".js" and ".py" files by their extension.
    void ChooseLexerForFileName(const QString& fileName);
    void ApplyStyleSet(TextStyleSet set);
    TextStyleSet StyleSet() const { return styleSet_; }
    bool FoldMarginShown() const { return foldMarginShown_; }

    // Shows line (counted from 0) with folds opened, the caret on it and the go-to marker
    // beside it until the next mouse press. A hidden control does it when next shown.
    void GoToLine(int line);
    int MarkedLine() const { return markedLine_; }

    void ToggleWordWrap();
    bool WordWrap() const;

    struct MarkedRange {
        Offset start;
        Offset length;
        uint32_t backColor;  // red in the low byte
    };
    // Bookmarked bytes: each range drawn in its colour behind the text, replacing any earlier
    // marks. An indicator rather than a style, so that the lexers' colouring stays.
    void MarkRanges(const std::vector<MarkedRange>& ranges);

    // A document's control gets the document's entries (view as hex, bookmarks, decode,
    // plugins) from its view, added at the end of the context menu at each right click.
    using DocumentMenuFiller = std::function<void(QMenu& menu, Offset clickedOffset)>;
    void SetDocumentMenuFiller(DocumentMenuFiller filler) { documentMenuFiller_ = std::move(filler); }
    // The context menu for a right click at a viewport point.
    std::unique_ptr<QMenu> BuildContextMenu(const QPoint& viewportPos);
    // The "#include" target offered by the last menu built, or empty.
    const QByteArray& IncludeTarget() const { return includeTarget_; }

    // Brace and word highlights for the caret's place; run after every display update.
    void UpdateHighlights();
    // Whether a double-clicked line naming a place asks to open it (on by default; a pane
    // that reads its lines itself turns it off, so one double click opens one place).
    void SetOpensLinksOnDoubleClick(bool on) { opensLinks_ = on; }

signals:
    // A double-clicked line naming a place ("[path:12]" or "name(12): ...", see LineLink):
    // open it and go to that line (counted from 1).
    void OpenAtLineRequested(const QString& path, int line);
    // The context menu's "Open Document" entry of an #include line.
    void OpenDocumentRequested(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool opensLinks_ = true;
    void ApplyCreationSettings();
    // Gives up the component's keys that the program's commands use, and those of its
    // commands that change text the user did not ask to change.
    void ReleaseComponentKeys();
    void ShowMargins();
    void ResizeMargins();
    void ApplyLexerColours(TextStyleSet set);
    bool GoToMatchingBrace();
    void HighlightBraces();
    void HighlightWord();
    bool IsWordStyle(int style) const;
    QByteArray IncludeTargetOfLine(int line) const;
    void OnDoubleClick(int line);

    TextAppearance appearance_;
    TextStyleSet styleSet_ = StyleSetNone;
    bool foldMarginShown_ = false;
    bool lineNumbersSetUp_ = false;  // by the choice of a lexer: documents and the script editor
    int lineNumberWidth_ = 0;
    int pendingGoToLine_ = -1;
    int markedLine_ = -1;
    QByteArray includeTarget_;
    DocumentMenuFiller documentMenuFiller_;
};

}  // namespace orbvane
