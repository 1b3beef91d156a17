// The compiler front end against the compiler itself: every size, offset and bit position it
// delivers must be what a separate run of the clang executable computes for the same target.
#include "headers/ClangFrontEnd.h"
#include "headers/HeaderRun.h"
#include "headers/StructLayout.h"
#include "headers/StructureCollector.h"
#include "headers/TypeModelCache.h"
#include "tests/headers/CompilerProbe.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace orbvane;
using namespace orbvane::CodeAnalyzer;
using orbvane::test::ProbeLayouts;
using orbvane::test::ScratchFolder;

namespace {

const char kMingwInclude[] = "/usr/share/mingw-w64/include";

// Two checks must both pass: the front end must be built with libclang, and a separate clang
// executable must be on PATH for the probe to compare with. If either is missing,
// SKIP_OR_FAIL_ON_CI skips the test, or fails it on CI. The do/while(0) wrapper lets the macro act
// as one statement, even after an unbraced if.
#define REQUIRE_COMPILER()                                                                     \
    do {                                                                                       \
        if (!CompilerFrontEndAvailable())                                                      \
            SKIP_OR_FAIL_ON_CI(CompilerFrontEndMissingReason());                               \
        if (orbvane::test::ClangExecutable().empty())                                          \
            SKIP_OR_FAIL_ON_CI("no clang executable to compare with (Debian package clang)"); \
    } while (0)

// Pairs the front end's target with the clang flags that name the same machine, so both sides lay
// out records for one ABI. The name labels each pass through SCOPED_TRACE.
struct Target {
    LayoutTarget target;
    const char* name;
    const char* probeArgs;  // the clang executable's own spelling of the same machine
};

// The Windows entries use mingw-w64 triples with -mms-bitfields, so the probe's bit-fields follow
// the Microsoft rules too. Host passes no flags, so clang's default target matches the front end's
// host layout. Tests that include windows.h skip Host.
const Target kTargets[] = {
    {LayoutTarget::Win32, "win32", "-target i686-w64-mingw32 -mms-bitfields -fms-extensions"},
    {LayoutTarget::Win64, "win64", "-target x86_64-w64-mingw32 -mms-bitfields -fms-extensions"},
    {LayoutTarget::Host, "host", ""},
};

// Runs one header through the compiler front end at construction and keeps what it delivered. The
// collector is declared after the registry because it is built with a reference to it, and members
// are initialised in declaration order.
struct CompilerRun {
    TypeRegistry registry;
    StructureCollector collector{registry};

    // The settings are built by a lambda that is called immediately, and the constructor hands
    // them to the other constructor. The includes are taken by value and moved into the settings.
    CompilerRun(const std::string& header, LayoutTarget target, std::vector<std::string> includes = {})
        : CompilerRun(header, [&] {
              CompilerSettings settings;
              settings.target = target;
              settings.includeFolders = std::move(includes);
              return settings;
          }())
    {
    }
    CompilerRun(const std::string& header, const CompilerSettings& settings)
    {
        // The target is set before the builtin types are filled, so any target-dependent builtin
        // sizes come from the chosen target.
        registry.SetTarget(settings.target);
        registry.FillBuiltinTypes();
        // RunHeaderWithCompiler writes fromCache through the last argument. The cache tests read
        // it to tell a parse from a cache load.
        RunHeaderWithCompiler(header, settings, registry, collector, nullptr, &fromCache);
    }
    // Declared below the constructor, but every member is initialised before the constructor body
    // runs. So this false is in place before the call writes to it, and the call's value is not
    // overwritten.
    bool fromCache = false;

    // Looks up the name in the registry first, so a typedef name such as IN_T finds the entry of
    // its record _IN. It then also matches by record name. The result is null when neither
    // matches, which is how the Tagless test rejects PTagless.
    const StructureCollector::Entry* Find(const std::string& name) const
    {
        const auto wanted = registry.FindStruct(name);
        for (const auto& entry : collector.Entries())
            if (entry.structure == wanted || entry.structure->name == name)
                return &entry;
        return nullptr;
    }

