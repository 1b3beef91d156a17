#include "docview/CZqView.h"

#include "document/PathBytes.h"
#include "commands/CommandId.h"
#include "commands/CommandTable.h"
#include "decode/ApplyDecodeToSelection.h"
#include "decode/DecodeMenu.h"
#include "document/BookmarkList.h"
#include "document/StoreChoice.h"
#include "hexview/CZqByteControl.h"
#include "hexview/CZqEntropyStrip.h"
#include "settings/Settings.h"
#include "docview/ViewHost.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QStackedLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace orbvane {

CZqView::CZqView(CZqDocument& document, QWidget* parent) : QWidget(parent), document_(document)
{
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    text_ = new CZqTextControl(TextAppearance::FromSettings(), this);
    textShown_ = text_->ShowStore(document_.Store());
    text_->SetDocumentMenuFiller([this](QMenu& menu, Offset clicked) { AddDocumentEntries(menu, clicked); });
    connect(text_, &CZqTextControl::OpenAtLineRequested, this, &CZqView::OpenAtLineRequested);
    connect(text_, &CZqTextControl::OpenDocumentRequested, this, [this](const QString& name) {
        // An include names a file beside the document, or one the platform finds.
        const QString& path = document_.GetPathName();
        const QString beside = name.startsWith(QLatin1Char('/')) ? name : PathFolder(path) + QLatin1Char('/') + name;
        emit OpenAtLineRequested(!path.isEmpty() && PathExists(beside) ? AbsolutePath(beside) : name, 0);
    });
    // The hex control and, beside its scroll bar, the picture of the whole document.
    hexPage_ = new QWidget(this);
    auto* hexRow = new QHBoxLayout(hexPage_);
    hexRow->setContentsMargins(0, 0, 0, 0);
    hexRow->setSpacing(0);
    hex_ = new CZqByteControl(document_, HexAppearance::FromSettings(), hexPage_);
    hex_->SetPluginMenuFiller([this](QMenu& popup) { FillPluginMenu(popup); });
    strip_ = new CZqEntropyStrip(document_, *hex_, hexPage_);
    strip_->setVisible(GetSettings().EntropyStrip != 0);
    hexRow->addWidget(hex_, 1);
    hexRow->addWidget(strip_);
    stack_->addWidget(text_);
    stack_->addWidget(hexPage_);
    stack_->setCurrentWidget(text_);
    connect(&document_, &CZqDocument::BookmarksChanged, this, &CZqView::RefreshTextMarkers);
    // A save may have given the bytes a new meaning (an HTML page written as .txt stays HTML).
    connect(&document_, &CZqDocument::PathChanged, text_, &CZqTextControl::ChooseLexer);
    connect(&document_, &CZqDocument::Loaded, this, [this] {
        text_->ChooseLexer();
        ResetAfterLoad();
        RefreshTextMarkers();
        SetViewMode(document_.InitialViewMode());
    });

    // The view sees Insert and Ctrl+wheel before either control does.
    for (QObject* watched : {static_cast<QObject*>(text_), static_cast<QObject*>(text_->viewport()),
                             static_cast<QObject*>(hex_), static_cast<QObject*>(hex_->viewport())})
        watched->installEventFilter(this);

    connect(hex_, &CZqByteControl::SelectionChanged, this, &CZqView::SelectionChanged);
    connect(hex_, &CZqByteControl::CaretPlacedByClick, this, &CZqView::CaretPlacedByClick);
    connect(hex_, &CZqByteControl::ViewAsTextRequested, this, [this] { SetViewMode(ViewMode::Text); });
    connect(hex_, &CZqByteControl::CommandForwarded, this, [this](CommandId command) {
        if (command == CommandId::SetBookmark)
            SetBookmark();
        else if (command == CommandId::PreviousBookmark || command == CommandId::NextBookmark)
            StepBookmark(command == CommandId::NextBookmark ? 1 : -1);
        else if (DecodeOperationForCommand(Id(command)) >= 0)
            ExecuteCommand(command);
        else
            emit CommandForwarded(command);
    });

    auto shortcut = [this](const QKeySequence& key, ViewMode mode) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, mode] { SetViewMode(mode); });
        addAction(action);
        modeShortcuts_.append(action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_H), ViewMode::Hex);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), ViewMode::Text);

    text_->ChooseLexer();
    ResetAfterLoad();
    SetViewMode(document_.InitialViewMode());
    // A view made for a document that is already open shows the bookmarks it already has.
    RefreshTextMarkers();
}

