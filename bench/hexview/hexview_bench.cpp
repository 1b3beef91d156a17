// Repainting and scrolling the hex control must not depend on the document's size: a
// 1 GiB document is compared with a 1 KiB one in the same run.
#include "hexview/CZqByteControl.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace orbvane;

namespace {
// Bytes computed from their offset, so a 1 GiB document costs no memory.
class PatternStore : public IByteStore {
public:
    // Every byte is computed from its offset; the editing, undo and listener members below do
    // nothing, so the store stays read-only and unchanged across iterations.
    explicit PatternStore(Offset length) : length_(length) {}
    Offset GetLength() const override { return length_; }
    // Offsets outside [0, length) read as 0.
    uint8_t GetByteAt(Offset p) const override { return p >= 0 && p < length_ ? Pattern(p) : 0; }
    void GetBytes(Offset start, Offset end, uint8_t* out) const override
    {
        // Start is clamped to 0 and end to the length, and only bytes in range are written, packed
        // from out[0]; for example, start -2 and end 3 writes the bytes for 0, 1 and 2 into
        // out[0..2].
        for (Offset p = std::max<Offset>(start, 0); p < std::min(end, length_); ++p)
            *out++ = Pattern(p);
    }
    const uint8_t* LockedBufferPointer() override { return nullptr; }
    DocumentLock& Lock() override { return lock_; }
    void OverwriteByte(Offset, uint8_t) override {}
    void InsertBytes(Offset, const uint8_t*, Offset) override {}
    void DeleteRange(Offset, Offset) override {}
    void BeginUndoGroup() override {}
    void EndUndoGroup() override {}
    bool CanUndo() const override { return false; }
    void Undo() override {}
    bool CanRedo() const override { return false; }
    void Redo() override {}
    Offset CurrentPosition() const override { return 0; }
    void SetCurrentPosition(Offset) override {}
    void SetSavePoint() override {}
    bool IsAtSavePoint() const override { return true; }
    void LoadBytes(const uint8_t*, Offset) override {}
    // -1 reports that nothing was loaded.
    Offset LoadFrom(Offset, const ByteSource&) override { return -1; }
    void AddListener(IByteStoreListener*) override {}
    void RemoveListener(IByteStoreListener*) override {}

private:
    // For example, p = 1 gives 31, and p = 128 gives (3968 ^ 1) & 0xFF = 129.
    static uint8_t Pattern(Offset p) { return uint8_t((p * 31) ^ (p >> 7)); }
    Offset length_;
    DocumentLock lock_;
};

struct Fixture {
    // document is declared before control, so it is constructed first and already owns the store
    // when the control is built on it.
    explicit Fixture(Offset length) : document(std::make_unique<PatternStore>(length)), control(document, HexAppearance::FromSettings())
    {
        // Small enough for a 1 KiB document to fill the window and scroll a page both ways.
        control.resize(1000, 400);
        control.show();
        // Lets the show and resize be processed before any measured paint.
        QApplication::processEvents();
        // For the 1 GiB case, top = length / 32 rows; at 16 bytes a row, top * 16 is half the
        // length. A 1 KiB document stays at row 0, with the selection at 20..60.
        const int64_t top = length > 64 * 1024 ? length / 32 : 0;  // the middle of a large document
        control.SetSelection(top * 16 + 20, top * 16 + 60, false);
        control.SetTopRow(top);
    }
    CZqDocument document;
    CZqByteControl control;
};

void Repaint(benchmark::State& state)
{
    Fixture f(Offset(state.range(0)));
    for (auto _ : state)
        f.control.viewport()->repaint();
}

void ScrollPage(benchmark::State& state)
{
    Fixture f(Offset(state.range(0)));
    // The direction alternates, so each pair of iterations goes one page down and back, and a 1
    // KiB document never runs off either end.
    int direction = 1;
    for (auto _ : state) {
        f.control.SetTopRow(int64_t(f.control.TopRow()) + direction * f.control.VisibleRows());
        f.control.viewport()->repaint();
        direction = -direction;
    }
}

constexpr int64_t KiB = 1024, GiB = 1024 * 1024 * 1024;
}

BENCHMARK(Repaint)->Arg(KiB)->Arg(GiB - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollPage)->Arg(KiB)->Arg(GiB - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A platform that is already set is kept; otherwise offscreen is used, so no display is
    // needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication must exist before any Fixture constructs a widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
