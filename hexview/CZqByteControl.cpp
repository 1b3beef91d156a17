#include "hexview/CZqByteControl.h"


#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace orbvane {

namespace {
constexpr int MinFontSize = 8;
constexpr int MaxFontSize = 40;
constexpr int ScrollPageRows = 10;   // a page click on the vertical bar
constexpr int ScrollPagePixels = 10; // a page click on the horizontal bar
constexpr int WheelRows = 3;
constexpr int TooltipDelayMs = 900;
}

CZqByteControl::CZqByteControl(CZqDocument& document, const HexAppearance& appearance, QWidget* parent)
    : QAbstractScrollArea(parent),
      document_(document),
      store_(document.Store()),
      bookmarks_(document.Bookmarks()),
      appearance_(appearance)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    fontSize_ = std::clamp(appearance_.FontSize, MinFontSize, MaxFontSize);
    CreateFonts();

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        topRow_ = std::min(int64_t(value) * rowsPerStep_, LastTopRow());
        RebuildOutlines();
        viewport()->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
    // Page clicks move by a fixed step; the page size only sizes the thumb.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        QScrollBar* bar = verticalScrollBar();
        if (action == QAbstractSlider::SliderPageStepAdd)
            bar->setSliderPosition(bar->value() + ScrollPageRows);
        else if (action == QAbstractSlider::SliderPageStepSub)
            bar->setSliderPosition(bar->value() - ScrollPageRows);
    });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        QScrollBar* bar = horizontalScrollBar();
        if (action == QAbstractSlider::SliderPageStepAdd)
            bar->setSliderPosition(bar->value() + ScrollPagePixels);
        else if (action == QAbstractSlider::SliderPageStepSub)
            bar->setSliderPosition(bar->value() - ScrollPagePixels);
    });

    const int flash = QApplication::cursorFlashTime();
    caretBlink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&caretBlink_, &QTimer::timeout, this, [this] {
        caretBlinkOn_ = !caretBlinkOn_;
        viewport()->update(CaretRect());
    });
    dragTimer_.setInterval(3);
    connect(&dragTimer_, &QTimer::timeout, this, &CZqByteControl::OnDragTimer);
    tooltipTimer_.setSingleShot(true);
    tooltipTimer_.setInterval(TooltipDelayMs);
    connect(&tooltipTimer_, &QTimer::timeout, this, [this] {
        const CZqBookmark* bm = hoverOffset_ >= 0 ? bookmarks_.FindBookmarkAt(hoverOffset_) : nullptr;
        if (!bm || !viewport()->underMouse())
            return;
        const QString text = QStringLiteral("<div style='margin:2px'><b>Bookmark</b><br>%1</div>")
                                 .arg(bm->Name.toHtmlEscaped());
        QToolTip::showText(viewport()->mapToGlobal(lastMouse_), text, viewport());
    });
    // Changes from anywhere (the text view, decode, scripts, undo) resize the rows shown.
    connect(&document_, &CZqDocument::BytesChanged, this, [this](Offset position) {
        ++changeCount_;
        if (trackingChanges_)
            firstChange_ = firstChange_ < 0 ? int64_t(position) : std::min(firstChange_, int64_t(position));
        if (isVisible())
            RecomputeRows();
    });
    connect(&document_, &CZqDocument::BookmarksChanged, viewport(), qOverload<>(&QWidget::update));
    RecomputeRows();
}

CZqByteControl::~CZqByteControl() = default;

void CZqByteControl::CreateFonts()
{
    // Pixel height from the point size at the screen's vertical resolution.
    const int pixels = int(std::lround(fontSize_ * logicalDpiY() / 72.0));
    font_ = QFont(appearance_.FontFace);
    font_.setPixelSize(std::max(1, pixels));
    font_.setWeight(QFont::Medium);
    font_.setStyleHint(QFont::TypeWriter, QFont::PreferAntialias);
    font_.setFixedPitch(true);
    const QFontMetrics metrics(font_);
    layout_ = HexLayout(std::max(1, metrics.horizontalAdvance(QLatin1Char('0'))), std::max(1, metrics.height()),
                        OffsetDigitsFor(Length()));
    glyphs_.Build(font_);
}

void CZqByteControl::SetFontSize(int delta)
{
    const int wanted = delta > 0 ? fontSize_ + 1 : delta < 0 ? fontSize_ - 1 : appearance_.FontSize;
    fontSize_ = std::clamp(wanted, MinFontSize, MaxFontSize);
    setUpdatesEnabled(false);
    CreateFonts();
    RecomputeRows();
    setUpdatesEnabled(true);
    viewport()->update();
}

void CZqByteControl::RecomputeRows()
{
    if (OffsetDigitsFor(Length()) != layout_.OffsetDigits)
        layout_ = HexLayout(layout_.W, layout_.H, OffsetDigitsFor(Length()));
    visibleRows_ = viewport()->height() / layout_.H + 1;
    ApplyScrollRanges();
    RebuildOutlines();
    viewport()->update();
}