    std::string Errors() const
    {
        // One "path:line: message" line for each diagnostic. An empty string means none, and the
        // tests compare against "" so a failure prints every diagnostic.
        std::string text;
        for (const auto& d : collector.Diagnostics())
            text += d.path + ":" + std::to_string(d.line) + ": " + d.message + "\n";
        return text;
    }
};

// The member of that name (direct members only) with its layout.
bool MemberAt(const Struct& record, const std::string& name, const MemberLayout*& placed)
{
    // index counts only MemberKind objects, because compilerLayout->members holds one layout for
    // each member, not one for each object. Other objects are skipped without advancing it. Only
    // direct members are found, so Nested's anonymous-union a and b cannot be looked up.
    size_t index = 0;
    for (const auto& object : record.members) {
        if (object->GetKind() != StructObject::MemberKind)
            continue;
        if (static_cast<const Member&>(*object).name == name) {
            placed = &record.compilerLayout->members.at(index);
            return true;
        }
        ++index;
    }
    return false;
}

// Each record covers a different layout rule: padding (Basic), mixed bit-field types with ":0"
// (Bits), a union, long, wchar_t and long double (sizes that differ by target), pack(1), a tagless
// typedef with a pointer typedef, and an enum member.
const char kSmallHeader[] = R"(#include <stddef.h>
struct Basic { char c; int i; short s; double d; };
struct Bits { unsigned a : 3; unsigned b : 7; short c : 4; char d; unsigned long long e : 40; int : 0; char f; };
union U { char c[5]; int i; };
struct Nested {
    struct Inner { char x; long long y; } in;
    union { short a; int b; };
    int tail[3][2];
    struct Basic arr[2];
    long l;
    void *p;
    wchar_t w;
    long double ld;
};
#pragma pack(push, 1)
struct Packed { char c; int i; short s; };
#pragma pack(pop)
typedef struct { char name[16]; void (*callback)(int); } Tagless, *PTagless;
enum Small { SmallA = 1, SmallB = 2 };
struct WithEnum { char c; enum Small e; };
)";

// Every record's size and every plain member's offset, for every target.
TEST(CompilerFrontEnd, LayoutsMatchTheCompiler)
{
    REQUIRE_COMPILER();
    ScratchFolder dir;
    const std::string header = dir.write("small.h", kSmallHeader);
    // Only members that offsetof can name are listed. Bits leaves out its bit-fields, which the
    // bit-position check below covers, and Nested leaves out its anonymous-union members. In C,
    // struct Inner, declared inside Nested, has file scope, so the probe can write "struct Inner".
    const std::vector<std::pair<std::string, std::vector<std::string>>> records = {
        {"Basic", {"c", "i", "s", "d"}},
        {"Bits", {"d", "f"}},
        {"U", {"c", "i"}},
        {"Nested", {"in", "tail", "arr", "l", "p", "w", "ld"}},
        {"Packed", {"c", "i", "s"}},
        {"Tagless", {"name", "callback"}},
        {"WithEnum", {"c", "e"}},
        {"Inner", {"x", "y"}},
    };
    std::vector<std::pair<std::string, std::string>> probes;
    for (const auto& [record, members] : records) {
        // Tagless has only a typedef name and U is a union, so each needs its own spelling. For
        // example, "Basic" gives probes "Basic__size" = sizeof(struct Basic) and "Basic_c" =
        // offsetof(struct Basic, c).
        const std::string type = record == "Tagless" ? record : (record == "U" ? "union U" : "struct " + record);
        probes.push_back({record + "__size", "sizeof(" + type + ")"});
        for (const auto& m : members)
            probes.push_back({record + "_" + m, "offsetof(" + type + ", " + m + ")"});
    }
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        // A separate clang run for each target. When ok is false, clang exited nonzero and the log
        // holds its output.
        const auto expected = ProbeLayouts(dir, header, t.probeArgs, probes);
        ASSERT_TRUE(expected.ok) << expected.log;
        CompilerRun run(header, t.target);
        EXPECT_EQ(run.Errors(), "");
        for (const auto& [record, members] : records) {
            const auto* entry = run.Find(record);
            ASSERT_NE(entry, nullptr) << record;
            ASSERT_TRUE(entry->structure->compilerLayout) << record;
            EXPECT_EQ(entry->structure->compilerLayout->size, expected.values.at(record + "__size")) << record;
            // The row the pane shows must report the same size as the layout, not just the layout
            // itself.
            EXPECT_EQ(entry->row->GetSize(), uint64_t(expected.values.at(record + "__size"))) << record;
            for (const auto& m : members) {
                const MemberLayout* placed = nullptr;
                ASSERT_TRUE(MemberAt(*entry->structure, m, placed)) << record << "." << m;
                EXPECT_EQ(placed->offset, expected.values.at(record + "_" + m)) << record << "." << m;
            }
        }
        // Every bit-field of Bits where the compiler's own layout dump puts it.
        const auto* bits = run.Find("Bits");
        ASSERT_NE(bits, nullptr);
        // Compared in bits: offset × 8 + bitOffset against the dump's byte × 8 + first bit. For b
        // under the Microsoft rules that is 0 × 8 + 3 = 3. d and f are plain members and are
        // checked with offsetof above.
        for (const char* m : {"a", "b", "c", "e"}) {
            const MemberLayout* placed = nullptr;
            ASSERT_TRUE(MemberAt(*bits->structure, m, placed)) << m;
            ASSERT_TRUE(expected.bitPositions.count(std::string("Bits.") + m)) << m << "\n" << expected.log;
            EXPECT_EQ(placed->offset * 8 + placed->bitOffset, expected.bitPositions.at(std::string("Bits.") + m)) << m;
        }
    }
}