void CZqView::SetEntropyStripShown(bool shown)
{
    strip_->setVisible(shown);
}

void CZqView::SetOwnModeShortcuts(bool enabled)
{
    for (QAction* action : modeShortcuts_)
        action->setEnabled(enabled);
}

CZqView::~CZqView()
{
    emit ViewClosed(this);
    delete strip_;
    strip_ = nullptr;
    delete hex_;
    hex_ = nullptr;
    delete text_;
    text_ = nullptr;
}

QWidget* CZqView::VisibleControl() const
{
    return mode_ == ViewMode::Hex ? static_cast<QWidget*>(hex_) : static_cast<QWidget*>(text_);
}

void CZqView::SetViewMode(ViewMode mode, bool keepControls)
{
    if (mode == ViewMode::Text && !textShown_) {
        emit TextViewRefused(TextViewRefusal(document_.Store().GetLength()));
        if (mode_ != ViewMode::None)
            return;
        mode = ViewMode::Hex;
    }
    if (mode == mode_ && !keepControls)
        return;
    const auto [start, end] = GetSelectionRange();
    mode_ = mode;
    if (mode == ViewMode::Hex) {
        if (!keepControls)
            hex_->SetSelection(start, end, false);
        hex_->RecomputeRows();
        stack_->setCurrentWidget(hexPage_);
        setFocusProxy(hex_);
        hex_->setFocus();
        hex_->viewport()->update();
    } else if (mode == ViewMode::Text) {
        // Shown first: the caret is scrolled into view by the control's real size.
        stack_->setCurrentWidget(text_);
        setFocusProxy(text_);
        if (!keepControls)
            text_->SelectBytes(start, end);
        text_->setFocus();
        text_->update();
    }
    if (mode != ViewMode::None)
        emit ViewModeChanged(mode);
}

void CZqView::ResetAfterLoad()
{
    text_->SelectBytes(0, 0);
    hex_->ResetCaret();
}

std::pair<int64_t, int64_t> CZqView::GetSelectionRange() const
{
    if (mode_ == ViewMode::Hex)
        return {hex_->GetSelection().Start, hex_->GetSelection().End};
    if (mode_ == ViewMode::Text)
        return {text_->SelectionStartOffset(), text_->SelectionEndOffset()};
    return {0, 0};
}

void CZqView::SelectRange(int64_t start, int64_t end)
{
    if (mode_ == ViewMode::Text) {
        text_->SelectBytes(start, end);
    } else if (mode_ == ViewMode::Hex) {
        hex_->SetSelection(start, end, true);
    }
}

