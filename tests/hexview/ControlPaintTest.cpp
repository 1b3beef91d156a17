#include "tests/hexview/ControlFixture.h"

#include "document/BookmarkList.h"
#include "settings/Settings.h"

#include <QScrollBar>

using namespace orbvane;

namespace {
// The darkest channel value inside a rectangle: glyph cores carry the pen's own colour.
int Darkest(const QImage& image, const QRect& rect)
{
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            darkest = std::min(darkest, qRed(image.pixel(x, y)));
    return darkest;
}

bool Contains(const QImage& image, const QRect& rect, QRgb color)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
    return false;
}
}

class ControlPaint : public ControlTest {
protected:
    QRect OffsetBox(int shownRow) const
    {
        const HexLayout& L = control->Layout();
        return QRect(L.MarginWidth, shownRow * L.H, L.OffsetWidth - 2, L.H);
    }
    QRect HexCellBox(int64_t offset) const
    {
        const HexLayout& L = control->Layout();
        return QRect(L.HexCellX(int(offset % 16)), int(offset / 16 - control->TopRow()) * L.H, 2 * L.W, L.H);
    }
    QRect CharCellBox(int64_t offset) const
    {
        const HexLayout& L = control->Layout();
        return QRect(L.CharCellX(int(offset % 16)), int(offset / 16 - control->TopRow()) * L.H, L.W, L.H);
    }
};

TEST_F(ControlPaint, EmptyDocumentShowsOnlyTheDarkenedZeroOffset)
{
    Open({});
    control->clearFocus();  // no caret in the picture
    const QImage image = Grab();
    EXPECT_NEAR(Darkest(image, OffsetBox(0)), 120, 2);  // the caret's row
    EXPECT_EQ(Darkest(image, OffsetBox(1)), 255);       // no second row
    const HexLayout& L = control->Layout();
    const QRect leftHalf(L.LeftWidth, 0, L.HexHalf - 2, 3 * L.H);
    const QRect chars(L.CharColumnX(), 0, L.CharWidth - 4, 3 * L.H);
    EXPECT_EQ(Darkest(image, leftHalf), 255);
    EXPECT_EQ(Darkest(image, chars), 255);
}

TEST_F(ControlPaint, FullRowLengthAddsAnOffsetOnlyRow)
{
    Open(Counting(16));
    const QImage image = Grab();
    EXPECT_NEAR(Darkest(image, OffsetBox(0)), 120, 2);   // caret row at 0
    EXPECT_NEAR(Darkest(image, OffsetBox(1)), 192, 2);   // "00000010" in the plain offset colour
    EXPECT_EQ(Darkest(image, OffsetBox(2)), 255);
    EXPECT_LT(Darkest(image, HexCellBox(0)), 40);        // even offset: black text
    EXPECT_NEAR(Darkest(image, HexCellBox(1)), 96, 3);   // odd offset: lightened
    EXPECT_EQ(Darkest(image, HexCellBox(16)), 255);
}

TEST_F(ControlPaint, CharacterColumnShowsOnlyBytesUpTo0x7C)
{
    Open({'A', 0x7C, 0x7D, 0x7E, 0x00, 0x1F, 0x7F, 0xFF});
    const QImage image = Grab();
    EXPECT_LT(Darkest(image, CharCellBox(0)), 100);
    EXPECT_LT(Darkest(image, CharCellBox(1)), 100);
    for (int64_t offset = 2; offset < 8; ++offset)
        EXPECT_EQ(Darkest(image, CharCellBox(offset)), 255) << offset;
}

TEST_F(ControlPaint, SelectionAndBookmarkBackgrounds)
{
    Open(Counting(64));
    auto mark = std::make_unique<CZqBookmark>();
    mark->Offset = 40;
    mark->Length = 4;
    mark->BackColor = Rgb(10, 200, 30);
    document->Bookmarks().Insert(std::move(mark));
    control->SetSelection(20, 24, false);
    const QImage image = Grab();
    // The caret's column (hex) gets the selection colours, the other column the lightened ones.
    EXPECT_TRUE(Contains(image, HexCellBox(21), qRgb(236, 236, 236)));
    EXPECT_TRUE(Contains(image, CharCellBox(21), qRgb(243, 243, 243)));
    EXPECT_TRUE(Contains(image, HexCellBox(41), qRgb(10, 200, 30)));
    EXPECT_TRUE(Contains(image, CharCellBox(41), qRgb(10, 200, 30)));
    EXPECT_FALSE(Contains(image, HexCellBox(44), qRgb(10, 200, 30)));
    // Both ends of a selection over one row: the active end's own offset, darkened.
    EXPECT_NEAR(Darkest(image, OffsetBox(1)), 120, 2);
}