// On Windows, bit-fields follow the Microsoft rules whatever the compiler's default: a member
// of another type size opens a new unit. By hand: a and b share the 4-byte unit at 0 (bits
// 0-2 and 3-9); c (short) opens a 2-byte unit at 4; d sits at 6; e (8-byte type) opens a unit
// at 8; ":0" closes it, so f lands at 16 and the size is 24 (8-byte alignment).
TEST(CompilerFrontEnd, WindowsBitFieldsFollowTheMicrosoftRules)
{
    REQUIRE_COMPILER();
    ScratchFolder dir;
    const std::string header = dir.write("small.h", kSmallHeader);
    for (LayoutTarget target : {LayoutTarget::Win32, LayoutTarget::Win64}) {
        CompilerRun run(header, target);
        const auto* bits = run.Find("Bits");
        ASSERT_NE(bits, nullptr);
        struct Case {
            const char* name;
            int64_t offset, size;
            int32_t bit;
        };
        // size is the size of the storage unit, not the bit width: a and b both report the 4-byte
        // unit.
        for (const Case& c : {Case{"a", 0, 4, 0}, Case{"b", 0, 4, 3}, Case{"c", 4, 2, 0}, Case{"e", 8, 8, 0}}) {
            const MemberLayout* placed = nullptr;
            ASSERT_TRUE(MemberAt(*bits->structure, c.name, placed));
            EXPECT_EQ(placed->offset, c.offset) << c.name;
            EXPECT_EQ(placed->size, c.size) << c.name;
            EXPECT_EQ(placed->bitOffset, c.bit) << c.name;
        }
        EXPECT_EQ(bits->structure->compilerLayout->size, 24);
    }
}

