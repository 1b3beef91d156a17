#pragma once
// The picture of the whole document beside the hex view's scroll bar: one band per block,
// coloured by its entropy and byte class, the rows on screen framed and the bookmarks'
// colours at their places. A click or a drag moves the view there; hovering tells a block's
// offsets and entropy. The bands are judged on a worker; the store is read only on the
// user-interface thread, a batch of small windows at a time, and never whole.
#include "document/ByteStore.h"
#include "document/EntropyBands.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <thread>
#include <vector>

namespace orbvane {

class CZqByteControl;
class CZqDocument;
struct EntropyScanState;

class CZqEntropyStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 14;
    // Quiet time after the last edit of a burst before the picture is made again.
    static constexpr int kSettleMs = 400;

    CZqEntropyStrip(CZqDocument& document, CZqByteControl& hex, QWidget* parent = nullptr);
    ~CZqEntropyStrip() override;

    QSize sizeHint() const override { return QSize(kWidth, 64); }
    QSize minimumSizeHint() const override { return QSize(kWidth, 16); }

    const EntropyLayout& Layout() const { return layout_; }
    const std::vector<EntropyBand>& Bands() const { return bands_; }
    // True once every band of the current layout is judged.
    bool Complete() const { return complete_; }
    int ScansStarted() const { return scansStarted_; }
    // The document offset a strip row stands for, and what hovering there says.
    Offset OffsetAt(int y) const;
    QString ToolTipAt(int y) const;
    // Starts judging the document again now (after a burst of edits it happens by itself).
    void Rescan();

signals:
    void ScanFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StopScan();
    void Answer(const std::shared_ptr<EntropyScanState>& state, const std::vector<ByteWindow>& windows);
    void Take(int generation, int firstBand, std::vector<EntropyBand> bands);
    void MoveViewTo(int y);
    int YOf(Offset offset) const;
    // The band drawn on a row: the one of highest entropy among those the row covers.
    int BandOfRow(int y) const;

    CZqDocument& document_;
    CZqByteControl& hex_;
    EntropyLayout layout_;
    std::vector<EntropyBand> bands_;
    bool complete_ = false;
    bool stale_ = true;
    int generation_ = 0;
    int scansStarted_ = 0;
    std::shared_ptr<EntropyScanState> state_;
    std::thread worker_;
    QTimer settle_;
    bool dragging_ = false;
    int64_t shownTop_ = -1;
    int shownRows_ = -1;
};

}  // namespace orbvane
