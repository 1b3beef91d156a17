// Structure layouts against the compiler: sizes, alignments and member offsets of ordinary C
// declarations for 32-bit and 64-bit Windows.
//
// The expected values were measured once with clang 14 (Debian 12), not computed by this
// program: the header below (kLayoutHeader, plus "int size_X = sizeof(struct X);" for each
// structure so that every layout is dumped) was given to
//   clang -target i686-pc-windows-msvc   -fsyntax-only -Xclang -fdump-record-layouts x.h
//   clang -target x86_64-pc-windows-msvc -fsyntax-only -Xclang -fdump-record-layouts x.h
// and each "[sizeof=N, align=A]" and member offset copied into kExpected ("B:F-L" is a
// bit-field in the unit at byte B, bits F to L; "B:-" a zero-width bit-field at byte B).
#include "headers/StructItemBuilder.h"
#include "headers/StructLayout.h"
#include "headers/StructureCollector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace orbvane;
using namespace orbvane::CodeAnalyzer;

namespace {

const char kLayoutHeader[] = R"(#ifdef __clang__
typedef unsigned short wchar_t;
#endif
enum Color { RED, GREEN, BLUE };
typedef char NAME16[16];
typedef struct { int x, y; } PT;
typedef int *PINT;
typedef PINT PINT2;
typedef NAME16 NAME16_AGAIN;

struct Mixed { char c; int i; short s; };
struct WithEnum { int a; enum Color c; int b; };
struct Wide { char c; long long v; unsigned long long u; double d; long int li; unsigned x; signed char sc; };
struct Named { NAME16 s; int n; NAME16_AGAIN t; char z; };
struct Bits { unsigned a:1, b:3; unsigned c:28; char d; unsigned short e:4; unsigned int f:5; };
struct BitTypes { char a:3; char b:6; short c:4; int d:1; long long e:40; int f:30; int g:3; };
struct ZeroWidth { char a; int :0; char b; int c:3; int :0; int d:2; };
struct Rect { PT topLeft; PT bottomRight; char tag; };
struct TwoPoints { char c; PT a, b; };
#pragma pack(push, 1)
struct Pack1 { char c; int i; short s; double d; };
#pragma pack(pop)
#pragma pack(2)
struct Pack2 { char c; int i; double d; long long q; };
#pragma pack()
#pragma pack(push, 4)
struct Pack4 { char c; double d; short s; };
#pragma pack(push, 8)
struct Pack8 { char c; double d; };
#pragma pack(pop)
struct Pack4Again { char c; long long q; };
#pragma pack(pop)
struct AttrPacked { char c; int i; short s; } __attribute__((packed));
struct __attribute__((packed)) AttrPackedFront { char c; double d; };
struct WithUnion { char c; union { int i; double d; } u; char t; };
union Plain { char c; int i; short s[3]; };
struct Arrays { char g[2][3]; int n[4*4]; char **argv; volatile int v; const char *name; int (*cb)(int); char z; };
struct Nested { char c; struct { short s; double d; } inner; union { char b; int w; }; char z; };
struct OfStructs { char c; PT pts[3]; struct Mixed m[2]; };
struct Pointers { char c; PINT2 p; void *v; PT *pp; char after; };
struct Floats { float f; char c; long double ld; char e; double d[2]; };
struct Big { int big[100000]; int after; };
struct Flexible { short n; int data[]; };
struct Spellings { signed char a; unsigned char b; short int c; unsigned short int d; long unsigned int e; long long int f; signed g; unsigned long long int h; _Bool k; };
struct UnionBits { char c; union { unsigned a:4; unsigned short b:9; } u; };
)";

// One member's place per target, in the text form that ParsePlace reads.
struct ExpectedMember {
    const char* name;  // empty: a member without a name
    const char* win32;
    const char* win64;
};

// Size and alignment per target, plus the members in declaration order.
struct ExpectedRecord {
    const char* name;
    int64_t size32, align32, size64, align64;
    std::vector<ExpectedMember> members;
};