// The rows the pane shows read the compiler's layout: a bit-field, a nested record, a pointer
// of the target's size, and typedef names that find the record.
TEST(CompilerFrontEnd, RowsReadTheCompilersLayout)
{
    REQUIRE_COMPILER();
    ScratchFolder dir;
    const std::string header = dir.write("small.h", kSmallHeader);
    CompilerRun run(header, LayoutTarget::Win64);
    const auto* bits = run.Find("Bits");
    ASSERT_NE(bits, nullptr);
    // a = 5 (bits 0-2), b = 100 (bits 3-9): 5 | 100 << 3 = 0x325; c = -3 in bits 0-3 of 4..5.
    std::vector<uint8_t> bytes(24, 0);
    // Little-endian 0325h: a = 325h & 7 = 5, and b = (325h >> 3) & 7Fh = 64h = 100.
    bytes[0] = 0x25;
    bytes[1] = 0x03;
    // c = -3 in 4 bits is 1101b = 0Dh, in the low bits of the short at 4.
    bytes[4] = 0x0D;
    // 'Q' is 81, which d must show.
    bytes[6] = 'Q';
    ValueDisplayOptions options;
    const uint8_t* cursor = bytes.data();
    bits->row->Update(cursor, bytes.data() + bytes.size(), options);
    std::map<std::string, std::string> values;
    for (const auto& child : bits->row->Children())
        values[child->GetCaption()] = child->GetValue();
    // Only the leading characters are compared, so any text the display adds after the number does
    // not matter.
    EXPECT_EQ(values["a"].substr(0, 1), "5") << values["a"];
    EXPECT_EQ(values["b"].substr(0, 3), "100") << values["b"];
    EXPECT_EQ(values["c"].substr(0, 2), "-3") << values["c"];
    EXPECT_EQ(values["d"].substr(0, 2), "81") << values["d"];

    // If PTagless resolved to a record, tagless is set to null and the assertion below fails with
    // its message. Otherwise the entry of Tagless is used.
    const auto* tagless = run.Find("PTagless") ? nullptr : run.Find("Tagless");
    ASSERT_NE(tagless, nullptr) << "a pointer typedef names no record";
    ASSERT_EQ(tagless->row->Children().size(), 2u);
    // name[16] fills bytes 0 to 15, so the 8-byte-aligned callback pointer lands at 16.
    EXPECT_EQ(tagless->row->Children()[1]->GetOffset(), 16);
    EXPECT_EQ(tagless->row->Children()[1]->GetSize(), 8u) << "a 64-bit pointer";
    EXPECT_TRUE(run.registry.IsPointer("PTagless"));

    const auto* nested = run.Find("Nested");
    ASSERT_NE(nested, nullptr);
    const auto& in = *nested->row->Children().at(0);
    EXPECT_EQ(in.GetCaption(), "in");
    ASSERT_EQ(in.Children().size(), 2u);
    // char x pads to the 8-byte alignment of long long, so y sits at 8.
    EXPECT_EQ(in.Children()[1]->GetOffset(), 8) << "y inside in";
}

// Diagnostics name the file and line; a missing include or a bad declaration costs only
// itself, and what the compiler could read is still delivered.
TEST(CompilerFrontEnd, DiagnosticsCarryFileAndLineAndTheRestIsDelivered)
{
    REQUIRE_COMPILER();
    ScratchFolder dir;
    const std::string header = dir.write("bad.h",
                                         "#include <no_such_header_anywhere.h>\n"
                                         "struct Good { int a; char b; };\n"
                                         "struct Bad { unknown_t x; int y; };\n");
    // The missing include and the unknown type must not stop Good from being delivered.
    CompilerRun run(header, LayoutTarget::Win32);
    ASSERT_NE(run.Find("Good"), nullptr);
    // int at 0 and char at 4 give 5 bytes, rounded up to int alignment: 8.
    EXPECT_EQ(run.Find("Good")->structure->compilerLayout->size, 8);
    const auto& diagnostics = run.collector.Diagnostics();
    ASSERT_GE(diagnostics.size(), 2u) << run.Errors();
    EXPECT_EQ(diagnostics[0].path, header);
    EXPECT_EQ(diagnostics[0].line, 1);
    EXPECT_NE(diagnostics[0].message.find("no_such_header_anywhere.h"), std::string::npos);
    // The line-3 diagnostic may be anywhere in the list, so every entry is searched.
    bool line3 = false;
    for (const auto& d : diagnostics)
        line3 = line3 || (d.line == 3 && d.message.find("unknown_t") != std::string::npos);
    EXPECT_TRUE(line3) << run.Errors();

    // A file that does not exist is said to be so, not read as an empty header.
    CompilerRun missing(dir.file("absent.h"), LayoutTarget::Win32);
    EXPECT_TRUE(missing.collector.Entries().empty());
    EXPECT_FALSE(missing.collector.Diagnostics().empty());
}

