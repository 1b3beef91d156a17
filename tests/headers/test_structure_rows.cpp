// Structure rows: building, layout and the value texts in both byte orders and number formats.
#include "headers/StructureGrid.h"
#include "tests/headers/HeaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace orbvane;

namespace {

// Parses header text and builds the row tree for one named structure; a failure during building is
// kept in error for the test to check, not thrown.
struct Rows {
    ExtractedHeader header;
    CZqPropertyGridItemStruct top{true};
    std::string error;

    Rows(const std::string& text, const std::string& name) : header(text)
    {
        EXPECT_EQ(header.error, "");
        // A missing structure fails the test and leaves top without children.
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
        // The cursor starts at the first byte and the end pointer bounds the read; the options
        // carry byte order and hexadecimal display.
        top.Update(cursor, bytes.data() + bytes.size(), ValueDisplayOptions{bigEndian, hex});
    }

    // at() throws for a missing child, so a test asking for an absent row fails instead of reading
    // past the list.
    const CZqPropertyGridItemBase& Child(size_t i) const { return *top.Children().at(i); }
};

TEST(StructureRows, ScalarValuesInEveryFormat)
{
    // Packed, so that the bytes follow one another; the natural layout is tested below.
    Rows r("#pragma pack(1)\nstruct S { char c; int i; short s; };", "S");
    // Packed sizes add up: char 1, int 4, short 2, 7 bytes.
    EXPECT_EQ(r.top.GetValue(), "struct(7)");
    std::vector<uint8_t> bytes = {0x41, 0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB};
    r.Update(bytes);
    EXPECT_EQ(r.Child(0).GetValue(), "65 ('A')");
    // The int reads 78 56 34 12 least significant byte first, 0x12345678 = 305419896.
    EXPECT_EQ(r.Child(1).GetValue(), "305419896");
    // The short reads CD AB as 0xABCD, which is -21555 when signed.
    EXPECT_EQ(r.Child(2).GetValue(), "-21555") << "no character suffix when neither byte is printable";
    r.Update(bytes, true);
    // Most significant byte first the same bytes give 0x78563412 = 2018915346.
    EXPECT_EQ(r.Child(1).GetValue(), "2018915346");
    r.Update(bytes, false, true);
    EXPECT_EQ(r.Child(0).GetValue(), "41h ('A')");
    EXPECT_EQ(r.Child(1).GetValue(), "12345678h");
    // Hexadecimal values end in 'h'.
    EXPECT_EQ(r.Child(2).GetValue(), "FFFFABCDh") << "a signed short keeps its sign bits";
    // Offsets count from the start of the structure: c takes byte 0, so i begins at 1 and s at 5.
    EXPECT_EQ(r.Child(1).GetOffset(), 1);
    EXPECT_EQ(r.Child(2).GetOffset(), 5);
    EXPECT_EQ(r.Child(0).GetDescription(), "c - char");
    EXPECT_EQ(r.Child(0).GetTypeName(), "char");

    // The same declaration as the compiler lays it out: i at 4, s at 8, 12 bytes.
    Rows natural("struct S { char c; int i; short s; };", "S");
    EXPECT_EQ(natural.top.GetValue(), "struct(12)");
    natural.Update({0x41, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x41, 0x42, 0, 0});
    EXPECT_EQ(natural.Child(1).GetOffset(), 4);
    EXPECT_EQ(natural.Child(1).GetValue(), "305419896");
    // The short's bytes 41 42 give 0x4241 = 16961, and both are printable, so they are shown in
    // memory order as "AB".
    EXPECT_EQ(natural.Child(2).GetValue(), "16961 (\"AB\")");
}

TEST(StructureRows, WideIntegersAndUnsigned)
{
    Rows r("typedef unsigned short WORD;\n#pragma pack(1)\n"
           "struct S { unsigned int u; __int64 q; unsigned short w; signed char b; WORD m; };",
           "S");
    // Expected texts from Python: struct.unpack('<IqHbH', bytes).
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0x41, 0x80, 0xF0, 0x64, 0x86};
    // Little-endian throughout; w is 41 80 = 0x8041, b is F0, m is 64 86 = 0x8664.
    r.Update(bytes);
    EXPECT_EQ(r.Child(0).GetValue(), "4294967295");
    EXPECT_EQ(r.Child(0).GetDescription(), "u - unsigned int");
    EXPECT_EQ(r.Child(1).GetValue(), "-2");
    // A byte that is not printable shows as '?' in the character text.
    EXPECT_EQ(r.Child(2).GetValue(), "32833 (\"A?\")");
    // 0xF0 as a signed byte is -16.
    EXPECT_EQ(r.Child(3).GetValue(), "-16") << "a signed char is signed";
    // The typedef WORD resolves to unsigned short, read like w.
    EXPECT_EQ(r.Child(4).GetValue(), "34404 (\"d?\")");
    r.Update(bytes, false, true);
    EXPECT_EQ(r.Child(1).GetValue(), "FFFFFFFFFFFFFFFEh");
    // In hexadecimal the signed char shows only its own byte, F0h.
    EXPECT_EQ(r.Child(2).GetValue(), "8041h (\"A?\")") << "unsigned values stay unsigned in hexadecimal";
    EXPECT_EQ(r.Child(3).GetValue(), "F0h");
    EXPECT_EQ(r.Child(4).GetValue(), "8664h (\"d?\")");
}

