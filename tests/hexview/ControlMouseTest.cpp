/*
 * Drives the byte control with QTest mouse events on its viewport, at points from the fixture's
 * HexPoint and CharPoint, and checks the caret, the selection and the signals. Clicks past the
 * last byte place the caret at the length, and a double click selects the run around the byte.
 */
#include "tests/hexview/ControlFixture.h"

#include <QSignalSpy>

using namespace orbvane;

class ControlMouse : public ControlTest {};

TEST_F(ControlMouse, ClickPlacesTheCaretOnTheNibbleAndTellsTheParent)
{
    Open(Counting(100));
    QSignalSpy placed(control.get(), &CZqByteControl::CaretPlacedByClick);
    QSignalSpy changed(control.get(), &CZqByteControl::SelectionChanged);
    Click(HexPoint(37, 1));
    EXPECT_EQ(control->CaretOffset(), 37);
    // Byte 37 is in column 5, and its second nibble is hex column 2 * 5 + 1 = 11.
    EXPECT_EQ(control->Caret().Column, 2 * 5 + 1);
    EXPECT_EQ(placed.count(), 1);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), 1);
    Click(CharPoint(99));
    EXPECT_EQ(control->Caret().Area, AreaChars);
    EXPECT_EQ(control->CaretOffset(), 99);
    // Offset 104 would be row 6, column 8, past the 100 bytes, so the caret stops at the length.
    Click(CharPoint(104));  // beyond the end
    EXPECT_EQ(control->CaretOffset(), 100);
}

TEST_F(ControlMouse, ShiftClickIncludesBothBytes)
{
    Open(Counting(100));
    Click(HexPoint(10));
    // Shift-click takes both bytes: 10 through 20 gives [10, 21). A shift-click back to 5 keeps
    // the anchor byte, giving [5, 11), with Forward false.
    Click(HexPoint(20), Qt::ShiftModifier);
    EXPECT_EQ(Sel(), std::make_pair(int64_t(10), int64_t(21)));
    Click(HexPoint(5), Qt::ShiftModifier);
    EXPECT_EQ(Sel(), std::make_pair(int64_t(5), int64_t(11)));
    EXPECT_FALSE(control->GetSelection().Forward);
}

TEST_F(ControlMouse, DragSelectsFromTheCaretByte)
{
    Open(Counting(100));
    QTest::mousePress(control->viewport(), Qt::LeftButton, Qt::NoModifier, HexPoint(2));
    // A forward drag ends before the byte under the mouse, [2, 6). Dragging back to 0 keeps the
    // start byte 2, giving [0, 3).
    QTest::mouseMove(control->viewport(), HexPoint(6));
    EXPECT_EQ(Sel(), std::make_pair(int64_t(2), int64_t(6)));
    QTest::mouseMove(control->viewport(), CharPoint(0));
    EXPECT_EQ(Sel(), std::make_pair(int64_t(0), int64_t(3)));
    QTest::mouseRelease(control->viewport(), Qt::LeftButton, Qt::NoModifier, CharPoint(0));
    // After the release, mouse moves no longer change the selection.
    QTest::mouseMove(control->viewport(), HexPoint(40));
    EXPECT_EQ(Sel(), std::make_pair(int64_t(0), int64_t(3)));
}

TEST_F(ControlMouse, DragBelowTheWindowAutoScrolls)
{
    Open(Counting(16 * 500));
    QTest::mousePress(control->viewport(), Qt::LeftButton, Qt::NoModifier, HexPoint(0));
    // The mouse is held 50 pixels below the viewport, which starts the auto-scroll.
    QTest::mouseMove(control->viewport(), QPoint(HexPoint(0).x(), control->viewport()->height() + 50));
    // The auto-scroll timer ticks every few milliseconds; on a busy machine the first tick
    // may come late, so wait for it rather than for a fixed time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->TopRow() > 0; }, 5000));
    EXPECT_GT(control->TopRow(), 0);
    // The selection's end must lie beyond the first screenful of rows, which shows that it
    // followed the scroll.
    EXPECT_GT(Sel().second, int64_t(16) * control->VisibleRows());
    QTest::mouseRelease(control->viewport(), Qt::LeftButton);
}

TEST_F(ControlMouse, DoubleClickSelectsRuns)
{
    std::vector<uint8_t> bytes = {0, 0, 'H', 'e', 'l', 'l', 'o', 0, 0, 0};
    Open(bytes);
    // Offset 4 lies inside "Hello" [2, 7), and offset 8 inside the trailing zeros [7, 10). Offset
    // 12 lies past the end, so the selection is empty and the caret sits at 10.
    QTest::mouseDClick(control->viewport(), Qt::LeftButton, Qt::NoModifier, CharPoint(4));
    EXPECT_EQ(Sel(), std::make_pair(int64_t(2), int64_t(7)));
    QTest::mouseDClick(control->viewport(), Qt::LeftButton, Qt::NoModifier, HexPoint(8));
    EXPECT_EQ(Sel(), std::make_pair(int64_t(7), int64_t(10)));
    QTest::mouseDClick(control->viewport(), Qt::LeftButton, Qt::NoModifier, HexPoint(12));
    EXPECT_TRUE(control->GetSelection().IsEmpty());
    EXPECT_EQ(control->CaretOffset(), 10);
}
