// How long the navigation pane takes to show the tree of the 50 MiB PE image and HTML page
// of the formats benchmark, split as the pane splits it: the worker (copy of the bytes,
// summary, parent index) and the user-interface thread (copying the document's bytes,
// handing the tree to the view, first paint). The peer is the summary alone.
#include "bench/formats/FormatBenchFiles.h"
#include "document/HeadlessByteStore.h"
#include "panes/NavigationModel.h"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>

using namespace orbvane;

namespace {

const std::vector<uint8_t>& PeBytes()
{
    static const std::vector<uint8_t> bytes = MakePeImage();
    return bytes;
}

const std::vector<uint8_t>& HtmlBytes()
{
    static const std::vector<uint8_t> bytes = MakeHtmlPage();
    return bytes;
}

void Summary(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    for (auto _ : state) {
        NavigationResult result = BuildNavigationTree("bench", bytes.data(), bytes.size());
        benchmark::DoNotOptimize(result.tree.roots.data());
    }
}

SnapshotPtr SnapshotOf(const std::vector<uint8_t>& bytes)
{
    HeadlessByteStore store(bytes);
    return store.TakeSnapshot();
}

void Worker(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    const SnapshotPtr snapshot = SnapshotOf(bytes);
    for (auto _ : state) {
        auto built = NavigationSnapshot::Build("bench", snapshot);
        benchmark::DoNotOptimize(built.get());
    }
}

// What the user-interface thread does per build: copy the bytes into the buffer a worker
// made ready, then take the finished tree, expand the first root and paint, and later drop
// it for the next one.
void UserInterface(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    std::shared_ptr<const NavigationSnapshot> snapshot = NavigationSnapshot::Build("bench", SnapshotOf(bytes));
    QTreeView tree;
    NavigationModel model;
    tree.setModel(&model);
    tree.setUniformRowHeights(true);
    tree.resize(300, 600);
    tree.show();
    size_t items = 0;
    for (const auto& p : snapshot->places)
        items += p.first != nullptr;
    // Where the time goes, in milliseconds per build: the copy, taking and painting the new
    // tree, dropping the old one.
    double copyMs = 0, showMs = 0, dropMs = 0;
    auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> ready(bytes.size());  // the worker's part: memory already touched
        state.ResumeTiming();
        auto t = std::chrono::steady_clock::now();
        std::memcpy(ready.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(ready.data());
        copyMs += since(t);
        t = std::chrono::steady_clock::now();
        model.SetSnapshot(snapshot);
        tree.expand(model.index(0, 0));
        QImage image = tree.grab().toImage();
        benchmark::DoNotOptimize(image.bits());
        showMs += since(t);
        t = std::chrono::steady_clock::now();
        model.SetSnapshot(nullptr);
        dropMs += since(t);
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["copy_ms"] = copyMs / n;
    state.counters["show_ms"] = showMs / n;
    state.counters["drop_ms"] = dropMs / n;
    state.counters["items"] = double(items);
}

void BM_PeSummary(benchmark::State& s) { Summary(s, PeBytes()); }
void BM_PeTreeWorker(benchmark::State& s) { Worker(s, PeBytes()); }
void BM_PeTreeUiThread(benchmark::State& s) { UserInterface(s, PeBytes()); }
void BM_HtmlSummary(benchmark::State& s) { Summary(s, HtmlBytes()); }
void BM_HtmlTreeWorker(benchmark::State& s) { Worker(s, HtmlBytes()); }
void BM_HtmlTreeUiThread(benchmark::State& s) { UserInterface(s, HtmlBytes()); }

BENCHMARK(BM_PeSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeTreeWorker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeTreeUiThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlTreeWorker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlTreeUiThread)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::pair<double, double>> milliseconds;  // real, CPU
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            milliseconds[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* measured, const char* peer) {
        auto m = reporter.milliseconds.find(measured), p = reporter.milliseconds.find(peer);
        if (m == reporter.milliseconds.end() || p == reporter.milliseconds.end())
            return;
        std::printf("%s / %s: real %.2f (%.1f ms vs %.1f ms), CPU %.2f (%.1f ms vs %.1f ms)\n", measured, peer,
                    m->second.first / p->second.first, m->second.first, p->second.first,
                    m->second.second / p->second.second, m->second.second, p->second.second);
    };
    ratio("BM_PeTreeWorker", "BM_PeSummary");
    ratio("BM_PeTreeUiThread", "BM_PeSummary");
    ratio("BM_HtmlTreeWorker", "BM_HtmlSummary");
    ratio("BM_HtmlTreeUiThread", "BM_HtmlSummary");
    return 0;
}
