#pragma once
// The hex editor control: rows of an offset, sixteen hex cells and sixteen character cells
// over a document's byte store. It keeps no bytes of its own; every edit goes through the
// store, so the document has one undo history.
#include "commands/CommandId.h"
#include "document/BookmarkList.h"
#include "document/ByteStore.h"
#include "document/CZqDocument.h"
#include "hexview/HexLayout.h"
#include "hexview/HexPainter.h"
#include "hexview/HexPalette.h"
#include "hexview/HexSelection.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>

#include <functional>
#include <memory>

class QMenu;

namespace orbvane {

class CZqByteControl : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Shows and edits the document's bytes; the document outlives the control.
    CZqByteControl(CZqDocument& document, const HexAppearance& appearance, QWidget* parent = nullptr);
    ~CZqByteControl() override;

    CZqDocument& Document() const { return document_; }
    IByteStore& Store() const { return store_; }
    const HexLayout& Layout() const { return layout_; }
    const HexPalette& Palette() const { return appearance_.Palette; }

    // +1 / -1 point, 0 back to the default size; always within 8..40.
    void SetFontSize(int delta);
    int FontSize() const { return fontSize_; }
    // Rows shown and both scroll ranges, after any change of length, size or font.
    void RecomputeRows();
    int VisibleRows() const { return visibleRows_; }
    int64_t TopRow() const { return topRow_; }
    void SetTopRow(int64_t row);

    void MoveCaret(int64_t offset, bool show);
    void GoToOffset(int64_t offset);
    void SetSelection(int64_t start, int64_t end, bool notify);
    void SelectAll();
    const HexSelection& GetSelection() const { return selection_; }
    CaretHit Caret() const { return caret_; }
    int64_t CaretOffset() const { return caret_.Offset(); }
    // The shown rows of bytes [start, end) in viewport coordinates; empty when none is shown.
    QRect RowsRect(int64_t start, int64_t end) const;
    // Overwrite mode gives a caret as wide as a digit, insert mode a 1-pixel one.
    void SetCaretWidth(bool overwrite);
    bool Overwrite() const { return overwrite_; }
    // Caret back to offset 0 in the hex column, nothing selected (a file was loaded).
    void ResetCaret();

    bool IsCommandEnabled(CommandId command) const;
    void ExecuteCommand(CommandId command);
    void Undo();
    void Redo();
    void Copy();
    void Cut();
    void Paste();
    void Erase();

    // The context menu for a right click at a viewport point (also records that click).
    std::unique_ptr<QMenu> BuildContextMenu(const QPoint& viewportPos);
    // Fills the menu's "Plugins" submenu (left disabled without one).
    void SetPluginMenuFiller(std::function<void(QMenu&)> filler) { pluginMenuFiller_ = std::move(filler); }

signals:
    void SelectionChanged(int byClick);   // the selection or the caret changed
    void CaretPlacedByClick();
    void CommandForwarded(CommandId command);   // save, find, go to, bookmarks, decode
    void ViewAsTextRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;

private:
    void CreateFonts();
    void ApplyScrollRanges();
    int64_t LastTopRow() const;
    void RebuildOutlines();
    void ScrollCaretIntoView();
    void ScrollRowIntoView(int64_t row);
    void PlaceCaret(const CaretHit& hit);
    int64_t Length() const { return store_.GetLength(); }
    QPoint ContentPoint(const QPoint& viewportPos) const;
    QRect CaretRect() const;
    void UpdateCaret();

    // Keyboard and typing.
    void NavigateKey(int key, bool shift, bool ctrl);
    void EraseKey(bool backspace);
    void SwitchColumn();
    void TypeCharacter(char c);
    void FinishEdit(int64_t caretOffset);

    // Mouse.
    void UpdateDragSelection(const QPoint& viewportPos);
    void OnDragTimer();
    void SetHover(int64_t offset);
    void SelectRunAt(int64_t offset);

    void PutBytesOnClipboard(int64_t start, int64_t end, int area);
    void DeleteBookmarkUnderClick();

    CZqDocument& document_;
    IByteStore& store_;
    BookmarkList& bookmarks_;
    HexLayout layout_;
    HexAppearance appearance_;
    HexGlyphs glyphs_;
    QFont font_;
    int fontSize_ = 12;
    int visibleRows_ = 1;
    int64_t topRow_ = 0;
    // Rows per step of the vertical scroll bar: 1, or more once the rows outnumber its range.
    int64_t rowsPerStep_ = 1;

    HexSelection selection_;
    CaretHit caret_;
    bool overwrite_ = true;
    // The high nibble just typed into the hex column: the low nibble that follows replaces
    // that step with one that writes the whole byte, so one undo takes back one typed byte.
    struct TypedHighNibble {
        int64_t offset = -1;
        int64_t deletedStart = 0;  // the selection the typing replaced
        int64_t deletedLength = 0;
        bool inserted = false;
        uint64_t changeCount = 0;  // no other change may come between the two nibbles
    } typedHigh_;
    uint64_t changeCount_ = 0;
    // Where the bytes changed during an undo or redo: the caret goes there.
    bool trackingChanges_ = false;
    int64_t firstChange_ = -1;
    void UndoOrRedo(bool undo);
    bool caretShown_ = false;
    bool caretBlinkOn_ = true;
    QTimer caretBlink_;
    QPainterPath hexOutline_, charOutline_;

    bool dragging_ = false;
    int autoScrollStep_ = 0;
    QPoint lastMouse_;
    QTimer dragTimer_;
    int64_t hoverOffset_ = -1;
    QTimer tooltipTimer_;
    int64_t reportedStart_ = 0, reportedEnd_ = 0;

    CaretHit contextHit_;
    const CZqBookmark* contextBookmark_ = nullptr;
    int copyArea_ = AreaNone;  // data column of the last right click, until a Copy uses it
    std::function<void(QMenu&)> pluginMenuFiller_;
};

}  // namespace orbvane
