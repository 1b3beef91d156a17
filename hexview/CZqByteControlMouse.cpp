// Clicks, drags with auto-scroll, double-click runs and hover of the hex control.
#include "hexview/CZqByteControl.h"

#include "hexview/ByteRuns.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace orbvane {

void CZqByteControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    lastMouse_ = event->position().toPoint();
    const QPoint p = ContentPoint(lastMouse_);
    CaretHit hit = layout_.HitTest(p.x(), p.y(), topRow_);
    if (hit.Area == AreaNone || hit.Area == AreaOffsets || hit.Area == AreaSpacer)
        return;
    const int64_t length = Length();
    if (event->modifiers() & Qt::ShiftModifier) {
        if (!hit.InData())
            return;
        const int64_t anchor = selection_.Anchor, clicked = hit.Offset();
        if (clicked >= anchor)
            selection_.SetFrom(clicked + 1, anchor, length, false);
        else
            selection_.SetFrom(clicked, anchor + 1, length, false);
        caret_ = hit;
        caretShown_ = selection_.IsEmpty();
        RebuildOutlines();
        UpdateCaret();
    } else if (hit.Area == AreaMargin) {
        selection_.Collapse(caret_.Offset());
        RebuildOutlines();
        UpdateCaret();
    } else {
        if (hit.Offset() > length)
            MoveCaret(length, true);
        else {
            selection_.Collapse(hit.Offset());
            PlaceCaret(hit);
        }
        caretShown_ = true;
        UpdateCaret();
        emit CaretPlacedByClick();
        dragging_ = true;
        reportedStart_ = reportedEnd_ = selection_.Start;
    }
    emit SelectionChanged(1);
    dragTimer_.start();
}

void CZqByteControl::UpdateDragSelection(const QPoint& viewportPos)
{
    const QPoint p = ContentPoint(viewportPos);
    const CaretHit hit = layout_.HitTest(p.x(), p.y(), topRow_);
    if (!hit.InData())
        return;
    const int64_t length = Length();
    const int64_t c = caret_.Offset(), under = hit.Offset();
    int64_t start, end;
    bool forward = under >= c;
    if (forward) {
        start = c;
        end = under;
    } else {
        start = under;
        end = c + 1;
    }
    if (start >= length)
        start = end = 0;
    end = std::min(end, length);
    selection_.Start = start;
    selection_.End = std::max(start, end);
    selection_.Forward = forward;
    if (selection_.Start == reportedStart_ && selection_.End == reportedEnd_)
        return;
    reportedStart_ = selection_.Start;
    reportedEnd_ = selection_.End;
    caretShown_ = selection_.IsEmpty();
    RebuildOutlines();
    UpdateCaret();
    emit SelectionChanged(0);
}

void CZqByteControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        if (pos == lastMouse_)
            return;
        lastMouse_ = pos;
        UpdateDragSelection(pos);
        const int height = viewport()->height();
        if (pos.y() < 0)
            autoScrollStep_ = pos.y() / 20 - 1;
        else if (pos.y() >= height)
            autoScrollStep_ = (pos.y() - height) / 20 + 1;
        else
            autoScrollStep_ = 0;
        return;
    }
    lastMouse_ = pos;
    const QPoint p = ContentPoint(pos);
    const CaretHit hit = layout_.HitTest(p.x(), p.y(), topRow_);
    SetHover(hit.InData() ? hit.Offset() : -1);
}

void CZqByteControl::OnDragTimer()
{
    if (autoScrollStep_ != 0) {
        SetTopRow(topRow_ + autoScrollStep_);
        UpdateDragSelection(lastMouse_);
    }
}

void CZqByteControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    autoScrollStep_ = 0;
    dragTimer_.stop();
}

void CZqByteControl::SetHover(int64_t offset)
{
    if (offset == hoverOffset_)
        return;
    hoverOffset_ = offset;
    QToolTip::hideText();
    if (offset >= 0 && bookmarks_.FindBookmarkAt(offset))
        tooltipTimer_.start();
    else
        tooltipTimer_.stop();
    viewport()->update();
}

void CZqByteControl::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    SetHover(-1);
}

void CZqByteControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = ContentPoint(event->position().toPoint());
    const CaretHit hit = layout_.HitTest(p.x(), p.y(), topRow_);
    if (!hit.InData())
        return;
    setFocus(Qt::MouseFocusReason);
    dragging_ = false;
    dragTimer_.stop();
    SelectRunAt(hit.Offset());
}

void CZqByteControl::SelectRunAt(int64_t offset)
{
    const int64_t length = Length();
    if (offset >= length) {
        MoveCaret(length, true);
        emit SelectionChanged(1);
        return;
    }
    const ByteRun run = FindByteRun(store_, offset);
    selection_.SetFrom(run.End, run.Start, length, true);
    caretShown_ = false;
    RebuildOutlines();
    UpdateCaret();
    emit SelectionChanged(1);
}

}  // namespace orbvane