void CZqByteControl::ApplyScrollRanges()
{
    // Rows 0 .. length/16 + 1 with a page of VisibleRows; columns 0 .. TotalWidth pixels.
    QScrollBar* v = verticalScrollBar();
    // Past 2^31 rows (files over 32 GiB) one step of the bar covers several rows; the top row
    // itself stays exact whenever the control sets it.
    const int64_t last = LastTopRow();
    rowsPerStep_ = last / INT_MAX + 1;
    {
        const QSignalBlocker quiet(v);
        v->setRange(0, int(last / rowsPerStep_));
    }
    v->setPageStep(std::max(1, int(visibleRows_ / rowsPerStep_)));
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    const int total = Length() == 0 ? 0 : layout_.TotalWidth + 1;
    h->setRange(0, std::max(0, total - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(1);
    topRow_ = std::min(topRow_, last);
    {
        const QSignalBlocker quiet(v);
        v->setValue(int(topRow_ / rowsPerStep_));
    }
}

int64_t CZqByteControl::LastTopRow() const
{
    // Rows 0 .. length/16 + 1 with a page of VisibleRows.
    return std::max<int64_t>(0, Length() / 16 + 2 - visibleRows_);
}

void CZqByteControl::SetTopRow(int64_t row)
{
    row = std::clamp<int64_t>(row, 0, LastTopRow());
    QScrollBar* v = verticalScrollBar();
    if (row == topRow_ && v->value() == int(row / rowsPerStep_))
        return;
    topRow_ = row;
    {
        const QSignalBlocker quiet(v);
        v->setValue(int(row / rowsPerStep_));
    }
    RebuildOutlines();
    viewport()->update();
}

void CZqByteControl::RebuildOutlines()
{
    hexOutline_ = BuildSelectionOutline(layout_, selection_.Start, selection_.End, topRow_, visibleRows_, AreaHex);
    charOutline_ = BuildSelectionOutline(layout_, selection_.Start, selection_.End, topRow_, visibleRows_, AreaChars);
}

void CZqByteControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->height() != 0)
        RecomputeRows();
    RebuildOutlines();
}

QPoint CZqByteControl::ContentPoint(const QPoint& viewportPos) const
{
    return viewportPos + QPoint(horizontalScrollBar()->value(), 0);
}

QRect CZqByteControl::RowsRect(int64_t start, int64_t end) const
{
    const int64_t first = std::max(start / 16, topRow_);
    const int64_t last = std::min((std::max(end, start + 1) - 1) / 16, topRow_ + visibleRows_ - 1);
    if (last < first)
        return QRect();
    return QRect(0, int((first - topRow_) * layout_.H), viewport()->width(), int((last - first + 1) * layout_.H));
}

QRect CZqByteControl::CaretRect() const
{
    const int64_t row = caret_.Row - topRow_;
    const int x = caret_.Area == AreaHex ? layout_.HexCellX(caret_.Column / 2) + (caret_.Column % 2) * layout_.W
                                         : layout_.CharCellX(caret_.Column);
    return QRect(x - horizontalScrollBar()->value(), int(row * layout_.H), overwrite_ ? layout_.W : 1, layout_.H);
}

void CZqByteControl::paintEvent(QPaintEvent*)
{
    const QSize client = viewport()->size();
    if (client.isEmpty())
        return;
    const int64_t length = Length();
    const int64_t firstByte = topRow_ * 16;
    const int64_t lastByte = std::min<int64_t>(length, firstByte + int64_t(visibleRows_) * 16);
    // Only the rows shown are read.
    std::vector<uint8_t> window(size_t(std::max<int64_t>(0, lastByte - firstByte)));
    if (!window.empty())
        store_.GetBytes(Offset(firstByte), Offset(lastByte), window.data());

    HexPaintInput in;
    in.Layout = &layout_;
    in.Palette = &appearance_.Palette;
    in.Font = &font_;
    in.Glyphs = &glyphs_;
    in.Width = std::max(client.width(), layout_.TotalWidth + 1);
    in.Height = client.height();
    in.Length = length;
    in.TopRow = topRow_;
    in.VisibleRows = visibleRows_;
    in.Bytes = window.data();
    in.SelStart = selection_.Start;
    in.SelEnd = selection_.End;
    in.SelForward = selection_.Forward;
    in.CaretOffset = caret_.Offset();
    in.CaretArea = caret_.Area;
    in.Hover = hoverOffset_;
    in.Interlaced = appearance_.Interlaced;
    in.Bookmarks = bookmarks_.Intersecting(firstByte, firstByte + int64_t(visibleRows_) * 16);
    in.HexOutline = hexOutline_;
    in.CharOutline = charOutline_;

    // Drawn off screen, then copied from the horizontal scroll position.
    QImage image(in.Width, in.Height, QImage::Format_RGB32);
    {
        QPainter p(&image);
        PaintHexContent(p, in);
    }
    QPainter out(viewport());
    out.drawImage(QPoint(0, 0), image, QRect(horizontalScrollBar()->value(), 0, client.width(), client.height()));
    if (hasFocus() && caretShown_ && caretBlinkOn_ && selection_.IsEmpty()) {
        out.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        out.fillRect(CaretRect(), Qt::white);
    }
}