// Records are looked up by name, so their order here does not matter. Mixed, for example: c at 0,
// i aligned up to 4, s at 8, end at 10, rounded to align 4 gives 12. In Bits, e starts a new unit
// at 6 because its type size differs from c's, and f starts another at 8.
const ExpectedRecord kExpected[] = {
    {"PT", 8, 4, 8, 4, {{"x", "0", "0"}, {"y", "4", "4"}}},
    {"Mixed", 12, 4, 12, 4, {{"c", "0", "0"}, {"i", "4", "4"}, {"s", "8", "8"}}},
    {"WithEnum", 12, 4, 12, 4, {{"a", "0", "0"}, {"c", "4", "4"}, {"b", "8", "8"}}},
    {"Wide", 48, 8, 48, 8, {{"c", "0", "0"}, {"v", "8", "8"}, {"u", "16", "16"}, {"d", "24", "24"}, {"li", "32", "32"}, {"x", "36", "36"}, {"sc", "40", "40"}}},
    {"Named", 40, 4, 40, 4, {{"s", "0", "0"}, {"n", "16", "16"}, {"t", "20", "20"}, {"z", "36", "36"}}},
    {"Bits", 12, 4, 12, 4, {{"a", "0:0-0", "0:0-0"}, {"b", "0:1-3", "0:1-3"}, {"c", "0:4-31", "0:4-31"}, {"d", "4", "4"}, {"e", "6:0-3", "6:0-3"}, {"f", "8:0-4", "8:0-4"}}},
    {"BitTypes", 24, 8, 24, 8, {{"a", "0:0-2", "0:0-2"}, {"b", "1:0-5", "1:0-5"}, {"c", "2:0-3", "2:0-3"}, {"d", "4:0-0", "4:0-0"}, {"e", "8:0-39", "8:0-39"}, {"f", "16:0-29", "16:0-29"}, {"g", "20:0-2", "20:0-2"}}},
    {"ZeroWidth", 12, 4, 12, 4, {{"a", "0", "0"}, {"", "1:-", "1:-"}, {"b", "1", "1"}, {"c", "4:0-2", "4:0-2"}, {"", "8:-", "8:-"}, {"d", "8:0-1", "8:0-1"}}},
    {"Rect", 20, 4, 20, 4, {{"topLeft", "0", "0"}, {"bottomRight", "8", "8"}, {"tag", "16", "16"}}},
    {"TwoPoints", 20, 4, 20, 4, {{"c", "0", "0"}, {"a", "4", "4"}, {"b", "12", "12"}}},
    {"Pack1", 15, 1, 15, 1, {{"c", "0", "0"}, {"i", "1", "1"}, {"s", "5", "5"}, {"d", "7", "7"}}},
    {"Pack2", 22, 2, 22, 2, {{"c", "0", "0"}, {"i", "2", "2"}, {"d", "6", "6"}, {"q", "14", "14"}}},
    {"Pack4", 16, 4, 16, 4, {{"c", "0", "0"}, {"d", "4", "4"}, {"s", "12", "12"}}},
    {"Pack8", 16, 8, 16, 8, {{"c", "0", "0"}, {"d", "8", "8"}}},
    {"Pack4Again", 12, 4, 12, 4, {{"c", "0", "0"}, {"q", "4", "4"}}},
    {"AttrPacked", 7, 1, 7, 1, {{"c", "0", "0"}, {"i", "1", "1"}, {"s", "5", "5"}}},
    {"AttrPackedFront", 9, 1, 9, 1, {{"c", "0", "0"}, {"d", "1", "1"}}},
    {"WithUnion", 24, 8, 24, 8, {{"c", "0", "0"}, {"u", "8", "8"}, {"t", "16", "16"}}},
    {"Arrays", 92, 4, 112, 8, {{"g", "0", "0"}, {"n", "8", "8"}, {"argv", "72", "72"}, {"v", "76", "80"}, {"name", "80", "88"}, {"cb", "84", "96"}, {"z", "88", "104"}}},
    {"Nested", 32, 8, 32, 8, {{"c", "0", "0"}, {"inner", "8", "8"}, {"", "24", "24"}, {"z", "28", "28"}}},
    {"OfStructs", 52, 4, 52, 4, {{"c", "0", "0"}, {"pts", "4", "4"}, {"m", "28", "28"}}},
    {"Pointers", 20, 4, 40, 8, {{"c", "0", "0"}, {"p", "4", "8"}, {"v", "8", "16"}, {"pp", "12", "24"}, {"after", "16", "32"}}},
    {"Floats", 40, 8, 40, 8, {{"f", "0", "0"}, {"c", "4", "4"}, {"ld", "8", "8"}, {"e", "16", "16"}, {"d", "24", "24"}}},
    {"Big", 400004, 4, 400004, 4, {{"big", "0", "0"}, {"after", "400000", "400000"}}},
    {"Flexible", 4, 4, 4, 4, {{"n", "0", "0"}, {"data", "4", "4"}}},
    {"Spellings", 48, 8, 48, 8, {{"a", "0", "0"}, {"b", "1", "1"}, {"c", "2", "2"}, {"d", "4", "4"}, {"e", "8", "8"}, {"f", "16", "16"}, {"g", "24", "24"}, {"h", "32", "32"}, {"k", "40", "40"}}},
    {"UnionBits", 5, 1, 5, 1, {{"c", "0", "0"}, {"u", "1", "1"}}},
    {"Plain", 8, 4, 8, 4, {{"c", "0", "0"}, {"i", "0", "0"}, {"s", "0", "0"}}},
};

