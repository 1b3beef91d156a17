// The compiler front end on windows.h with mingw-w64's headers (both Windows targets): a cold
// parse against loading the same type model from the cache, and the cached load against the
// 100 ms start-up budget. Prints the times and the ratios.
#include "headers/ClangFrontEnd.h"
#include "headers/StructureCollector.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace orbvane;
using namespace orbvane::CodeAnalyzer;

namespace {

const char kMingw[] = "/usr/share/mingw-w64/include";

struct Setup {
    std::string folder = (std::filesystem::temp_directory_path() / "orbvane_bench_compiler").string();
    std::string header = folder + "/win.h";
    std::string cache = folder + "/cache";
    Setup()
    {
        std::filesystem::create_directories(cache);
        std::ofstream(header) << "#include <windows.h>\n#include <winternl.h>\n#include <dbghelp.h>\n";
    }
};

const Setup& TheSetup()
{
    static const Setup setup;
    return setup;
}

// One run into a fresh registry, delivering rows as the pane does; the structures delivered.
size_t Run(LayoutTarget target, bool cached, bool* fromCache)
{
    TypeRegistry registry;
    registry.SetTarget(target);
    StructureCollector collector(registry);
    CompilerSettings settings;
    settings.target = target;
    settings.includeFolders = {kMingw};
    if (cached)
        settings.cacheFolder = TheSetup().cache;
    RunHeaderWithCompiler(TheSetup().header, settings, registry, collector, nullptr, fromCache);
    return collector.Entries().size();
}

void Cold(benchmark::State& state)
{
    const auto target = LayoutTarget(state.range(0));
    size_t records = 0;
    for (auto _ : state)
        records = Run(target, false, nullptr);
    state.counters["records"] = double(records);
}

void FromCache(benchmark::State& state)
{
    const auto target = LayoutTarget(state.range(0));
    bool fromCache = false;
    Run(target, true, &fromCache);  // writes the cache when it is not there yet
    size_t records = 0;
    for (auto _ : state) {
        records = Run(target, true, &fromCache);
        if (!fromCache)
            state.SkipWithError("the cache did not serve the run");
    }
    state.counters["records"] = double(records);
}

double Seconds(LayoutTarget target, bool cached)
{
    bool fromCache = false;
    const auto start = std::chrono::steady_clock::now();
    Run(target, cached, &fromCache);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

BENCHMARK(Cold)->Arg(int(LayoutTarget::Win32))->Arg(int(LayoutTarget::Win64))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FromCache)->Arg(int(LayoutTarget::Win32))->Arg(int(LayoutTarget::Win64))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!CompilerFrontEndAvailable() || !std::filesystem::exists(std::string(kMingw) + "/windows.h")) {
        std::fprintf(stderr, "bench_compiler_headers: needs libclang and mingw-w64's headers (%s)\n", kMingw);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (LayoutTarget target : {LayoutTarget::Win32, LayoutTarget::Win64}) {
        Seconds(target, true);  // the cache is there
        const double cold = Seconds(target, false);
        const double cached = Seconds(target, true);
        std::printf("%s: cold %.0f ms, from the cache %.1f ms: %.1fx faster; %.2f of the 100 ms start-up budget\n",
                    target == LayoutTarget::Win64 ? "win64" : "win32", cold * 1000, cached * 1000, cold / cached,
                    cached / 0.1);
    }
    return 0;
}
