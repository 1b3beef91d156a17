// Header runs on worker threads: the shipped structs folder, includes and delivery.
#include "headers/HeaderLoader.h"
#include "headers/HeaderRun.h"
#include "headers/StructExtractor.h"
#include "headers/StructureGrid.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <strings.h>

#include <filesystem>
#include <stdlib.h>

using namespace orbvane;

using namespace CodeAnalyzer;

namespace {

// Binary mode keeps bytes such as "\r\n" as written. The temporary stream is flushed and closed at
// the end of the statement, so the file is complete before its path is returned.
std::string WriteFile(const ScratchDir& dir, const std::string& name, const std::string& text)
{
    std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Joins the diagnostics one per line as "path: message". Comparing the result with "" makes a
// failing test print every diagnostic.
std::string Describe(const std::vector<StructureGrid::Diagnostic>& diagnostics)
{
    std::string text;
    for (const auto& d : diagnostics)
        text += d.path + ": " + d.message + "\n";
    return text;
}

// Linear search over the grid's top-level rows; returns the first row whose caption matches, or
// nullptr.
const CZqPropertyGridItemBase* TopRow(const StructureGrid& grid, const std::string& caption)
{
    for (const auto& row : grid.Main().Children())
        if (row->GetCaption() == caption)
            return row.get();
    return nullptr;
}

TEST(HeaderLoader, ShippedStructsFolderLoadsWithoutDiagnostics)
{
    TypeRegistry registry;
    StructureGrid grid(registry);
    {
        // The loader lives in its own block, so it is gone before the grid is read; Wait first
        // lets every queued header finish.
        HeaderLoader loader(registry, grid);
        loader.LoadStructHeaders(ORBVANE_SOURCE_DIR "/structs");
        loader.Wait();
    }
    EXPECT_EQ(Describe(grid.Diagnostics()), "");
    // Each value reads "struct(N)" with the structure's byte size; for example IMAGE_DOS_HEADER
    // covers 64 bytes.
    const std::pair<const char*, const char*> sizes[] = {
        {"IMAGE_DOS_HEADER", "struct(64)"},        {"IMAGE_FILE_HEADER", "struct(20)"},
        {"IMAGE_OPTIONAL_HEADER32", "struct(224)"}, {"IMAGE_OPTIONAL_HEADER64", "struct(240)"},
        {"IMAGE_NT_HEADERS32", "struct(248)"},      {"IMAGE_SECTION_HEADER", "struct(40)"},
        {"IMAGE_IMPORT_DESCRIPTOR", "struct(20)"},  {"IMAGE_EXPORT_DIRECTORY", "struct(40)"},
        {"BITMAPFILEHEADER", "struct(14)"},         {"ZIP_LOCAL_FILE_HEADER", "struct(30)"},
        {"Elf64_Ehdr", "struct(64)"},               {"PNG_IHDR", "struct(13)"},
    };
    for (const auto& s : sizes) {
        const auto* row = TopRow(grid, s.first);
        ASSERT_TRUE(row) << s.first;
        EXPECT_EQ(row->GetValue(), s.second) << s.first;
    }
    // Sorted by caption, case-insensitively.
    const auto& rows = grid.Main().Children();
    // Checking each adjacent pair with strcasecmp <= 0 proves the whole list is in
    // case-insensitive order.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(strcasecmp(rows[i - 1]->GetCaption().c_str(), rows[i]->GetCaption().c_str()), 0);
}

TEST(HeaderLoader, DosHeaderOverBytes)
{
    TypeRegistry registry;
    StructureGrid grid(registry);
    {
        HeaderLoader loader(registry, grid);
        loader.LoadStructHeaders(ORBVANE_SOURCE_DIR "/structs");
        loader.Wait();
    }
    // 64 zero bytes cover exactly the DOS header, so every member reads a defined value.
    std::vector<uint8_t> bytes(64, 0);
    // The first member reads these bytes little-endian: 'M' (77) + 'Z' (90) * 256 = 23117, which
    // the value text shows alongside the characters.
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // e_lfanew sits at offset 60; with its other three bytes zero it reads 0x80 = 128.
    bytes[60] = 0x80;
    grid.Refresh(bytes.data(), bytes.size(), {});
    const auto* dos = TopRow(grid, "IMAGE_DOS_HEADER");
    ASSERT_TRUE(dos);
    EXPECT_EQ(dos->Children().front()->GetValue(), "23117 (\"MZ\")");
    EXPECT_EQ(dos->Children().back()->GetCaption(), "e_lfanew");
    EXPECT_EQ(dos->Children().back()->GetValue(), "128");
    EXPECT_EQ(dos->Children().back()->GetOffset(), 60);
}

TEST(HeaderRun, IncludesFromTheHeadersFolderAndReportsFailures)
{
    ScratchDir dir;
    // The include guard makes the second #include of sub.h add nothing, so U16 is defined once.
    WriteFile(dir, "sub.h", "#ifndef SUB_H\n#define SUB_H\ntypedef unsigned short U16;\n#endif\n");
    // main.h uses "\r\n" line ends; "#if 0" hides Hidden, and Shown uses U16 from sub.h.
    std::string main = WriteFile(dir, "main.h",
                                 "#include \"sub.h\"\r\n#include \"sub.h\"\r\n#if 0\nstruct Hidden { int x; };\n#endif\n"
                                 "struct Shown { U16 a; };\n");
    std::string bad = WriteFile(dir, "bad.h",
                                "\xEF\xBB\xBFstruct Good { int x; };\n// caf\xC3\xA9\nstruct Bad { int x; int a[1/0]; char c; };\n"
                                "class K : public B { int y; };\nstruct After { char \xC3\xA9; int y; };\n"
                                "struct Last { char *p; };\n");
    // missing.h is never written, so its run reads a path that does not exist.
    std::string missing = dir.file("missing.h");

    TypeRegistry registry;
    // The builtin types are filled before any header runs.
    registry.FillBuiltinTypes();
    StructureGrid grid(registry);
    RunHeader(main, registry, grid);
    RunHeader(bad, registry, grid);
    RunHeader(missing, registry, grid);
    // One unreadable declaration costs that declaration: the rest of the header loads.
    std::vector<std::string> captions;
    for (const auto& row : grid.Main().Children())
        captions.push_back(row->GetCaption());
    // Rows are sorted by caption. Hidden (behind "#if 0") and K do not appear, while After still
    // does despite the diagnostic on its line.
    EXPECT_EQ(captions, (std::vector<std::string>{"After", "Bad", "Good", "Last", "Shown"}));
    // Bad keeps int x at 0 and char c at 4, and the size 5 is padded to 4-byte alignment, giving
    // 8.
    EXPECT_EQ(grid.Main().Children()[1]->GetValue(), "struct(8)") << "Bad keeps x and c";
    // Shown holds a single U16, so its size is 2.
    EXPECT_EQ(grid.Main().Children()[4]->GetValue(), "struct(2)");
    auto diagnostics = grid.Diagnostics();
    ASSERT_EQ(diagnostics.size(), 3u);
    EXPECT_EQ(diagnostics[0].path, bad);
    EXPECT_EQ(diagnostics[0].message.substr(0, 8), "line 3: ") << diagnostics[0].message;
    EXPECT_EQ(diagnostics[1].message.substr(0, 8), "line 4: ") << diagnostics[1].message;
    EXPECT_EQ(diagnostics[2].message.substr(0, 8), "line 5: ") << diagnostics[2].message;
}

TEST(HeaderLoader, ThreadsDeliverOneAtATime)
{
    class CountingReceiver : public IHeaderReceiver {
    public:
        void AddStructures(const std::string&, const StructureList& topLevel) override
        {
            // The post-increment returns 0 only when no other delivery is under way; an
            // overlapping call would see 1.
            EXPECT_EQ(inside++, 0);
            count += topLevel.size();
            --inside;
        }
        void ReportError(const std::string&, const std::string& message) override { errors.insert(message); }
        int inside = 0;
        size_t count = 0;
        std::set<std::string> errors;
    };
    ScratchDir dir;
    std::vector<std::string> paths;
    // 16 files of 50 structs each, so the total expected is 16 * 50 = 800.
    for (int i = 0; i < 16; ++i) {
        std::string text;
        for (int j = 0; j < 50; ++j)
            text += "struct S" + std::to_string(i) + "_" + std::to_string(j) + " { int a; char b[4]; };\n";
        paths.push_back(WriteFile(dir, "h" + std::to_string(i) + ".h", text));
    }
    TypeRegistry registry;
    registry.FillBuiltinTypes();
    CountingReceiver receiver;
    {
        // The block ends the loader's life before the counts are read.
        HeaderLoader loader(registry, receiver);
        for (const auto& p : paths)
            loader.ParseHeaderFile(p);
        loader.Wait();
    }
    EXPECT_EQ(receiver.count, 16u * 50u);
    EXPECT_TRUE(receiver.errors.empty());
}

TEST(HeaderLoader, ShutdownDropsUndeliveredResults)
{
    class Receiver : public IHeaderReceiver {
    public:
        void AddStructures(const std::string&, const StructureList&) override { ++delivered; }
        void ReportError(const std::string&, const std::string&) override {}
        // The counter is atomic because deliveries may come from worker threads.
        std::atomic<int> delivered{0};
    } receiver;
    TypeRegistry registry;
    {
        HeaderLoader loader(registry, receiver);
        // Eight requests with no Wait, so the destructor at the end of the block meets work still
        // in progress.
        for (int i = 0; i < 8; ++i)
            loader.ParseHeaderFile(ORBVANE_SOURCE_DIR "/structs/PortableExecutable.h");
    }  // the destructor waits for every thread and lets none deliver afterwards
    // Each request delivers at most once; fewer than 8 is allowed, because results still pending
    // at shutdown are dropped.
    EXPECT_LE(receiver.delivered, 8);
}

} // namespace