TEST_F(ControlPaint, InterlaceBandsMoveWithTheData)
{
    // The control paints with the appearance it is given, not with the settings of the day.
    HexAppearance appearance = HexAppearance::FromSettings();
    appearance.Interlaced = true;
    appearance.Palette.Interlace = QColor(200, 210, 220);
    Open(Counting(4096), appearance);
    const HexLayout& L = control->Layout();
    const QPoint bandProbe(L.LeftWidth + 1, 1);
    EXPECT_EQ(Grab().pixel(bandProbe) & 0xFFFFFF, qRgb(200, 210, 220) & 0xFFFFFF);
    control->SetTopRow(1);
    EXPECT_EQ(Grab().pixel(bandProbe) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
    EXPECT_EQ(Grab().pixel(bandProbe + QPoint(0, L.H)) & 0xFFFFFF, qRgb(200, 210, 220) & 0xFFFFFF);
}

TEST_F(ControlPaint, FontSizeStaysWithinEightToFortyAndResetsToTheGivenSize)
{
    HexAppearance appearance = HexAppearance::FromSettings();
    appearance.FontSize = 14;
    Open(Counting(100), appearance);
    const int w = control->Layout().W;
    control->SetFontSize(1);
    EXPECT_EQ(control->FontSize(), 15);
    EXPECT_GE(control->Layout().W, w);
    for (int i = 0; i < 50; ++i)
        control->SetFontSize(1);
    EXPECT_EQ(control->FontSize(), 40);
    for (int i = 0; i < 50; ++i)
        control->SetFontSize(-1);
    EXPECT_EQ(control->FontSize(), 8);
    control->SetFontSize(0);
    EXPECT_EQ(control->FontSize(), 14);
}

TEST_F(ControlPaint, WheelScrollsThreeRowsAndCtrlWheelZooms)
{
    Open(Counting(16 * 200));
    QWheelEvent down(QPointF(200, 50), control->viewport()->mapToGlobal(QPointF(200, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control->viewport(), &down);
    EXPECT_EQ(control->TopRow(), 3);
    QWheelEvent zoom(QPointF(200, 50), control->viewport()->mapToGlobal(QPointF(200, 50)), QPoint(), QPoint(0, 360),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control->viewport(), &zoom);
    EXPECT_EQ(control->FontSize(), 13);  // one point per message, whatever the distance
    EXPECT_EQ(control->TopRow(), 3);
}

TEST_F(ControlPaint, ScrollBarsStepInRowsAndPixels)
{
    Open(Counting(16 * 1000));
    QScrollBar* v = control->verticalScrollBar();
    EXPECT_EQ(v->maximum(), 1000 + 2 - control->VisibleRows());  // rows 0 .. length/16 + 1
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(control->TopRow(), 10);
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(control->TopRow(), 11);
    v->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(control->TopRow(), v->maximum());

    control->resize(300, 300);
    QApplication::processEvents();
    QScrollBar* h = control->horizontalScrollBar();
    EXPECT_EQ(h->maximum(), control->Layout().TotalWidth + 1 - control->viewport()->width());
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(h->value(), 10);
    // Content moves left with the scroll position: the margin's line leaves the picture.
    const int lineX = control->Layout().MarginWidth - 1;
    EXPECT_NE(Grab().pixel(lineX, 5) & 0xFFFFFF, qRgb(76, 83, 92) & 0xFFFFFF);
    h->setValue(0);
    EXPECT_EQ(Grab().pixel(lineX, 5) & 0xFFFFFF, qRgb(76, 83, 92) & 0xFFFFFF);
}

TEST_F(ControlPaint, RowZeroStaysShownWhenTheViewWasShorterThanARowAtLargeFonts)
{
    // While a window is laid out the control can be shorter than one row of a large font; a
    // caret placed then must not scroll row 0 away for good.
    for (int size : {20, 28, 40}) {
        SCOPED_TRACE(size);
        HexAppearance big = HexAppearance::FromSettings();
        big.FontSize = size;
        Open(Counting(16 * 100), big);
        control->resize(900, 12);
        QApplication::processEvents();
        QTest::keyClick(control.get(), Qt::Key_Home, Qt::ControlModifier);
        control->resize(900, 400);
        QApplication::processEvents();
        EXPECT_EQ(control->TopRow(), 0);
        EXPECT_EQ(control->CaretOffset(), 0);
    }
}

TEST_F(ControlPaint, ASelectedRegionIsShownWholeOrFromItsStartOnTheTopRow)
{
    Open(Counting(16 * 1000));
    const int64_t rows = control->VisibleRows();
    ASSERT_GT(rows, 6);
    // Taller than the view: its start on the top row (not its end at the bottom).
    control->SetSelection(16 * 100 + 3, 16 * 300, true);
    EXPECT_EQ(control->TopRow(), 100);
    // As many rows as are shown whole (all but the last, cut one): every one of them shown.
    const int64_t whole = rows - 1;
    control->SetSelection(16 * 600, 16 * (600 + whole), true);
    EXPECT_EQ(control->TopRow(), 600);
    // A short one: its start in the middle of the view, as before.
    control->SetSelection(16 * 500, 16 * 502, true);
    EXPECT_EQ(control->TopRow(), 500 - rows / 2);
}
