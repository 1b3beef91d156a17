// Structure rows: building, layout and the value texts in both byte orders and number formats.
#include "headers/StructureGrid.h"
#include "tests/headers/HeaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace orbvane;

namespace {

struct Rows {
    ExtractedHeader header;
    CZqPropertyGridItemStruct top{true};
    std::string error;

    Rows(const std::string& text, const std::string& name) : header(text)
    {
        EXPECT_EQ(header.error, "");
        auto s = header.Top(name);
        if (!s) {
            ADD_FAILURE() << "no structure " << name;
            return;
        }
        try {
            BuildTopLevelRow(top, *s, header.registry);
        } catch (const CZqException& e) {
            error = e.GetMessage();
        }
    }

    void Update(const std::vector<uint8_t>& bytes, bool bigEndian = false, bool hex = false)
    {
        const uint8_t* cursor = bytes.data();
        top.Update(cursor, bytes.data() + bytes.size(), ValueDisplayOptions{bigEndian, hex});
    }

    const CZqPropertyGridItemBase& Child(size_t i) const { return *top.Children().at(i); }
};

TEST(StructureRows, ScalarValuesInEveryFormat)
{
    Rows r("struct S { char c; int i; short s; };", "S");
    EXPECT_EQ(r.top.GetValue(), "struct(7)");
    std::vector<uint8_t> bytes = {0x41, 0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB};
    r.Update(bytes);
    EXPECT_EQ(r.Child(0).GetValue(), "65 ('A')");
    EXPECT_EQ(r.Child(1).GetValue(), "305419896");
    EXPECT_EQ(r.Child(2).GetValue(), "-21555 (\"??\")");
    r.Update(bytes, true);
    EXPECT_EQ(r.Child(1).GetValue(), "2018915346");
    r.Update(bytes, false, true);
    EXPECT_EQ(r.Child(0).GetValue(), "41h ('A')");
    EXPECT_EQ(r.Child(1).GetValue(), "12345678h");
    EXPECT_EQ(r.Child(2).GetValue(), "FFFFABCDh (\"??\")");
    EXPECT_EQ(r.Child(1).GetOffset(), 1);
    EXPECT_EQ(r.Child(2).GetOffset(), 5);
    EXPECT_EQ(r.Child(0).GetDescription(), "c - char");
}

TEST(StructureRows, WideIntegersAndUnsigned)
{
    Rows r("struct S { unsigned int u; __int64 q; unsigned short w; byte b; };", "S");
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0x41, 0x80, 0xF0};
    r.Update(bytes);
    EXPECT_EQ(r.Child(0).GetValue(), "4294967295");
    EXPECT_EQ(r.Child(0).GetDescription(), "u - unsigned int");
    EXPECT_EQ(r.Child(1).GetValue(), "-2");
    EXPECT_EQ(r.Child(2).GetValue(), "32833 (\"A?\")");
    EXPECT_EQ(r.Child(3).GetValue(), "240 ('?')") << "single bytes show 0 to 255 in every format";
    r.Update(bytes, false, true);
    EXPECT_EQ(r.Child(1).GetValue(), "FFFFFFFFFFFFFFFEh");
    EXPECT_EQ(r.Child(2).GetValue(), "FFFF8041h (\"A?\")");
}

TEST(StructureRows, ShortBuffers)
{
    Rows r("struct S { double d; };", "S");
    r.Update({0x00, 0x00, 0xF0});
    double expected;
    uint64_t bits = 0xF00000;
    std::memcpy(&expected, &bits, 8);
    char text[64];
    std::snprintf(text, sizeof text, "%g", expected);
    EXPECT_EQ(r.Child(0).GetValue(), text);

    Rows p("struct P { char *p; bool f; int i; };", "P");
    p.Update({0x78, 0x56, 0x34, 0x12, 0x01, 0x05}, true);
    EXPECT_EQ(p.Child(0).GetValue(), "0x12345678") << "pointers read little-endian always";
    EXPECT_EQ(p.Child(1).GetValue(), "true");
    EXPECT_EQ(p.Child(2).GetValue(), "");
    p.Update({});
    EXPECT_EQ(p.Child(0).GetValue(), "0x12345678") << "pointer keeps its value without bytes";
    EXPECT_EQ(p.Child(1).GetValue(), "true");

    Rows f("struct F { float f; };", "F");
    f.Update({0x00, 0x00, 0x80, 0x3F});
    EXPECT_EQ(f.Child(0).GetValue(), "1");
    f.Update({0x3F, 0x80, 0x00, 0x00}, true);
    EXPECT_EQ(f.Child(0).GetValue(), "1");
}

