#include "hexview/CZqEntropyStrip.h"

#include "document/CZqDocument.h"
#include "hexview/CZqByteControl.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace orbvane {

// What the worker and the user-interface thread share for one scan: the worker asks for a
// batch of windows and waits; the answer, or the scan's end, wakes it.
struct EntropyScanState {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> cancelled{false};
    bool answered = false;
    WindowBytes answer;

    void Cancel()
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        wake.notify_all();
    }
};

namespace {

constexpr int kBytesPerRow = 16;

QColor BandColour(const EntropyBand& band)
{
    switch (band.kind) {
    case BandKind::Pending: return QColor(225, 225, 225);
    case BandKind::Zeros: return QColor(35, 35, 35);
    case BandKind::Text: return QColor(70, 135, 225);
    case BandKind::High: return QColor(225, 35, 35);
    case BandKind::Mixed: break;
    }
    // From dark green for repetitive data to amber just below high entropy.
    const double t = std::clamp(double(band.entropy) / kHighEntropy, 0.0, 1.0);
    return QColor(int(40 + t * (240 - 40)), int(105 + t * (190 - 105)), int(60 + t * (40 - 60)));
}

QString KindText(const EntropyBand& band)
{
    switch (band.kind) {
    case BandKind::Pending: return QStringLiteral("not read yet");
    case BandKind::Zeros: return QStringLiteral("zeros");
    case BandKind::Text: return QStringLiteral("text");
    case BandKind::High: return QStringLiteral("high entropy (compressed or encrypted)");
    case BandKind::Mixed: break;
    }
    return QStringLiteral("code or data");
}

QString Hex(Offset offset)
{
    return QStringLiteral("0x") + QString::number(qulonglong(offset), 16).toUpper();
}

}  // namespace

CZqEntropyStrip::CZqEntropyStrip(CZqDocument& document, CZqByteControl& hex, QWidget* parent)
    : QWidget(parent), document_(document), hex_(hex)
{
    setObjectName(QStringLiteral("entropyStrip"));
    setFixedWidth(kWidth);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (isVisible())
            Rescan();
    });
    connect(&document_, &CZqDocument::BytesChanged, this, [this] {
        stale_ = true;
        complete_ = false;  // the picture is of bytes that changed
        settle_.start();  // every edit of a burst pushes the rescan back
    });
    connect(&document_, &CZqDocument::Loaded, this, [this] {
        stale_ = true;
        settle_.start(0);
    });
    connect(&document_, &CZqDocument::BookmarksChanged, this, qOverload<>(&QWidget::update));
    // The frame of the rows on screen follows every scroll, however it was made.
    hex_.viewport()->installEventFilter(this);
}

CZqEntropyStrip::~CZqEntropyStrip()
{
    hex_.viewport()->removeEventFilter(this);
    StopScan();
}

void CZqEntropyStrip::StopScan()
{
    if (state_)
        state_->Cancel();
    if (worker_.joinable())
        worker_.join();
    state_.reset();
}

void CZqEntropyStrip::Rescan()
{
    StopScan();
    settle_.stop();
    ++generation_;
    ++scansStarted_;
    stale_ = false;
    const EntropyLayout layout(document_.Store().GetLength());
    // The old picture stays where the layout is the same, until each band is judged again.
    if (layout.Bands() != layout_.Bands() || layout.Length() != layout_.Length())
        bands_.assign(size_t(layout.Bands()), EntropyBand());
    layout_ = layout;
    complete_ = layout_.Bands() == 0;
    update();
    if (complete_) {
        emit ScanFinished();
        return;
    }
    auto state = std::make_shared<EntropyScanState>();
    state_ = state;
    const int generation = generation_;
    worker_ = std::thread([this, state, layout, generation] {
        auto fetch = [this, state](const std::vector<ByteWindow>& windows, WindowBytes& out) {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->answered = false;
            lock.unlock();
            // The strip outlives the worker (its destructor joins it), so it can be asked.
            QMetaObject::invokeMethod(this, [this, state, windows] { Answer(state, windows); }, Qt::QueuedConnection);
            lock.lock();
            state->wake.wait(lock, [&] { return state->answered || state->cancelled; });
            if (state->cancelled)
                return false;
            out = std::move(state->answer);
            return true;
        };
        auto deliver = [this, generation](int first, std::vector<EntropyBand> bands) {
            QMetaObject::invokeMethod(
                this, [this, generation, first, bands = std::move(bands)]() mutable { Take(generation, first, std::move(bands)); },
                Qt::QueuedConnection);
        };
        ScanEntropy(layout, fetch, deliver, state->cancelled);
    });
}