TEST(StructureRows, ShortBuffers)
{
    Rows r("struct S { double d; };", "S");
    // Only 3 of the double's 8 bytes are given; the expected value is the double whose bytes are
    // those three followed by zeros.
    r.Update({0x00, 0x00, 0xF0});
    // The missing bytes are treated as zero.
    double expected;
    uint64_t bits = 0xF00000;
    std::memcpy(&expected, &bits, 8);
    char text[64];
    std::snprintf(text, sizeof text, "%g", expected);
    EXPECT_EQ(r.Child(0).GetValue(), text);
    // 1.5 is 3F F8 00 00 00 00 00 00 most significant byte first (Python: struct.pack('>d', 1.5)).
    r.Update({0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, true);
    // The same value with its bytes reversed reads 1.5 in the default little-endian order.
    EXPECT_EQ(r.Child(0).GetValue(), "1.5") << "a double honours the byte order";
    r.Update({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    EXPECT_EQ(r.Child(0).GetValue(), "1.5");

    Rows p("#pragma pack(1)\nstruct P { char *p; bool f; int i; };", "P");
    // Packed: the 4-byte pointer, then bool at 4, then int at 5 with only one byte left.
    p.Update({0x78, 0x56, 0x34, 0x12, 0x01, 0x05}, true);
    EXPECT_EQ(p.Child(0).GetValue(), "0x12345678") << "pointers read little-endian always";
    EXPECT_EQ(p.Child(1).GetValue(), "true");
    // An int without all its bytes shows empty text.
    EXPECT_EQ(p.Child(2).GetValue(), "");
    // With no bytes the pointer and bool keep the text of the previous update.
    p.Update({});
    EXPECT_EQ(p.Child(0).GetValue(), "0x12345678") << "pointer keeps its value without bytes";
    EXPECT_EQ(p.Child(1).GetValue(), "true");

    Rows f("struct F { float f; };", "F");
    // 0x3F800000 is 1.0 as a float, written in each byte order.
    f.Update({0x00, 0x00, 0x80, 0x3F});
    EXPECT_EQ(f.Child(0).GetValue(), "1");
    f.Update({0x3F, 0x80, 0x00, 0x00}, true);
    EXPECT_EQ(f.Child(0).GetValue(), "1");
}

TEST(StructureRows, Arrays)
{
    Rows r("struct S { char name[4]; bool flags[2]; int v[2]; float f[1]; char g[2][3]; };", "S");
    // name ends at 4 and flags at 6; v at 8 to 16, f at 16 to 20, g at 20 to 26, padded to 28.
    EXPECT_EQ(r.top.GetValue(), "struct(28)");  // v at 8 (aligned), f at 16, g at 20, padded to 4
    r.Update({0x41, 0x42, 0x00, 0x43, 0x01, 0x00, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0x80, 0x3F,
              'a', 'b', 'c', 'd', 'e', 'f'});
    // A char array shows as a quoted string, with the zero byte inside shown as '?'.
    EXPECT_EQ(r.Child(0).GetValue(), "\"AB?C\"");
    EXPECT_EQ(r.Child(0).GetDescription(), "name - char[4]");
    EXPECT_EQ(r.Child(0).Children().at(3)->GetCaption(), "name[3]");
    EXPECT_EQ(r.Child(1).GetValue(), "1, 0");
    EXPECT_EQ(r.Child(2).GetValue(), "1, 2");
    EXPECT_EQ(r.Child(3).GetValue(), "1");
    EXPECT_EQ(r.Child(4).GetTypeName(), "char[2][3]");
    EXPECT_EQ(r.Child(4).Children().at(1)->GetValue(), "\"def\"");
    // g[1] starts 3 bytes after g[0], at 20 + 3 = 23, and holds 'd', 'e', 'f'.
    EXPECT_EQ(r.Child(4).Children().at(1)->GetOffset(), 23);
    r.Update({0x41, 0x42});
    // With only two bytes the string stops where the bytes end.
    EXPECT_EQ(r.Child(0).GetValue(), "\"AB\"");
}

TEST(StructureRows, LargeArraysShowTheirFirstElements)
{
    Rows r("struct B { int big[100000]; int after; };", "B");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.top.GetValue(), "struct(400004)");
    // after follows 100000 ints of 4 bytes each.
    EXPECT_EQ(r.Child(1).GetOffset(), 400000) << "the layout never depends on the rows shown";
    const auto& big = r.Child(0);
    // Only kShownArrayElements elements get rows, then one row counting the rest.
    ASSERT_EQ(big.Children().size(), size_t(kShownArrayElements) + 1);
    // The count is 100000 minus the elements shown.
    EXPECT_EQ(big.Children().back()->GetValue(), "99744 more elements not shown");
    EXPECT_EQ(big.GetDescription(), "big - int[100000]");

    // 0x7fffffff one-byte elements fit; the same count of 4-byte ints does not and fails the build
    // with the message below.
    Rows huge("struct S { char big[0x7fffffff]; };", "S");
    EXPECT_EQ(huge.error, "");
    EXPECT_EQ(huge.top.GetSize(), 0x7fffffffu);
    Rows tooLarge("struct S { int big[0x7fffffff]; };", "S");
    EXPECT_EQ(tooLarge.error, "ZqStructPropertyGrid: Structure too large := int");
}

TEST(StructureRows, UnionsAndStructureArrays)
{
    Rows r("struct T { short a; };\nstruct S { union { char c; int i; } u; T t[2]; char tail; };", "S");
    ASSERT_EQ(r.error, "");
    // The union takes 4 bytes, t two 2-byte structures at 4, tail at 8; 9 bytes padded to 12 by
    // the union's int.
    EXPECT_EQ(r.top.GetValue(), "struct(12)");
    const auto& u = r.Child(0);
    // A union's size is its largest member, and every member starts at 0.
    EXPECT_EQ(u.GetValue(), "union(4)");
    EXPECT_EQ(u.Children().at(1)->GetOffset(), 0);
    const auto& t = r.Child(1);
    EXPECT_EQ(t.GetValue(), "array of structs");
    EXPECT_EQ(t.GetDescription(), "t - T[2]");
    EXPECT_EQ(t.Children().at(1)->GetCaption(), "t[1]");
    // t[1] starts one T of 2 bytes after t, at 4 + 2 = 6.
    EXPECT_EQ(t.Children().at(1)->GetOffset(), 6);
    // c and i share byte 41 followed by zeros; t[0].a reads 01 00, t[1].a reads 42 43 and tail
    // reads 44.
    r.Update({0x41, 0, 0, 0, 1, 0, 0x42, 0x43, 0x44});
    EXPECT_EQ(u.Children().at(0)->GetValue(), "65 ('A')");
    EXPECT_EQ(u.Children().at(1)->GetValue(), "65");
    // Before any update an array of structures shows "array of structs"; afterwards it lists each
    // element's value.
    EXPECT_EQ(t.GetValue(), "struct(2), struct(2)");
    // 0x4342 = 17218 with the characters in memory order.
    EXPECT_EQ(t.Children().at(1)->Children().at(0)->GetValue(), "17218 (\"BC\")");
    EXPECT_EQ(r.Child(2).GetValue(), "68 ('D')");
}

TEST(StructureRows, MembersOfStructureTypeKeepTheirNames)
{
    Rows r("typedef struct { int x, y; } PT;\nstruct R { PT topLeft; PT bottomRight; };", "R");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.Child(0).GetCaption(), "topLeft");
    EXPECT_EQ(r.Child(1).GetCaption(), "bottomRight");
    EXPECT_EQ(r.Child(1).GetTypeName(), "PT");
    EXPECT_EQ(r.Child(1).GetOffset(), 8);
    // Offsets of nested members count from the top structure: bottomRight at 8 plus 4 for y.
    EXPECT_EQ(r.Child(1).Children().at(1)->GetOffset(), 12);
}

TEST(StructureRows, BitFields)
{
    // a, b and c share the first unsigned int; d, an unsigned short, starts at byte 4.
    Rows r("struct S { unsigned a:1, b:3; int c:4; unsigned short d:9; };", "S");
    ASSERT_EQ(r.error, "");
    // a = 1, b = 5, c = -3 (0xD): 0xD << 4 | 5 << 1 | 1 = 0xDB; d = 0x155 at byte 4.
    r.Update({0xDB, 0, 0, 0, 0x55, 0x01});
    // a is bit 0, b bits 1 to 3, and c bits 4 to 7 of byte 0xDB.
    EXPECT_EQ(r.Child(0).GetValue(), "1");
    EXPECT_EQ(r.Child(1).GetValue(), "5");
    EXPECT_EQ(r.Child(2).GetValue(), "-3");
    // d takes 9 bits of 55 01, 0x155 = 341.
    EXPECT_EQ(r.Child(3).GetValue(), "341");
    EXPECT_EQ(r.Child(3).GetOffset(), 4);
    r.Update({0xDB, 0, 0, 0, 0x55, 0x01}, false, true);
    // In hexadecimal a bit field shows its own 4 bits, D, not a sign-extended value.
    EXPECT_EQ(r.Child(2).GetValue(), "Dh");
}

TEST(StructureRows, UnknownTypes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"struct S { POINT a, b; };", "ZqStructPropertyGrid: Unknown Type := POINT"},
        {"struct S { void v; };", "ZqStructPropertyGrid: Unknown Type := void"},
        {"struct S { struct Later l; };", "ZqStructPropertyGrid: Unknown Type := Later"},
    };
    for (const auto& c : cases) {
        Rows r(c.first, "S");
        EXPECT_EQ(r.error, c.second) << c.first;
    }
    Rows partial("struct S { int a; void v; };", "S");
    // Building stops at void v, leaving only the row for a.
    EXPECT_EQ(partial.top.Children().size(), 1u) << "rows before the failing member stay";
}