// The two front ends hold the same promise for what the pipeline reads: the same records with
// the same sizes and member offsets, so the pane and orbvane-cli struct work on either.
TEST(CompilerFrontEnd, AgreesWithThePipelineOnWhatBothRead)
{
    REQUIRE_COMPILER();
    ScratchFolder dir;
    const std::string header = dir.write("both.h",
                                         "struct A { char c; int i; short s; char t[3]; };\n"
                                         "struct B { struct A a; double d; unsigned x : 3; unsigned y : 30; };\n"
                                         "union C { int i; char c[6]; };\n"
                                         "#pragma pack(push, 2)\n"
                                         "struct D { char c; int i; };\n"
                                         "#pragma pack(pop)\n"
                                         "typedef struct E { char c; void* p; } E, *PE;\n");
    for (LayoutTarget target : {LayoutTarget::Win32, LayoutTarget::Win64}) {
        TypeRegistry pipelineRegistry;
        pipelineRegistry.SetTarget(target);
        StructureCollector pipeline(pipelineRegistry);
        // This is the pipeline's own reading of the header, in its own registry for the same
        // target. Its entries are matched by name against the compiler run below.
        RunHeadersInOrder({header}, pipelineRegistry, pipeline);
        ASSERT_TRUE(pipeline.Diagnostics().empty());
        CompilerRun compiler(header, target);
        ASSERT_EQ(compiler.Errors(), "");
        ASSERT_EQ(pipeline.Entries().size(), compiler.collector.Entries().size());
        // LayoutEngine gives the pipeline's layout, to be compared with the compiler's. For
        // example, D under pack(2) puts i at 2 and has size 6.
        LayoutEngine engine(target, &pipelineRegistry);
        for (const auto& entry : pipeline.Entries()) {
            SCOPED_TRACE(entry.structure->name);
            const auto* other = compiler.Find(entry.structure->name);
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(engine.Layout(*entry.structure).size, other->structure->compilerLayout->size);
            const auto& mine = engine.Layout(*entry.structure).members;
            const auto& theirs = other->structure->compilerLayout->members;
            ASSERT_EQ(mine.size(), theirs.size());
            for (size_t i = 0; i < mine.size(); ++i) {
                EXPECT_EQ(mine[i].offset, theirs[i].offset) << i;
                EXPECT_EQ(mine[i].bitOffset, theirs[i].bitOffset) << i;
            }
            // The rows are compared in order by caption, offset and size, so the pane shows the
            // same tree whichever front end built it.
            ASSERT_EQ(entry.row->Children().size(), other->row->Children().size());
            for (size_t i = 0; i < entry.row->Children().size(); ++i) {
                EXPECT_EQ(entry.row->Children()[i]->GetCaption(), other->row->Children()[i]->GetCaption());
                EXPECT_EQ(entry.row->Children()[i]->GetOffset(), other->row->Children()[i]->GetOffset());
                EXPECT_EQ(entry.row->Children()[i]->GetSize(), other->row->Children()[i]->GetSize());
            }
        }
    }
}