void CZqEntropyStrip::Answer(const std::shared_ptr<EntropyScanState>& state, const std::vector<ByteWindow>& windows)
{
    if (state->cancelled)
        return;
    WindowBytes answer;
    {
        // A script may be editing from its thread; it holds the lock while it does.
        std::lock_guard<DocumentLock> guard(document_.Store().Lock());
        ReadWindows(document_.Store(), windows, answer);
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->answer = std::move(answer);
    state->answered = true;
    state->wake.notify_all();
}

void CZqEntropyStrip::Take(int generation, int firstBand, std::vector<EntropyBand> bands)
{
    if (generation != generation_)
        return;
    for (size_t i = 0; i < bands.size() && size_t(firstBand) + i < bands_.size(); ++i)
        bands_[size_t(firstBand) + i] = bands[i];
    update();
    if (size_t(firstBand) + bands.size() >= bands_.size()) {
        complete_ = true;
        if (worker_.joinable())
            worker_.join();  // its last act was this delivery
        state_.reset();
        emit ScanFinished();
    }
}

Offset CZqEntropyStrip::OffsetAt(int y) const
{
    const Offset length = layout_.Length();
    if (length <= 0 || height() <= 0)
        return 0;
    y = std::clamp(y, 0, height() - 1);
    return Offset(static_cast<__int128>(length) * y / height());
}

int CZqEntropyStrip::YOf(Offset offset) const
{
    const Offset length = layout_.Length();
    if (length <= 0)
        return 0;
    return int(static_cast<__int128>(std::clamp<Offset>(offset, 0, length)) * height() / length);
}

int CZqEntropyStrip::BandOfRow(int y) const
{
    const int first = layout_.BandAt(OffsetAt(y));
    const int last = y + 1 < height() ? std::max(first, layout_.BandAt(OffsetAt(y + 1) - 1)) : layout_.Bands() - 1;
    int best = first;
    for (int band = first; band <= last && size_t(band) < bands_.size(); ++band) {
        if (bands_[size_t(band)].kind == BandKind::Pending)
            continue;
        if (bands_[size_t(best)].kind == BandKind::Pending || bands_[size_t(band)].entropy > bands_[size_t(best)].entropy)
            best = band;
    }
    return best;
}

void CZqEntropyStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (layout_.Bands() == 0)
        return;
    for (int y = 0; y < height(); ++y) {
        const int band = BandOfRow(y);
        if (size_t(band) < bands_.size())
            painter.fillRect(QRect(0, y, width(), 1), BandColour(bands_[size_t(band)]));
    }
    // Bookmarks: a tick of their colour on the right half.
    const BookmarkList& bookmarks = document_.Bookmarks();
    for (int i = 0; i < bookmarks.Count(); ++i) {
        const CZqBookmark* b = bookmarks.At(i);
        const uint32_t c = b->BackColor;
        const QColor colour(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        const int y = YOf(b->Offset);
        const int h = std::max(2, YOf(b->Offset + b->Length) - y);
        painter.fillRect(QRect(width() / 2, std::min(y, height() - 2), width() - width() / 2, h), colour);
    }
    // The rows on screen: a frame, black outside and white inside, to show on any colour.
    const Offset top = hex_.TopRow() * kBytesPerRow;
    const Offset bottom = (hex_.TopRow() + hex_.VisibleRows()) * kBytesPerRow;
    const int y0 = std::min(YOf(top), height() - 4);
    const int y1 = std::max(YOf(bottom), y0 + 4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRect(0, y0, width() - 1, y1 - y0 - 1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(QRect(1, y0 + 1, width() - 3, y1 - y0 - 3));
}

void CZqEntropyStrip::MoveViewTo(int y)
{
    // The clicked place comes to the middle of the rows on screen.
    const int64_t row = OffsetAt(y) / kBytesPerRow;
    hex_.SetTopRow(row - hex_.VisibleRows() / 2);
    update();
}

void CZqEntropyStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    MoveViewTo(int(event->position().y()));
}

void CZqEntropyStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        MoveViewTo(int(event->position().y()));
}

void CZqEntropyStrip::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

QString CZqEntropyStrip::ToolTipAt(int y) const
{
    if (layout_.Bands() == 0)
        return QStringLiteral("Empty document");
    const int band = BandOfRow(y);
    const EntropyBand& b = bands_[size_t(band)];
    QString text = QStringLiteral("%1 to %2").arg(Hex(layout_.Start(band)), Hex(layout_.Start(band + 1)));
    if (b.kind == BandKind::Pending)
        return text + QStringLiteral(": not read yet");
    return text + QStringLiteral(": entropy %1 bits per byte, %2").arg(QString::number(double(b.entropy), 'f', 2), KindText(b));
}

bool CZqEntropyStrip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), ToolTipAt(help->pos().y()), this);
        return true;
    }
    return QWidget::event(event);
}

void CZqEntropyStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_ || layout_.Length() != document_.Store().GetLength())
        settle_.start(0);
}

void CZqEntropyStrip::hideEvent(QHideEvent* event)
{
    // Hidden (the setting, or the text view shown): no reading for a picture nobody sees.
    if (!complete_) {
        StopScan();
        stale_ = true;
    }
    QWidget::hideEvent(event);
}

bool CZqEntropyStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && (hex_.TopRow() != shownTop_ || hex_.VisibleRows() != shownRows_)) {
        shownTop_ = hex_.TopRow();
        shownRows_ = hex_.VisibleRows();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orbvane