QRect CZqView::SelectionRectOnScreen() const
{
    const auto [start, end] = GetSelectionRange();
    if (mode_ == ViewMode::Hex) {
        const QRect rows = hex_->RowsRect(start, end);
        return rows.isEmpty() ? QRect() : QRect(hex_->viewport()->mapToGlobal(rows.topLeft()), rows.size());
    }
    if (mode_ != ViewMode::Text)
        return QRect();
    using SB = QsciScintillaBase;
    const auto point = [this](int64_t at) {
        return QPoint(int(text_->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0UL, long(at))),
                      int(text_->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0UL, long(at))));
    };
    const int lineHeight = int(text_->SendScintilla(SB::SCI_TEXTHEIGHT, 0UL));
    QRect rect = QRect(point(start), QSize(1, lineHeight)).united(QRect(point(end), QSize(1, lineHeight)));
    rect.setLeft(0);
    rect.setRight(text_->viewport()->width());
    rect = rect.intersected(text_->viewport()->rect());
    return rect.isEmpty() ? QRect() : QRect(text_->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

bool CZqView::HasSelection() const
{
    if (mode_ != ViewMode::Hex && mode_ != ViewMode::Text)
        return false;
    const auto [start, end] = GetSelectionRange();
    return end > start;
}

void CZqView::RefocusAfterEdit()
{
    const int64_t length = document_.Store().GetLength();
    const auto [start, end] = GetSelectionRange();
    if (end >= length) {
        if (mode_ == ViewMode::Hex)
            hex_->SetSelection(std::min(start, length), length, false);
        else if (mode_ == ViewMode::Text)
            text_->SelectBytes(std::min(start, length), length);
    }
    (mode_ == ViewMode::Hex ? static_cast<QWidget*>(hex_) : static_cast<QWidget*>(text_))->setFocus();
}

void CZqView::SetTypingModes(bool hexOverwrite, bool textOvertype)
{
    hexOverwrite_ = hexOverwrite;
    textOvertype_ = textOvertype;
    text_->SetOvertype(textOvertype);
    hex_->SetCaretWidth(hexOverwrite);
}

void CZqView::Activate()
{
    SetTypingModes(hexOverwrite_, textOvertype_);
    emit ViewActivated(this);
    SetViewMode(mode_, true);
}

bool CZqView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The application has flipped its typing modes on this key already (Shift+Insert
        // and Ctrl+Insert stay paste and copy); the controls must not toggle on their own.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            SetTypingModes(hexOverwrite_, textOvertype_);
            return true;
        }
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if ((wheel->modifiers() & Qt::ControlModifier) && wheel->angleDelta().y() != 0) {
            ZoomBoth(wheel->angleDelta().y());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CZqView::ZoomBoth(int wheelDelta)
{
    setUpdatesEnabled(false);
    const int steps = wheelDelta / 120 != 0 ? wheelDelta / 120 : (wheelDelta > 0 ? 1 : -1);
    text_->zoomIn(steps);
    hex_->SetFontSize(wheelDelta > 0 ? 1 : -1);
    setUpdatesEnabled(true);
    update();
}

bool CZqView::IsEditCommandEnabled(CommandId command) const
{
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    const bool clipboardHasText = clipboard && clipboard->hasText();
    if (mode_ == ViewMode::Hex)  // from the ribbon the focus is elsewhere for a moment: no focus test
        return command == CommandId::Paste ? clipboardHasText : hex_->IsCommandEnabled(command);
    if (mode_ != ViewMode::Text)
        return false;
    switch (command) {
    case CommandId::Undo: return text_->isUndoAvailable() && !text_->isReadOnly();
    case CommandId::Redo: return text_->isRedoAvailable() && !text_->isReadOnly();
    case CommandId::Cut: case CommandId::Erase: return text_->hasSelectedText() && !text_->isReadOnly();
    case CommandId::Copy: return text_->hasSelectedText();
    case CommandId::Paste: return !text_->isReadOnly() && clipboardHasText;
    case CommandId::SelectAll: return text_->ByteLength() > 0;
    default: return false;
    }
}

void CZqView::RunEditCommand(CommandId command)
{
    if (mode_ == ViewMode::Hex) {
        hex_->ExecuteCommand(command);
        hex_->setFocus();
        return;
    }
    switch (command) {
    case CommandId::Undo: text_->undo(); break;
    case CommandId::Redo: text_->redo(); break;
    case CommandId::Cut: text_->cut(); break;
    case CommandId::Copy: text_->copy(); break;
    case CommandId::Paste: text_->paste(); break;
    case CommandId::SelectAll: text_->selectAll(); break;
    case CommandId::Erase: text_->SendScintilla(QsciScintillaBase::SCI_CLEAR); break;
    default: break;
    }
    text_->setFocus();
}

bool CZqView::IsCommandEnabled(CommandId command) const
{
    switch (command) {
    case CommandId::Undo: case CommandId::Redo: case CommandId::Cut: case CommandId::Copy: case CommandId::Paste: case CommandId::SelectAll:
    case CommandId::Erase:
        return IsEditCommandEnabled(command);
    case CommandId::ViewAsHex: case CommandId::ViewAsText: case CommandId::SetBookmark:
        return true;
    case CommandId::RemoveAllBookmarks: case CommandId::PreviousBookmark: case CommandId::NextBookmark:
        return !Bookmarks().IsEmpty();
    default:
        // Commands nobody here handles stay disabled, so their keys do not vanish silently.
        return DecodeOperationForCommand(Id(command)) >= 0 && HasSelection();
    }
}

void CZqView::ExecuteCommand(CommandId command)
{
    if (!IsCommandEnabled(command))
        return;
    switch (command) {
    case CommandId::Undo: case CommandId::Redo: case CommandId::Cut: case CommandId::Copy: case CommandId::Paste: case CommandId::SelectAll:
    case CommandId::Erase:
        RunEditCommand(command);
        break;
    case CommandId::ViewAsHex: SetViewMode(ViewMode::Hex); break;
    case CommandId::ViewAsText: SetViewMode(ViewMode::Text); break;
    case CommandId::SetBookmark: SetBookmark(); break;
    case CommandId::PreviousBookmark: StepBookmark(-1); break;
    case CommandId::NextBookmark: StepBookmark(1); break;
    case CommandId::RemoveAllBookmarks:
        Bookmarks().Clear();
        document_.BookmarksEdited();
        break;
    default:
        if (const int operation = DecodeOperationForCommand(Id(command)); operation >= 0)
            ApplyDecode(operation);
        break;
    }
}

void CZqView::ApplyDecode(int operation, const std::vector<uint8_t>& key)
{
    DecodeApplyOutcome outcome;
    {
        // Held until the display shows the result, so a script cannot edit in between.
        std::lock_guard<DocumentLock> lock(document_.Store().Lock());
        const auto [start, end] = GetSelectionRange();
        setUpdatesEnabled(false);
        outcome = ApplyDecodeToSelection(document_.Store(), start, end, operation, key);
        setUpdatesEnabled(true);
        if (outcome.changed) {
            SelectRange(outcome.selectionStart, outcome.selectionEnd);
            hex_->RecomputeRows();
            RefocusAfterEdit();
            update();
        }
    }
    // Shown after the lock is released: the box waits for the user.
    if (!outcome.error.empty())
        QMessageBox::critical(this, QStringLiteral("Orbvane"), QString::fromStdString(outcome.error));
    else if (!outcome.warning.empty())
        QMessageBox::warning(this, QStringLiteral("Orbvane"), QString::fromStdString(outcome.warning));
}

int CZqView::SetBookmark()
{
    auto [start, end] = GetSelectionRange();
    if (end <= start) {
        start = mode_ == ViewMode::Hex ? hex_->CaretOffset() : text_->CaretOffset();
        end = start + 1;
    }
    auto bookmark = std::make_unique<CZqBookmark>();
    bookmark->Offset = start;
    bookmark->Length = end - start;
    return document_.AddBookmark(std::move(bookmark));
}

void CZqView::RefreshTextMarkers()
{
    std::vector<CZqTextControl::MarkedRange> ranges;
    const BookmarkList& list = Bookmarks();
    ranges.reserve(size_t(list.Count()));
    // Later ranges paint over earlier ones: the first bookmark holding a byte wins, as in hex.
    for (int i = list.Count(); i-- > 0;)
        ranges.push_back({list.At(i)->Offset, list.At(i)->Length, list.At(i)->BackColor});
    text_->MarkRanges(ranges);
}

void CZqView::AddDocumentEntries(QMenu& menu, Offset clicked)
{
    auto add = [this](QMenu* into, CommandId command, const QString& caption, bool enabled) {
        QAction* action = into->addAction(caption);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
        return action;
    };
    menu.addSeparator();
    add(&menu, CommandId::ViewAsHex, CommandCaption(CommandId::ViewAsHex), IsCommandEnabled(CommandId::ViewAsHex));
    menu.addSeparator();
    if (Bookmarks().FindBookmarkAt(clicked)) {
        // Found again when chosen: the list may have changed while the menu was open.
        QAction* action = menu.addAction(CommandCaption(CommandId::DeleteBookmark));
        connect(action, &QAction::triggered, this, [this, clicked] {
            if (CZqBookmark* bookmark = Bookmarks().FindBookmarkAt(clicked)) {
                Bookmarks().Remove(bookmark);
                document_.BookmarksEdited();
            }
        });
    } else {
        add(&menu, CommandId::SetBookmark, CommandCaption(CommandId::SetBookmark), IsCommandEnabled(CommandId::SetBookmark));
    }
    // The frame runs the scan, as it does from the hex view's menu.
    QAction* yara = menu.addAction(CommandCaption(CommandId::ScanWithYara));
    connect(yara, &QAction::triggered, this, [this] { emit CommandForwarded(CommandId::ScanWithYara); });
    QMenu* decode = menu.addMenu(tr("Decode"));
    for (const DecodeMenuCommand& item : DecodeMenuCommands())
        add(decode, static_cast<CommandId>(item.commandId), tr(item.menuText), true);
    decode->setEnabled(HasSelection());
    menu.addSeparator();
    FillPluginMenu(*menu.addMenu(tr("Plugins")));
}

void CZqView::FillPluginMenu(QMenu& popup)
{
    if (host_)
        host_->FillPluginMenu(popup);
    else
        popup.setEnabled(false);
}

void IViewHost::FillPluginMenu(QMenu& popup) { popup.setEnabled(false); }

void CZqView::StepBookmark(int step)
{
    BookmarkList& list = Bookmarks();
    if (list.IsEmpty())
        return;
    // Around the list in offset order, either way; from no current bookmark, Next takes the
    // first and Previous the last.
    const int count = list.Count();
    const int from = list.CurrentIndex < 0 ? (step > 0 ? -1 : count) : list.CurrentIndex;
    list.CurrentIndex = ((from + step) % count + count) % count;
    const CZqBookmark* b = list.At(list.CurrentIndex);
    const int64_t start = b->Offset, end = int64_t(b->Offset) + b->Length;
    SelectRange(start, end);
}

int64_t CZqView::Find(const FindParameters& params)
{
    if ((mode_ != ViewMode::Hex && mode_ != ViewMode::Text) || params.Pattern.isEmpty())
        return -1;
    // Hex mode starts at the active end, so after a match the next search begins right after it.
    const Offset caret = mode_ == ViewMode::Hex ? hex_->GetSelection().ActiveEnd() : text_->CaretOffset();
    const Offset found = FindInStore(document_.Store(), params, caret);
    if (found < 0)
        return -1;
    const Offset end = found + params.PatternLength();
    if (mode_ == ViewMode::Hex)
        hex_->SetSelection(found, end, false);
    else
        text_->SelectBytes(found, end);
    return found;
}

bool CZqView::ReplaceSelection(const QByteArray& replacement)
{
    if (mode_ != ViewMode::Hex && mode_ != ViewMode::Text)
        return false;
    const auto [start, end] = GetSelectionRange();
    const Offset caret = orbvane::ReplaceSelection(document_.Store(), {start, end}, replacement);
    if (caret < 0)
        return false;
    SelectRange(caret, caret);
    return true;
}

ReplaceAllResult CZqView::ReplaceAll(const FindParameters& params, const QByteArray& replacement)
{
    if ((mode_ != ViewMode::Hex && mode_ != ViewMode::Text) || params.Pattern.isEmpty())
        return {};
    const auto [start, end] = GetSelectionRange();
    const Offset caret = mode_ == ViewMode::Hex ? hex_->GetSelection().ActiveEnd() : text_->CaretOffset();
    const ReplaceAllResult result = orbvane::ReplaceAll(document_.Store(), params, {start, end}, caret, replacement);
    SelectRange(result.caret, result.caret);
    return result;
}

void CZqView::GoTo(GoToFormat format, GoToType type, GoToOrigin origin, const QByteArray& text)
{
    const int64_t n = ReadGoToNumber(text, format);
    const int64_t length = document_.Store().GetLength();
    if (mode_ == ViewMode::Hex) {
        const HexGoToTarget target = HexGoTo(type, origin, n, hex_->GetSelection().ActiveEnd(), length);
        if (target.selectsByte)
            hex_->GoToOffset(target.offset);
        else
            hex_->MoveCaret(length, true);
        hex_->setFocus();
    } else if (mode_ == ViewMode::Text) {
        const int64_t position = text_->CaretOffset();
        const TextGoToTarget target = TextGoTo(type, origin, n, position, length);
        if (target.isLine) {
            // The component counts lines from 0; a line before the first lands on the first.
            // A line inside a folded block is unfolded and marked.
            text_->GoToLine(std::max(target.value - 1, 0));
        } else {
            text_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                                 static_cast<unsigned long>(std::clamp<int64_t>(target.value, 0, text_->ByteLength())));
        }
        text_->setFocus();
    }
}

}  // namespace orbvane
