#pragma once
// The view of one document: the text control and the hex control stacked in one place over
// the document's bytes, exactly one of them visible. It keeps the selection across mode
// switches and reports to the main frame. It attaches to its document and never owns it.
#include "commands/CommandId.h"
#include "document/ByteStore.h"
#include "document/CZqDocument.h"
#include "document/find/DocumentFind.h"
#include "document/find/FindParameters.h"
#include "document/find/GoToReading.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QStackedLayout;

namespace orbvane {

class CZqByteControl;
class CZqEntropyStrip;
class CZqTextControl;
class BookmarkList;
struct CZqBookmark;
class IViewHost;

class CZqView : public QWidget {
    Q_OBJECT
public:
    // Starts in the document's initial mode; the document must outlive the view.
    explicit CZqView(CZqDocument& document, QWidget* parent = nullptr);
    ~CZqView() override;

    CZqTextControl* TextControl() const { return text_; }
    CZqByteControl* HexControl() const { return hex_; }
    // The picture of the whole document beside the hex control's scroll bar.
    CZqEntropyStrip* EntropyStrip() const { return strip_; }
    // Shows or hides it (the "View/EntropyStrip" setting, for every view).
    void SetEntropyStripShown(bool shown);
    BookmarkList& Bookmarks() const { return document_.Bookmarks(); }
    CZqDocument* Document() const { return &document_; }
    // The control the user works in: the hex control or the text control.
    QWidget* VisibleControl() const;
    void SetViewHost(IViewHost* host) { host_ = host; }
    // A host that carries Ctrl+H / Ctrl+T itself turns the view's own keys off, so that
    // the two never compete for the same keys.
    void SetOwnModeShortcuts(bool enabled);

    ViewMode GetViewMode() const { return mode_; }
    // False for documents the text view cannot show (files on the mapped store).
    bool HasTextView() const { return textShown_; }
    void SetViewMode(ViewMode mode) { SetViewMode(mode, false); }
    // keepControls: re-show the mode's control without carrying the selection over.
    void SetViewMode(ViewMode mode, bool keepControls);
    // After a load: both carets to offset 0, nothing selected, rows recomputed.
    void ResetAfterLoad();

    // The visible control's selection, [start, end).
    std::pair<int64_t, int64_t> GetSelectionRange() const;
    // Where the selection (or the caret) is shown, in screen coordinates; empty when it is
    // scrolled out of view.
    QRect SelectionRectOnScreen() const;
    void SelectRange(int64_t start, int64_t end);
    bool HasSelection() const;
    // Limits the selection to the length after an edit and takes the focus.
    void RefocusAfterEdit();

    // The application's typing modes, applied to the controls.
    void SetTypingModes(bool hexOverwrite, bool textOvertype);
    // The view became the active one.
    void Activate();

    bool IsCommandEnabled(CommandId command) const;
    void ExecuteCommand(CommandId command);
    // Searches forward from the caret (from 0 when the caret is at the end) and selects the
    // match; returns its offset or -1. Only the hex and text modes search.
    int64_t Find(const FindParameters& params);
    // Replaces the visible control's selection as one undo step, leaving the caret after the
    // inserted bytes; false when nothing is selected.
    bool ReplaceSelection(const QByteArray& replacement);
    // Replaces the selection and every later match as one undo step; the caret ends at 0,
    // where a failed search leaves it.
    ReplaceAllResult ReplaceAll(const FindParameters& params, const QByteArray& replacement);
    // Hex mode: an offset (absolute or relative); text mode: a line or a position.
    void GoTo(GoToFormat format, GoToType type, GoToOrigin origin, const QByteArray& text);

    // Bookmarks the selection, or the byte at the caret; returns the index or -1.
    int SetBookmark();
    // Selects the next (step 1) or previous (step -1) bookmark, wrapping around.
    void StepBookmark(int step);
    // The text control's marks over the bookmarked bytes.
    void RefreshTextMarkers();
    // A decode operation over the selection, replaced in place as one undo step; the result is
    // selected so that running it again works on the result.
    void ApplyDecode(int operation, const std::vector<uint8_t>& key = {});

signals:
    void ViewModeChanged(ViewMode mode);
    void SelectionChanged(int byClick);
    void CaretPlacedByClick();
    void ViewActivated(CZqView* view);
    void ViewClosed(CZqView* view);
    // Save, find and go to commands passed on from the hex control.
    void CommandForwarded(CommandId command);
    // A "name(12):" line double-clicked in the text, or an #include's "Open Document"
    // (line 0): the application opens the file and shows the line (counted from 1).
    void OpenAtLineRequested(const QString& path, int line);
    // The text view was asked for a document it cannot show; why, for the user.
    void TextViewRefused(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ZoomBoth(int wheelDelta);
    // Undo, redo, clipboard and select-all on the visible control.
    bool IsEditCommandEnabled(CommandId command) const;
    void RunEditCommand(CommandId command);
    // The text control's context menu entries that act on the document.
    void AddDocumentEntries(QMenu& menu, Offset clicked);
    void FillPluginMenu(QMenu& popup);

    QStackedLayout* stack_ = nullptr;
    CZqTextControl* text_ = nullptr;
    QWidget* hexPage_ = nullptr;
    CZqByteControl* hex_ = nullptr;
    CZqEntropyStrip* strip_ = nullptr;
    CZqDocument& document_;
    IViewHost* host_ = nullptr;
    QList<QAction*> modeShortcuts_;
    ViewMode mode_ = ViewMode::None;
    bool textShown_ = true;
    bool hexOverwrite_ = true;
    bool textOvertype_ = false;
};

}  // namespace orbvane