TEST(StructureRows, Arrays)
{
    Rows r("struct S { char name[4]; bool flags[2]; int v[2]; float f[1]; };", "S");
    EXPECT_EQ(r.top.GetValue(), "struct(18)");
    r.Update({0x41, 0x42, 0x00, 0x43, 0x01, 0x00, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0x80, 0x3F});
    EXPECT_EQ(r.Child(0).GetValue(), "\"AB?C\"");
    EXPECT_EQ(r.Child(0).GetDescription(), "name - char[4]");
    EXPECT_EQ(r.Child(0).Children().at(3)->GetCaption(), "name[3]");
    EXPECT_EQ(r.Child(1).GetValue(), "1 ('?'), 0 ('?')");
    EXPECT_EQ(r.Child(2).GetValue(), "1, 2");
    EXPECT_EQ(r.Child(3).GetValue(), "1");
    r.Update({0x41, 0x42});
    EXPECT_EQ(r.Child(0).GetValue(), "\"AB\"");
}

TEST(StructureRows, UnionsAndStructureArrays)
{
    Rows r("struct T { short a; };\nstruct S { union { char c; int i; } u; T t[2]; char tail; };", "S");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.top.GetValue(), "struct(9)");
    const auto& u = r.Child(0);
    EXPECT_EQ(u.GetValue(), "union(4)");
    EXPECT_EQ(u.Children().at(1)->GetOffset(), 0);
    const auto& t = r.Child(1);
    EXPECT_EQ(t.GetValue(), "array of structs");
    EXPECT_EQ(t.GetDescription(), "t - T[2]");
    EXPECT_EQ(t.Children().at(1)->GetCaption(), "t[1]");
    EXPECT_EQ(t.Children().at(1)->GetOffset(), 6);
    r.Update({0x41, 0, 0, 0, 1, 0, 2, 0, 0x42});
    EXPECT_EQ(u.Children().at(0)->GetValue(), "65 ('A')");
    EXPECT_EQ(u.Children().at(1)->GetValue(), "65");
    EXPECT_EQ(t.GetValue(), "struct(2), struct(2)");
    EXPECT_EQ(t.Children().at(1)->Children().at(0)->GetValue(), "2 (\"??\")");
    EXPECT_EQ(r.Child(2).GetValue(), "66 ('B')");
}

TEST(StructureRows, UnknownTypesAndLimits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"struct POINT { int x; };\nstruct S { POINT a, b; };", "ZqStructPropertyGrid: Unknown Type := POINT"},
        {"struct S { unsigned x : 3; };", "ZqStructPropertyGrid: Unknown Type := x"},
        {"struct S { void v; };", "ZqStructPropertyGrid: Unknown Type := void"},
        {"struct S { char big[0x7fffffff]; };", "ZqStructPropertyGrid: Structure too large := char"},
    };
    for (const auto& c : cases) {
        Rows r(c.first, "S");
        EXPECT_EQ(r.error, c.second) << c.first;
    }
    Rows partial("struct S { int a; void v; };", "S");
    EXPECT_EQ(partial.top.Children().size(), 1u) << "rows before the failing member stay";
}

TEST(StructureGrid, SortsTopLevelRowsAndReportsErrors)
{
    ExtractedHeader h("struct b { int x; };\nstruct A { void v; };\nstruct C { char c; };");
    StructureGrid grid(h.registry);
    grid.AddStructures("x.h", *h.extractor);
    ASSERT_EQ(grid.Main().Children().size(), 3u);
    EXPECT_EQ(grid.Main().Children()[0]->GetCaption(), "A");
    EXPECT_EQ(grid.Main().Children()[1]->GetCaption(), "b");
    ASSERT_EQ(grid.Diagnostics().size(), 1u);
    EXPECT_EQ(grid.Diagnostics()[0].message, "ZqStructPropertyGrid: Unknown Type := void");
    std::vector<uint8_t> bytes = {0x41, 0, 0, 0};
    grid.Refresh(bytes.data(), bytes.size(), {});
    EXPECT_EQ(grid.Main().Children()[2]->Children()[0]->GetValue(), "65 ('A')");
}

TEST(StructureGrid, FieldSelectionStopsBeforeTheEnd)
{
    int64_t start = 0, end = 0;
    EXPECT_TRUE(FieldSelection(10, 4, 2, 100, start, end));
    EXPECT_EQ(start, 14);
    EXPECT_EQ(end, 16);
    EXPECT_FALSE(FieldSelection(10, 4, 2, 16, start, end)) << "a field ending at the end selects nothing";
    // A caret past 4 GiB in a larger document: the range keeps all 64 bits.
    EXPECT_TRUE(FieldSelection((int64_t(1) << 32) + 10, 4, 2, int64_t(5) << 30, start, end));
    EXPECT_EQ(start, (int64_t(1) << 32) + 14);
}

} // namespace