// The Windows SDK as analysts have it on Linux (mingw-w64's headers), against the clang
// executable for the same mingw-w64 triples.
TEST(CompilerFrontEnd, WindowsHeadersGiveTheCompilersSizes)
{
    REQUIRE_COMPILER();
    struct stat info {};
    // The skip reason names the package that provides these headers.
    if (::stat((std::string(kMingwInclude) + "/windows.h").c_str(), &info) != 0)
        SKIP_OR_FAIL_ON_CI("mingw-w64's headers are missing (Debian package mingw-w64-common)");
    ScratchFolder dir;
    const std::string header = dir.write("win.h", "#include <windows.h>\n#include <winternl.h>\n");
    // The ImageBase probe uses a nested designator in offsetof to get the offset from the start of
    // IMAGE_NT_HEADERS64.
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"IMAGE_NT_HEADERS64", "sizeof(IMAGE_NT_HEADERS64)"},
        {"IMAGE_NT_HEADERS32", "sizeof(IMAGE_NT_HEADERS32)"},
        {"CONTEXT", "sizeof(CONTEXT)"},
        {"UNICODE_STRING", "sizeof(UNICODE_STRING)"},
        {"PEB", "sizeof(PEB)"},
        {"ImageBase", "offsetof(IMAGE_NT_HEADERS64, OptionalHeader.ImageBase)"},
    };
    for (const Target& t : kTargets) {
        // Host has no flags that make windows.h build for a Windows target, so only the mingw-w64
        // targets run.
        if (t.target == LayoutTarget::Host)
            continue;
        SCOPED_TRACE(t.name);
        const auto expected = ProbeLayouts(dir, header, std::string(t.probeArgs) + " -I " + kMingwInclude, probes);
        ASSERT_TRUE(expected.ok) << expected.log.substr(0, 2000);
        CompilerRun run(header, t.target, {kMingwInclude});
        EXPECT_EQ(run.Errors(), "");
        // More than a thousand entries shows that the SDK headers were actually read, not cut
        // short early.
        EXPECT_GT(run.collector.Entries().size(), 1000u);
        for (const char* name : {"IMAGE_NT_HEADERS64", "IMAGE_NT_HEADERS32", "CONTEXT", "UNICODE_STRING", "PEB"}) {
            const auto* entry = run.Find(name);
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(entry->structure->compilerLayout->size, expected.values.at(name)) << name;
            EXPECT_EQ(entry->row->GetSize(), uint64_t(expected.values.at(name))) << name;
        }
        // Laid over bytes: ImageBase reads the 8 bytes where the compiler puts it.
        const auto* nt = run.Find("IMAGE_NT_HEADERS64");
        // The bytes are sized by the row so that Update sees the whole record.
        std::vector<uint8_t> bytes(nt->row->GetSize(), 0);
        const long long imageBase = expected.values.at("ImageBase");
        // 'P' (50h) then 'E' (45h) read as the little-endian 4550h that Signature must show.
        bytes[0] = 'P';
        bytes[1] = 'E';
        // 40h at byte 4 of a little-endian 8-byte value gives 40h << 32, shown as "4000000000h".
        bytes[imageBase + 4] = 0x40;  // 0x140000000
        bytes[imageBase + 0] = 0x00;
        const uint8_t* cursor = bytes.data();
        ValueDisplayOptions options;
        options.hexadecimal = true;
        nt->row->Update(cursor, bytes.data() + bytes.size(), options);
        const CZqPropertyGridItemBase* optional = nullptr;
        for (const auto& child : nt->row->Children())
            if (child->GetCaption() == "OptionalHeader")
                optional = child.get();
        ASSERT_NE(optional, nullptr);
        const CZqPropertyGridItemBase* base = nullptr;
        for (const auto& child : optional->Children())
            if (child->GetCaption() == "ImageBase")
                base = child.get();
        ASSERT_NE(base, nullptr);
        // The expected value is offsetof from the record start, so a nested row's offset counts
        // from the outer record, not from OptionalHeader.
        EXPECT_EQ(base->GetOffset(), imageBase);
        EXPECT_EQ(base->GetValue(), "4000000000h");
        EXPECT_EQ(nt->row->Children()[0]->GetValue(), "4550h");
    }
}

}  // namespace

namespace {

// Settings with a cache folder. Only the target and the cache folder are set.
CompilerSettings Cached(const std::string& cache, LayoutTarget target)
{
    CompilerSettings settings;
    settings.target = target;
    settings.cacheFolder = cache;
    return settings;
}

// A CompilerRun that reads and writes the cache in the given folder, with Win64 as the default
// target.
struct CachedRun : CompilerRun {
    CachedRun(const std::string& header, const std::string& cache, LayoutTarget target = LayoutTarget::Win64)
        : CompilerRun(header, Cached(cache, target))
    {
    }
};

}  // namespace

