// The picture beside the hex view's scroll bar, driven as the user drives it: the bands of
// a document with zeros, text and noise, the tooltip, a click and a drag that move the view,
// a burst of edits that makes the picture again once, and the setting that hides it.
#include "hexview/CZqByteControl.h"
#include "hexview/CZqEntropyStrip.h"
#include "tests/docview/ViewFixture.h"

#include "settings/Settings.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace orbvane;

namespace {

QByteArray Noise(int size, uint32_t seed)
{
    QByteArray out(size, '\0');
    uint32_t x = seed;
    for (char& b : out) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = char(x >> 24);
    }
    return out;
}

// Zeros, then text, then noise: 256 KiB each.
QByteArray ThreeParts()
{
    QByteArray text;
    while (text.size() < 256 * 1024)
        text += "Private Sub Document_Open()\r\n    Shell \"powershell -enc ...\"\r\nEnd Sub\r\n";
    text.truncate(256 * 1024);
    return QByteArray(256 * 1024, '\0') + text + Noise(256 * 1024, 99);
}

class EntropyStripTest : public ViewFixture {
protected:
    CZqEntropyStrip* Strip() { return view->EntropyStrip(); }
    // Waits for the running scan to judge every band (a time-out, never a fixed wait).
    bool WaitComplete(int scansAtLeast)
    {
        QElapsedTimer timer;
        timer.start();
        while (!(Strip()->Complete() && Strip()->ScansStarted() >= scansAtLeast) && timer.elapsed() < 20000)
            QTest::qWait(10);
        return Strip()->Complete() && Strip()->ScansStarted() >= scansAtLeast;
    }
    int YAt(Offset offset) { return int(offset * Strip()->height() / Store().GetLength()); }
    BandKind KindAt(Offset offset) { return Strip()->Bands()[size_t(Strip()->Layout().BandAt(offset))].kind; }
};

}  // namespace

TEST_F(EntropyStripTest, ShowsZerosTextAndNoiseBesideTheScrollBar)
{
    Load(ThreeParts());
    ASSERT_TRUE(Strip()->isVisible()) << GetSettings().EntropyStrip << " hidden " << Strip()->isHidden() << " parent visible " << Strip()->parentWidget()->isVisible() << " mode " << int(view->GetViewMode());
    const QRect strip = Strip()->geometry();
    const QRect scrollBar = view->HexControl()->verticalScrollBar()->geometry();
    EXPECT_GE(Strip()->mapTo(view.get(), QPoint(0, 0)).x(),
              view->HexControl()->mapTo(view.get(), scrollBar.topRight()).x()) << "right of the scroll bar";
    EXPECT_EQ(strip.width(), CZqEntropyStrip::kWidth);
    ASSERT_TRUE(WaitComplete(1));
    EXPECT_EQ(int(KindAt(100 * 1024)), int(BandKind::Zeros));
    EXPECT_EQ(int(KindAt(400 * 1024)), int(BandKind::Text));
    EXPECT_EQ(int(KindAt(700 * 1024)), int(BandKind::High));

    const QString tip = Strip()->ToolTipAt(YAt(700 * 1024));
    EXPECT_TRUE(tip.contains("high entropy")) << tip.toStdString();
    EXPECT_TRUE(tip.startsWith("0x")) << tip.toStdString();
    EXPECT_TRUE(Strip()->ToolTipAt(YAt(10)).contains("zeros"));

    // The painted picture: the noise red, the zeros dark (away from the frame of the rows).
    const QImage image = Strip()->grab().toImage();
    const QColor noise = image.pixelColor(CZqEntropyStrip::kWidth / 4, YAt(700 * 1024));
    EXPECT_GT(noise.red(), 180);
    EXPECT_LT(noise.green(), 80);
    const QColor zeros = image.pixelColor(CZqEntropyStrip::kWidth / 4, YAt(200 * 1024));
    EXPECT_LT(zeros.red() + zeros.green() + zeros.blue(), 150);
}

TEST_F(EntropyStripTest, ClickAndDragMoveTheView)
{
    Load(ThreeParts());
    ASSERT_TRUE(WaitComplete(1));
    CZqByteControl* hex = view->HexControl();
    EXPECT_EQ(hex->TopRow(), 0);
    const int y = YAt(600 * 1024);
    QTest::mouseClick(Strip(), Qt::LeftButton, {}, QPoint(5, y));
    const int64_t row = Strip()->OffsetAt(y) / 16;
    EXPECT_EQ(hex->TopRow(), row - hex->VisibleRows() / 2) << "the clicked place in the middle of the rows";

    // A drag to the top follows the mouse.
    QTest::mousePress(Strip(), Qt::LeftButton, {}, QPoint(5, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 0), Strip()->mapToGlobal(QPointF(5, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Strip(), &move);
    QTest::mouseRelease(Strip(), Qt::LeftButton, {}, QPoint(5, 0));
    EXPECT_EQ(hex->TopRow(), 0);
}

TEST_F(EntropyStripTest, ABurstOfEditsMakesThePictureOnceAfterItEnds)
{
    Load(ThreeParts());
    ASSERT_TRUE(WaitComplete(1));
    const int before = Strip()->ScansStarted();
    // The zeros become noise, in many small edits.
    const QByteArray noise = Noise(256 * 1024, 5);
    for (int i = 0; i < 64; ++i)
        Store().ReplaceRange(i * 4096, 4096, reinterpret_cast<const uint8_t*>(noise.constData()) + i * 4096, 4096);
    ASSERT_TRUE(WaitComplete(before + 1));
    EXPECT_EQ(Strip()->ScansStarted(), before + 1) << "one scan for the burst";
    EXPECT_EQ(int(KindAt(100 * 1024)), int(BandKind::High));
}

TEST_F(EntropyStripTest, TheSettingHidesIt)
{
    const int32_t saved = GetSettings().EntropyStrip;
    GetSettings().EntropyStrip = 0;
    CZqView hidden(*document);
    hidden.resize(600, 400);
    hidden.show();
    Load(ThreeParts());
    hidden.SetViewMode(ViewMode::Hex);
    QApplication::processEvents();
    EXPECT_FALSE(hidden.EntropyStrip()->isVisible());
    EXPECT_EQ(hidden.EntropyStrip()->ScansStarted(), 0) << "nothing is read for a hidden picture";
    GetSettings().EntropyStrip = saved;
    hidden.SetEntropyStripShown(true);
    QElapsedTimer timer;
    timer.start();
    while (!hidden.EntropyStrip()->Complete() && timer.elapsed() < 20000)
        QTest::qWait(10);
    EXPECT_TRUE(hidden.EntropyStrip()->Complete());
    EXPECT_EQ(int(hidden.EntropyStrip()->Bands().back().kind), int(BandKind::High));
}
