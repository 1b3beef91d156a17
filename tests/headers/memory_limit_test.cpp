// A header run that runs out of memory says so. The allocator of this test program fails
// any request that would take the live heap past a limit, as an address-space limit would,
// and gives the memory back as it is freed; a run that hides the failure, reports an empty
// header, or dies of it fails here.
#include "headers/HeaderRun.h"
#include "headers/StructureCollector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>

namespace {
std::atomic<long long> g_limit{-1};  // bytes; -1: no limit
std::atomic<long long> g_live{0};
}  // namespace

void* operator new(std::size_t size)
{
    const long long limit = g_limit.load();
    if (limit >= 0 && g_live.load() + static_cast<long long>(size) > limit)
        throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    g_live += static_cast<long long>(malloc_usable_size(p));
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

using namespace orbvane;

TEST(HeaderRunMemory, RunningOutOfMemorySaysSoAndDeliversNothingFalse)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "orbvane-oom-XXXXXX").string();
    std::string pattern = folder;
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/many.h";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 3000; ++i)
            out << "struct S" << i << " { int a; char b[16]; struct S" << i << " *next; };\n";
    }
    CodeAnalyzer::TypeRegistry registry;
    registry.FillBuiltinTypes();
    StructureCollector collector(registry);
    // The header's text fits; what the extractor builds from it does not.
    g_limit = g_live.load() + (std::filesystem::file_size(path) * 4);
    RunHeader(path, registry, collector);
    g_limit = -1;
    std::filesystem::remove_all(pattern);

    ASSERT_EQ(collector.Diagnostics().size(), 1u);
    EXPECT_EQ(collector.Diagnostics()[0].message.rfind("out of memory while ", 0), 0u) << collector.Diagnostics()[0].message;
}