// "8", "0:4-31", "1:-" as offset, first bit and width (-1 when no bit-field).
void ParsePlace(const std::string& text, int64_t& offset, int& firstBit, int& width)
{
    // strtoll stops at ':', so "0:4-31" yields offset 0 and "8" yields 8.
    offset = std::strtoll(text.c_str(), nullptr, 10);
    // -1 marks a place with no bit-field; a plain "8" returns with both values still -1.
    firstBit = width = -1;
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return;
    // A zero-width field such as "1:-" gets width 0 and keeps firstBit at -1.
    if (text[colon + 1] == '-') {
        width = 0;
        return;
    }
    // The search starts at the colon, so a '-' elsewhere in the text cannot be picked up.
    const size_t dash = text.find('-', colon);
    firstBit = std::atoi(text.c_str() + colon + 1);
    // Bits are inclusive, so "0:4-31" gives 31 - 4 + 1 = 28.
    width = std::atoi(text.c_str() + dash + 1) - firstBit + 1;
}

// Runs once per target; each run writes the header into its own fresh temporary folder.
class LayoutTest : public ::testing::TestWithParam<LayoutTarget> {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs the writable buffer from data().
        std::string pattern = (std::filesystem::temp_directory_path() / "orbvane-layout-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/layouts.h";
        std::ofstream(path_, std::ios::binary) << kLayoutHeader;
    }
    void TearDown() override
    {
        std::error_code error;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::filesystem::remove_all(folder_, error);
    }
    std::string folder_;
    std::string path_;
};

TEST_P(LayoutTest, MatchesTheCompiler)
{
    const LayoutTarget target = GetParam();
    const bool wide = target == LayoutTarget::Win64;
    TypeRegistry registry;
    registry.SetTarget(target);
    StructureCollector collector(registry);
    // Any diagnostic counts as a failure, so the header must load completely.
    RunHeadersInOrder({path_}, registry, collector);
    for (const auto& d : collector.Diagnostics())
        ADD_FAILURE() << d.path << ":" << d.line << ": " << d.message;

    LayoutEngine engine(target, &registry);
    for (const ExpectedRecord& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        const StructureCollector::Entry* entry = nullptr;
        // Linear search by name; if a name repeats, the last entry wins.
        for (const auto& e : collector.Entries())
            if (e.structure->name == expected.name)
                entry = &e;
        ASSERT_TRUE(entry);
        const RecordLayout& layout = engine.Layout(*entry->structure);
        EXPECT_EQ(layout.error, "");
        EXPECT_EQ(layout.size, wide ? expected.size64 : expected.size32);
        EXPECT_EQ(layout.align, wide ? expected.align64 : expected.align32);
        // The row shown to the user must carry the same size that the layout engine computed.
        EXPECT_EQ(int64_t(entry->row->GetSize()), layout.size) << "the row's size is the layout's";
        std::vector<const Member*> members;
        // The cast assumes every entry in members is a Member; the anonymous union in Nested and
        // the unnamed zero-width fields appear here as members too.
        for (const auto& object : entry->structure->members)
            members.push_back(static_cast<const Member*>(object.get()));
        ASSERT_EQ(members.size(), expected.members.size());
        ASSERT_EQ(layout.members.size(), expected.members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            const ExpectedMember& m = expected.members[i];
            SCOPED_TRACE(m.name);
            // An empty expected name marks an unnamed member, whose name is not compared.
            if (*m.name)
                EXPECT_EQ(members[i]->name, m.name);
            int64_t offset = 0;
            int firstBit = 0, width = 0;
            ParsePlace(wide ? m.win64 : m.win32, offset, firstBit, width);
            EXPECT_EQ(layout.members[i].offset, offset);
            // Bit positions are compared only for real bit-fields; zero-width fields (width 0) and
            // plain members (-1) are checked by offset alone.
            if (width > 0) {
                EXPECT_EQ(layout.members[i].bitOffset, firstBit);
                EXPECT_EQ(layout.members[i].bitWidth, width);
            }
        }
    }
}

// The lambda names each instance by target, giving suffixes Win32 and Win64.
INSTANTIATE_TEST_SUITE_P(Targets, LayoutTest, ::testing::Values(LayoutTarget::Win32, LayoutTarget::Win64),
                         [](const auto& info) { return info.param == LayoutTarget::Win64 ? "Win64" : "Win32"; });

}  // namespace
