// Header pipeline speed: loading the shipped structs folder on header threads against the
// 100 ms start-up budget, and preprocess + parse + extract + rows over a large generated
// header against a plain copy of the same bytes (the floor any pass over the text pays).
#include "headers/HeaderLoader.h"
#include "headers/HeaderRun.h"
#include "headers/StructExtractor.h"
#include "headers/StructureGrid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace orbvane;

using namespace CodeAnalyzer;

namespace {

// The macro is joined to the literal at compile time, giving an absolute path into the source
// tree.
const char* const StructsFolder = ORBVANE_SOURCE_DIR "/structs";

std::string GeneratedHeaderPath()
{
    static const std::string path = [] {
        std::string file = "/tmp/orbvane_bench_large.h";
        std::ofstream out(file, std::ios::binary);
        out << "#ifndef LARGE_H\n#define LARGE_H\ntypedef unsigned long DWORD;\ntypedef unsigned short WORD;\n";
        // Each of the 20000 records adds an anonymous struct with a union and a two-name
        // declarator, a pointer typedef, and an enum with a shift expression, so all of these
        // parser paths are exercised at scale.
        for (int i = 0; i < 20000; ++i) {
            out << "// record " << i << "\n"
                << "typedef struct {\n    DWORD Signature;   /* magic */\n    WORD Version;\n"
                << "    char Name[16];\n    union { DWORD Flags; float Ratio; } u;\n"
                << "    unsigned short Count, Limit;\n} RECORD_" << i << ", *PRECORD_" << i << ";\n"
                << "enum E" << i << " { A" << i << " = 1 << 2, B" << i << " };\n";
        }
        out << "#endif\n";
        return file;
    }();
    return path;
}

size_t FileSize(const std::string& path)
{
    // Opening at the end (ate) leaves the read position there, so tellg gives the file's length.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return size_t(in.tellg());
}

void BM_LoadStructsFolder(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh registry, grid and loader in each iteration, so nothing parsed in an earlier
        // pass is reused.
        TypeRegistry registry;
        StructureGrid grid(registry);
        HeaderLoader loader(registry, grid);
        loader.LoadStructHeaders(StructsFolder);
        // Wait blocks until the header threads finish, so the measured time includes their
        // background work.
        loader.Wait();
        benchmark::DoNotOptimize(grid.Main().Children().size());
    }
}
BENCHMARK(BM_LoadStructsFolder)->Unit(benchmark::kMillisecond);

void BM_PipelineLargeHeader(benchmark::State& state)
{
    std::string path = GeneratedHeaderPath();
    for (auto _ : state) {
        TypeRegistry registry;
        // Built-in types are filled before the run, as the pipeline needs; the folder benchmark
        // leaves this to the loader.
        registry.FillBuiltinTypes();
        StructureGrid grid(registry);
        RunHeader(path, registry, grid);
        benchmark::DoNotOptimize(grid.Main().Children().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize(path)));
}
BENCHMARK(BM_PipelineLargeHeader)->Unit(benchmark::kMillisecond);

void BM_PeerReadAndCopy(benchmark::State& state)
{
    std::string path = GeneratedHeaderPath();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        // Reading into a string and then copying it is the floor any pass over the text pays.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize(path)));
}
BENCHMARK(BM_PeerReadAndCopy)->Unit(benchmark::kMillisecond);

// Prints the two figures and their ratios to the named peers.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base table is printed first, then each run's time is captured for Finalize.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            double ms = run.GetAdjustedRealTime();  // milliseconds by the unit set above
            std::string name = run.benchmark_name();
            // Matched by substring, so names with added suffixes still match; a later run of the
            // same benchmark overwrites the earlier one.
            if (name.find("LoadStructsFolder") != std::string::npos)
                folderMs_ = ms;
            else if (name.find("PipelineLargeHeader") != std::string::npos)
                pipelineMs_ = ms;
            else if (name.find("PeerReadAndCopy") != std::string::npos)
                copyMs_ = ms;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Decimal megabytes (1e6), the same unit used in the throughput line.
        double mb = double(FileSize(GeneratedHeaderPath())) / 1e6;
        std::printf("\nstructs folder load: %.2f ms (budget 100 ms: %.2fx of budget)\n", folderMs_, folderMs_ / 100.0);
        // For example, 12 MB in 600 ms is 20 MB/s; with a 6 ms copy at 2000 MB/s, the ratio is
        // 100.0x.
        std::printf("pipeline over %.1f MB header: %.1f MB/s; read+copy peer: %.1f MB/s; pipeline/peer time ratio %.1fx\n",
                    mb, mb / (pipelineMs_ / 1000.0), mb / (copyMs_ / 1000.0), pipelineMs_ / copyMs_);
    }

private:
    // copyMs_ starts at 1, so the final division never divides by zero when the peer benchmark was
    // filtered out.
    double folderMs_ = 0, pipelineMs_ = 0, copyMs_ = 1;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