void CZqByteControl::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        SetFontSize(delta > 0 ? 1 : -1);
        return;
    }
    SetTopRow(topRow_ + (delta > 0 ? -WheelRows : WheelRows));
    if (dragging_)
        UpdateDragSelection(lastMouse_);
}

bool CZqByteControl::viewportEvent(QEvent* event)
{
    // Bookmark tool tips come from the hover timer, not from the platform's tool-tip event.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void CZqByteControl::UpdateCaret()
{
    caretBlinkOn_ = true;
    if (hasFocus() && caretShown_)
        caretBlink_.start();
    else
        caretBlink_.stop();
    viewport()->update();
}

void CZqByteControl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    caretShown_ = selection_.IsEmpty();
    UpdateCaret();
}

void CZqByteControl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    caretShown_ = false;
    UpdateCaret();
}

void CZqByteControl::SetCaretWidth(bool overwrite)
{
    overwrite_ = overwrite;
    viewport()->update();
}

void CZqByteControl::ScrollRowIntoView(int64_t row)
{
    // The last row shown whole; a view too short for two rows (a large font in a window
    // still being laid out) shows the one at the top, never the one after the caret's.
    const int64_t lastWhole = topRow_ + std::max(visibleRows_ - 2, 0);
    if (row > lastWhole)
        SetTopRow(row - std::max(visibleRows_ - 2, 0));
    else if (row < topRow_)
        SetTopRow(row);
}

void CZqByteControl::ScrollCaretIntoView()
{
    ScrollRowIntoView(caret_.Row);
}

void CZqByteControl::PlaceCaret(const CaretHit& hit)
{
    caret_ = hit;
    RebuildOutlines();
    viewport()->update();
}

void CZqByteControl::MoveCaret(int64_t offset, bool show)
{
    offset = std::clamp<int64_t>(offset, 0, Length());
    CaretHit hit;
    hit.Area = caret_.InData() ? caret_.Area : AreaHex;
    hit.Row = offset / 16;
    hit.Column = int32_t(offset % 16) * (hit.Area == AreaHex ? 2 : 1);
    selection_.Collapse(offset);
    PlaceCaret(hit);
    ScrollCaretIntoView();
    if (show)
        caretShown_ = true;
    UpdateCaret();
}

void CZqByteControl::GoToOffset(int64_t offset)
{
    const int64_t length = Length();
    offset = std::clamp<int64_t>(offset, 0, length);
    MoveCaret(offset, true);
    selection_.SetFrom(std::min(offset + 1, length), offset, length, true);
    if (!selection_.IsEmpty()) {
        SetTopRow(offset / 16 - visibleRows_ / 2);
        caretShown_ = false;
    }
    RebuildOutlines();
    UpdateCaret();
    emit SelectionChanged(0);
}

void CZqByteControl::SetSelection(int64_t start, int64_t end, bool notify)
{
    if (start == end) {
        MoveCaret(start, false);
    } else {
        const int64_t length = Length();
        selection_.SetFrom(std::max(start, end), std::min(start, end), length, true);
        // Its start in the middle of the view, as a jump shows a place; moved up so that a
        // region that fits is shown whole; one that does not fit starts on the top row.
        const int64_t startRow = selection_.Start / 16;
        const int64_t endRow = (std::max(selection_.End, selection_.Start + 1) - 1) / 16;
        const int64_t wholeRows = std::max(visibleRows_ - 1, 1);
        int64_t top = startRow - visibleRows_ / 2;
        if (endRow - startRow + 1 > wholeRows)
            top = startRow;
        else if (endRow >= top + wholeRows)
            top = endRow - wholeRows + 1;
        SetTopRow(top);
        CaretHit hit = caret_;
        hit.Row = selection_.End / 16;
        hit.Column = int32_t(selection_.End % 16) * (hit.Area == AreaHex ? 2 : 1);
        caret_ = hit;
        caretShown_ = false;
        RebuildOutlines();
        UpdateCaret();
    }
    if (notify)
        emit SelectionChanged(1);
}

void CZqByteControl::SelectAll()
{
    if (!caret_.InData())
        caret_.Area = AreaHex;
    const int64_t length = Length();
    GoToOffset(length);
    selection_.SetFrom(length, 0, length, true);
    caretShown_ = selection_.IsEmpty();
    RebuildOutlines();
    UpdateCaret();
    emit SelectionChanged(0);
}

void CZqByteControl::ResetCaret()
{
    caret_ = CaretHit();
    selection_.Collapse(0);
    SetTopRow(0);
    RecomputeRows();
    caretShown_ = true;
    UpdateCaret();
}

}  // namespace orbvane