// A second run of an unchanged header comes from the cache with the same records, layouts
// and names; a change to any file it included, or another target, parses again.
TEST(CompilerFrontEnd, TheCacheServesUnchangedHeadersOnly)
{
    REQUIRE_COMPILER();
    ScratchFolder dir;
    const std::string cache = dir.file("cache");
    std::filesystem::create_directories(cache);
    // _IN is short s at 0 and long long q at 8, so its size is 16.
    dir.write("inner.h", "typedef struct _IN { short s; long long q; } IN_T, *PIN_T;\n");
    const std::string header = dir.write("outer.h", "#include \"inner.h\"\n"
                                                    "struct OUT { char c; IN_T in[2]; unsigned f : 5; };\n");
    // The first run finds the cache folder empty, so it parses and fills the cache. The second run
    // must load from it.
    CachedRun first(header, cache);
    ASSERT_EQ(first.Errors(), "");
    EXPECT_FALSE(first.fromCache);
    CachedRun second(header, cache);
    ASSERT_EQ(second.Errors(), "");
    EXPECT_TRUE(second.fromCache);
    // Entries are paired by index, so a cached load must keep the entry order of the parse.
    ASSERT_EQ(first.collector.Entries().size(), second.collector.Entries().size());
    for (size_t i = 0; i < first.collector.Entries().size(); ++i) {
        const Struct& a = *first.collector.Entries()[i].structure;
        const Struct& b = *second.collector.Entries()[i].structure;
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.compilerLayout->size, b.compilerLayout->size);
        ASSERT_EQ(a.compilerLayout->members.size(), b.compilerLayout->members.size());
        for (size_t m = 0; m < a.compilerLayout->members.size(); ++m) {
            EXPECT_EQ(a.compilerLayout->members[m].offset, b.compilerLayout->members[m].offset);
            EXPECT_EQ(a.compilerLayout->members[m].bitOffset, b.compilerLayout->members[m].bitOffset);
        }
        // The rows built from the cached model are the same rows.
        const auto& ra = *first.collector.Entries()[i].row;
        const auto& rb = *second.collector.Entries()[i].row;
        ASSERT_EQ(ra.Children().size(), rb.Children().size());
        for (size_t c = 0; c < ra.Children().size(); ++c) {
            EXPECT_EQ(ra.Children()[c]->GetCaption(), rb.Children()[c]->GetCaption());
            EXPECT_EQ(ra.Children()[c]->GetTypeName(), rb.Children()[c]->GetTypeName());
            EXPECT_EQ(ra.Children()[c]->GetOffset(), rb.Children()[c]->GetOffset());
            EXPECT_EQ(ra.Children()[c]->GetSize(), rb.Children()[c]->GetSize());
        }
    }
    // Typedef names and pointer typedefs must still resolve after a cached load, not only the
    // record names.
    EXPECT_EQ(second.registry.FindStruct("IN_T"), second.registry.FindStruct("_IN"));
    EXPECT_TRUE(second.registry.IsPointer("PIN_T"));

    // The same header for another target must not be served by the Win64 cache.
    CachedRun otherTarget(header, cache, LayoutTarget::Win32);
    EXPECT_FALSE(otherTarget.fromCache);
    // Only inner.h changes. Outer.h is untouched, so its reparse proves that included files are
    // tracked.
    dir.write("inner.h", "typedef struct _IN { short s; long long q; char more; } IN_T, *PIN_T;\n");
    CachedRun changed(header, cache);
    EXPECT_FALSE(changed.fromCache) << "an included file changed";
    // With char more at 16, the 17 bytes round up to 8-byte alignment: 24.
    EXPECT_EQ(changed.Find("_IN")->structure->compilerLayout->size, 24);
}

// Whatever the cache file holds, reading it never crashes and a cut or changed file is refused.
TEST(CompilerFrontEnd, DamagedCacheFilesAreRefused)
{
    REQUIRE_COMPILER();
    ScratchFolder dir;
    const std::string cache = dir.file("cache");
    std::filesystem::create_directories(cache);
    const std::string header = dir.write("h.h", "struct A { int a; char b[3]; };\nstruct B { struct A a; int c : 3; };\n");
    CachedRun first(header, cache);
    // Takes the first file in the folder the first run filled. The checks below assume that file
    // is the cached model of h.h.
    const auto names = std::filesystem::directory_iterator(cache);
    ASSERT_NE(names, std::filesystem::directory_iterator());
    const std::string file = names->path().string();
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CachedTypeModel model;
    std::string error;
    ASSERT_TRUE(ReadTypeModelCache(bytes, model, error)) << error;
    // Read then written again must give back the same bytes, so the format drops nothing it read.
    EXPECT_EQ(WriteTypeModelCache(model), bytes) << "written again, the same bytes";
    // Every proper prefix, the empty one included, must be refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ReadTypeModelCache(bytes.substr(0, cut), model, error)) << cut;
    // A damaged file on disk: parsed again, and the right layout delivered.
    std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    CachedRun again(header, cache);
    EXPECT_FALSE(again.fromCache);
    // A is int a plus char b[3] = 7 bytes, padded to 8. B puts the int unit of c at 8, so its size
    // is 12.
    EXPECT_EQ(again.Find("B")->structure->compilerLayout->size, 12);
}
