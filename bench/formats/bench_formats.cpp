// Summary time for a 50 MiB PE image (many sections and imports) and a 50 MiB HTML page,
// against the time to read the same file once from the (warm) page cache.
#include "bench/formats/FormatBenchFiles.h"
#include "formats/HtmlScanner.h"
#include "formats/HtmlSummary.h"
#include "formats/PeSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace orbvane;

namespace {

// Writes the bytes to a fixed name under /tmp and returns that path; the unnamed ofstream is
// destroyed at the end of the statement, so the file is flushed and closed before the path is
// returned.
std::string WriteTemp(const char* name, const std::vector<uint8_t>& bytes)
{
    std::string path = std::string("/tmp/orbvane_bench_") + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// Holds one generated input twice: in memory for the summary and scan runs, and on disk at path
// for the read-once runs, so both measure the same content.
struct Fixture {
    std::vector<uint8_t> bytes;
    std::string path;
};

const Fixture& Pe()
{
    // Function-local static, so the image is generated and written once per process on first use,
    // and later calls reuse it; the benchmarks call Pe() before their timed loop, so generation is
    // never timed.
    static Fixture f = [] { Fixture x{MakePeImage(), {}}; x.path = WriteTemp("pe.exe", x.bytes); return x; }();
    return f;
}

const Fixture& Html()
{
    static Fixture f = [] { Fixture x{MakeHtmlPage(), {}}; x.path = WriteTemp("page.html", x.bytes); return x; }();
    return f;
}

void ReadOnce(benchmark::State& state, const Fixture& f)
{
    // Allocated once outside the loop, so each iteration times only opening the file and reading
    // it, mostly from the page cache after the first pass.
    std::vector<uint8_t> buffer(f.bytes.size());
    for (auto _ : state) {
        std::ifstream in(f.path, std::ios::binary);
        in.read(reinterpret_cast<char*>(buffer.data()), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    // Bytes per iteration times iterations, the same formula Summary uses, so the two throughputs
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

// Counts the item itself plus every descendant, recursing once per level; a root with two leaf
// children gives 1 + 1 + 1 = 3.
size_t Count(const NavigationItem& item)
{
    size_t n = 1;
    for (const NavigationItem& c : item.children)
        n += Count(c);
    return n;
}

template <typename Build>
void Summary(benchmark::State& state, const Fixture& f, Build build)
{
    size_t items = 0;
    for (auto _ : state) {
        NavigationTree tree;
        build(tree, "bench", f.bytes.data(), f.bytes.size());
        // Only the first root is counted, and at() throws std::out_of_range if the builder left
        // the tree without roots.
        items = Count(tree.roots.at(0));
        benchmark::DoNotOptimize(tree);
    }
    // Set after the loop, so it reports the count from the final iteration.
    state.counters["items"] = double(items);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_ReadPeFileOnce(benchmark::State& s) { ReadOnce(s, Pe()); }
// The cast fixes the function-pointer type, so the template parameter Build is deduced from it and
// that exact signature of BuildPeSummary is chosen.
void BM_PeSummary(benchmark::State& s) { Summary(s, Pe(), static_cast<void (*)(NavigationTree&, const std::string&, const uint8_t*, size_t)>(BuildPeSummary)); }
void BM_ReadHtmlFileOnce(benchmark::State& s) { ReadOnce(s, Html()); }
void BM_HtmlSummary(benchmark::State& s) { Summary(s, Html(), static_cast<void (*)(NavigationTree&, const std::string&, const uint8_t*, size_t)>(BuildHtmlSummary)); }
// The scan alone, without building the tree, to show where the summary's time goes.
void BM_HtmlScanOnly(benchmark::State& s)
{
    const Fixture& f = Html();
    for (auto _ : s) {
        std::deque<HtmlElement> found;
        ScanHtml(f.bytes.data(), f.bytes.size(), found);
        benchmark::DoNotOptimize(found);
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(f.bytes.size()));
}

// Milliseconds here are also the unit of the adjusted times that RatioReporter stores.
BENCHMARK(BM_ReadPeFileOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHtmlFileOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlScanOnly)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by benchmark name; if a name is reported again, the later run overwrites the earlier
    // one.
    std::map<std::string, std::pair<double, double>> milliseconds;   // real, CPU
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            milliseconds[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        // The base reporter still prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // CPU time too: on a shared machine the wall clock also measures the neighbours.
    auto ratio = [&](const char* summary, const char* read) {
        auto s = reporter.milliseconds.find(summary), r = reporter.milliseconds.find(read);
        // A benchmark left out by a filter has no entry, so its ratio line is skipped rather than
        // dividing by a missing time.
        if (s == reporter.milliseconds.end() || r == reporter.milliseconds.end())
            return;
        auto [sReal, sCpu] = s->second;
        auto [rReal, rCpu] = r->second;
        // For example, a 400 ms summary against a 20 ms read prints a real ratio of 20.00.
        std::printf("%s / %s: real %.2f (%.1f ms vs %.1f ms), CPU %.2f (%.1f ms vs %.1f ms)\n", summary, read,
                    sReal / rReal, sReal, rReal, sCpu / rCpu, sCpu, rCpu);
    };
    ratio("BM_PeSummary", "BM_ReadPeFileOnce");
    ratio("BM_HtmlSummary", "BM_ReadHtmlFileOnce");
    ratio("BM_HtmlScanOnly", "BM_ReadHtmlFileOnce");
    // Pe() and Html() return the same statics the benchmarks used, so these remove the files
    // written earlier.
    std::remove(Pe().path.c_str());
    std::remove(Html().path.c_str());
    return 0;
}