TEST(StructureGrid, SortsTopLevelRowsAndReportsErrors)
{
    ExtractedHeader h("struct b { int x; };\nstruct A { void v; };\nstruct C { char c; };");
    StructureGrid grid(h.registry);
    // A, which fails on void, still gets a row, and its error goes to the diagnostics.
    grid.AddStructures("x.h", h.extractor->TopLevel());
    ASSERT_EQ(grid.Main().Children().size(), 3u);
    // Rows sort by name regardless of case: A, b, then C.
    EXPECT_EQ(grid.Main().Children()[0]->GetCaption(), "A");
    EXPECT_EQ(grid.Main().Children()[1]->GetCaption(), "b");
    ASSERT_EQ(grid.Diagnostics().size(), 1u);
    EXPECT_EQ(grid.Diagnostics()[0].message, "ZqStructPropertyGrid: Unknown Type := void");
    std::vector<uint8_t> bytes = {0x41, 0, 0, 0};
    // Refresh reads the same bytes for every top-level row, so C's char reads 0x41.
    grid.Refresh(bytes.data(), bytes.size(), {});
    EXPECT_EQ(grid.Main().Children()[2]->Children()[0]->GetValue(), "65 ('A')");
}

TEST(StructureGrid, FieldSelectionStopsBeforeTheEnd)
{
    int64_t start = 0, end = 0;
    // The selection starts at the first argument plus the second and runs for the third: 14 to 16.
    EXPECT_TRUE(FieldSelection(10, 4, 2, 100, start, end));
    EXPECT_EQ(start, 14);
    EXPECT_EQ(end, 16);
    // A document size equal to the field's end gives false.
    EXPECT_FALSE(FieldSelection(10, 4, 2, 16, start, end)) << "a field ending at the end selects nothing";
    // A caret past 4 GiB in a larger document: the range keeps all 64 bits.
    EXPECT_TRUE(FieldSelection((int64_t(1) << 32) + 10, 4, 2, int64_t(5) << 30, start, end));
    EXPECT_EQ(start, (int64_t(1) << 32) + 14);
}

} // namespace
