/*
 * Checks BuildPeSummary against PeImageBuilder images, altered copies of them, hand-made
 * self-referencing images and linker-built fixtures. Each case summarises the bytes through
 * Summarise into one root item. It then compares labels, values, icons and the file range (offset,
 * length) each item selects with the offsets the builder recorded. The damaged inputs expect the
 * summary to stay within the data: broken headers leave only the root, a cut section table ends
 * with a message, and looping import tables stop at an item limit.
 */
#include "formats/PeSummary.h"

#include "tests/formats/PeImageBuilder.h"
#include "tests/formats/TreeHelpers.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// Expects exactly one root; with none, roots.at(0) throws, which gtest reports as a failure of the
// test.
NavigationItem Summarise(const std::vector<uint8_t>& image, const std::string& title = "app.exe")
{
    NavigationTree tree;
    BuildPeSummary(tree, title, image.data(), image.size());
    EXPECT_EQ(tree.roots.size(), 1u);
    return tree.roots.at(0);
}

// Copies of the builder's private writers, used here to patch finished images.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

// The three libraries hold names only, ordinals only, and one name, so thunkOffsets run KERNEL32
// in slots 0–1, WS2_32 in 2–3 and USER32 in 4.
PeImageSpec TwoLibraries(bool wide)
{
    PeImageSpec spec;
    spec.wide = wide;
    spec.imageBase = wide ? 0x140000000ull : 0x400000;
    spec.imports = {{"KERNEL32.dll", {"ExitProcess", "GetProcAddress"}, {}},
                    {"WS2_32.dll", {}, {123, 4}},
                    {"USER32.dll", {"MessageBoxA"}, {}}};
    return spec;
}

// The parameter is true for PE32+.
class PeSummaryOfBothWidths : public testing::TestWithParam<bool> {};

TEST_P(PeSummaryOfBothWidths, ListsEntryPointSectionsAndImportsWithTheirRanges)
{
    const bool wide = GetParam();
    PeImageBuilder builder(TwoLibraries(wide));
    std::vector<uint8_t> image = builder.Build();
    // The asterisks around the title are expected to be gone from the root's label.
    NavigationItem root = Summarise(image, "*app.exe*");

    EXPECT_EQ(root.label, "app.exe");
    EXPECT_TRUE(root.bold);
    EXPECT_EQ(root.icon, IconPeRoot);
    ASSERT_EQ(Labels(root), (std::vector<std::string>{"Entry Point", "Sections", "Imports"}));

    const NavigationItem& entry = root.children[0];
    EXPECT_EQ(entry.icon, IconPeGroup);
    // The VA is the image base plus the entry RVA: 0x400000 + 0x1010 = 0x401010.
    EXPECT_EQ(entry.value, wide ? "VA 0x140001010" : "VA 0x401010");
    EXPECT_EQ(entry.offset, 0x210);   // RVA 0x1010 in .text (VA 0x1000 at file 0x200)
    EXPECT_EQ(entry.length, 1);
    EXPECT_EQ(entry.kind, NavigationKind::PeStructure);

    const NavigationItem& sections = root.children[1];
    EXPECT_TRUE(sections.expanded);
    ASSERT_EQ(Labels(sections), (std::vector<std::string>{".text", ".idata", ".rdata"}));
    EXPECT_EQ(sections.children[0].value, "Execute");
    EXPECT_EQ(sections.children[0].offset, 0x200);
    EXPECT_EQ(sections.children[0].length, 0x200);
    EXPECT_EQ(sections.children[0].icon, IconSection);
    EXPECT_EQ(sections.children[1].value, "Write");
    EXPECT_EQ(sections.children[1].offset, PeImageBuilder::kIdataRaw);
    // .rdata carries only the read flag, which is not named, so its value is empty.
    EXPECT_EQ(sections.children[2].value, "");

    const NavigationItem& imports = root.children[2];
    EXPECT_TRUE(imports.expanded);
    EXPECT_EQ(imports.value, "3 Libraries");
    // The Imports item selects one byte at the directory, and each library selects its 20-byte
    // descriptor.
    EXPECT_EQ(imports.offset, PeImageBuilder::kIdataRaw);
    EXPECT_EQ(imports.length, 1);
    ASSERT_EQ(Labels(imports), (std::vector<std::string>{"KERNEL32.dll", "WS2_32.dll", "USER32.dll"}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(imports.children[i].offset, PeImageBuilder::kIdataRaw + 20 * i);
        EXPECT_EQ(imports.children[i].length, 20);
        EXPECT_EQ(imports.children[i].icon, IconStorage);
    }

    const NavigationItem& kernel = imports.children[0];
    EXPECT_EQ(kernel.value, "2 Functions");
    ASSERT_EQ(Labels(kernel), (std::vector<std::string>{"ExitProcess", "GetProcAddress"}));
    EXPECT_EQ(kernel.children[0].offset, builder.nameOffsets[0]);
    // Eleven is the length of "ExitProcess" without its terminator, starting past the hint.
    EXPECT_EQ(kernel.children[0].length, 11);
    EXPECT_EQ(kernel.children[1].offset, builder.nameOffsets[1]);
    EXPECT_EQ(kernel.children[0].icon, IconFunction);

    const NavigationItem& sockets = imports.children[1];
    EXPECT_EQ(sockets.value, "2 Functions");
    ASSERT_EQ(Labels(sockets), (std::vector<std::string>{"Ordinal: 123", "Ordinal: 4"}));
    // Ordinal imports select their thunks; their indices start at 2 because KERNEL32's two named
    // thunks come first.
    EXPECT_EQ(sockets.children[0].offset, builder.thunkOffsets[2]);
    EXPECT_EQ(sockets.children[0].length, 1);
    EXPECT_EQ(sockets.children[1].offset, builder.thunkOffsets[3]);

    EXPECT_EQ(Labels(imports.children[2]), std::vector<std::string>{"MessageBoxA"});
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, PeSummaryOfBothWidths, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Pe32Plus" : "Pe32"; });

// With the lookup RVA at 0, names come from the address table, which the builder filled
// identically.
TEST(PeSummary, ReadsTheAddressTableWhenTheLookupTableIsMissing)
{
    PeImageSpec spec = TwoLibraries(false);
    spec.useLookupTable = false;
    NavigationItem root = Summarise(PeImageBuilder(spec).Build());
    EXPECT_EQ(Labels(Child(Child(root, "Imports"), "KERNEL32.dll")),
              (std::vector<std::string>{"ExitProcess", "GetProcAddress"}));
}

TEST(PeSummary, BrokenHeadersShowOnlyTheRoot)
{
    std::vector<uint8_t> image = PeImageBuilder(TwoLibraries(false)).Build();
    // In order, the cases overwrite the 'P' of the signature, point e_lfanew at 0xFFFFFFF0,
    // replace the 'M', and stop before the e_lfanew field at bytes 60–63 ends.
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"MZ without PE signature", image},
        {"e_lfanew past the end", image},
        {"no MZ", image},
        {"41 bytes", std::vector<uint8_t>(image.begin(), image.begin() + 41)},
    };
    cases[0].bytes[PeImageBuilder::kLfanew] = 'X';
    Put32(cases[1].bytes, 60, 0xFFFFFFF0);
    cases[2].bytes[0] = 'Z';
    for (const auto& c : cases) {
        NavigationItem root = Summarise(c.bytes);
        EXPECT_TRUE(root.children.empty()) << c.name;
    }
}

TEST(PeSummary, OddSectionsAndImportDirectoriesFollowTheRules)
{
    PeImageBuilder builder(TwoLibraries(false));
    std::vector<uint8_t> image = builder.Build();
    const size_t table = builder.SectionTableOffset();
    // The PE32 import directory entry: data directories start 96 bytes in, and the import entry is
    // the second 8-byte one.
    const size_t directory = builder.OptionalHeaderOffset() + 96 + 8;

    {   // a section larger than the file selects one byte; write and execute are joined
        std::vector<uint8_t> b = image;
        // Makes .text's raw size one byte larger than the whole file.
        Put32(b, table + 16, uint32_t(b.size() + 1));
        // Drops the read flag and sets write and execute together.
        Put32(b, table + 36, kScnWrite | kScnExecute);
        const NavigationItem root = Summarise(b);
        const NavigationItem& text = Child(Child(root, "Sections"), ".text");
        EXPECT_EQ(text.length, 1);
        EXPECT_EQ(text.value, "Write | Execute");
    }
    // One descriptor plus the terminator needs 40 bytes, so 39 is still one short.
    for (uint32_t size : {0u, 20u, 39u}) {   // too small for one descriptor and the terminator
        std::vector<uint8_t> b = image;
        Put32(b, directory + 4, size);
        const NavigationItem root = Summarise(b);
        const NavigationItem& imports = Child(root, "Imports");
        EXPECT_EQ(imports.value, "0 Libraries") << size;
        EXPECT_TRUE(imports.children.empty()) << size;
    }
    {   // an import directory outside every section maps to 0
        std::vector<uint8_t> b = image;
        // An RVA beyond every section's range.
        Put32(b, directory, 0x900000);
        const NavigationItem root = Summarise(b);
        const NavigationItem& imports = Child(root, "Imports");
        EXPECT_EQ(imports.offset, 0);
        EXPECT_EQ(imports.value, "0 Libraries");
    }
    {   // an entry point outside every section selects offset 0
        std::vector<uint8_t> b = image;
        // 0x7000000 + the image base 0x400000 gives VA 0x7400000, even though no section holds it.
        Put32(b, builder.OptionalHeaderOffset() + 16, 0x7000000);
        const NavigationItem root = Summarise(b);
        const NavigationItem& entry = Child(root, "Entry Point");
        EXPECT_EQ(entry.offset, 0);
        EXPECT_EQ(entry.value, "VA 0x7400000");
    }
    {   // an optional header of another size moves the section table with it
        std::vector<uint8_t> b = image;
        // Grows the optional header by 40 bytes and shifts the three rows 40 later, zeroing the
        // old first row, so the table must be found through this size field.
        Put16(b, PeImageBuilder::kLfanew + 20, 224 + 40);
        std::vector<uint8_t> moved(b.begin() + table, b.begin() + table + 3 * 40);
        std::fill(b.begin() + table, b.begin() + table + 40, 0);
        std::copy(moved.begin(), moved.end(), b.begin() + table + 40);
        EXPECT_EQ(Labels(Child(Summarise(b), "Sections")), (std::vector<std::string>{".text", ".idata", ".rdata"}));
    }
}

TEST(PeSummary, CutAndSelfReferencingImagesEndWithinTheData)
{
    PeImageBuilder builder(TwoLibraries(false));
    std::vector<uint8_t> image = builder.Build();
    // Cuts 37 bytes apart land at many different points in headers, tables and names; each cut
    // must still give one root.
    for (size_t cut = 41; cut < image.size(); cut += 37) {   // every kind of short read
        std::vector<uint8_t> b(image.begin(), image.begin() + cut);
        Summarise(b);
    }

    // 65535 sections claimed by a file that holds three: headers are read while they start
    // inside the file (the bytes after the table read as more headers), and the cut is shown.
    std::vector<uint8_t> many = image;
    Put16(many, PeImageBuilder::kLfanew + 6, 0xFFFF);
    const size_t table = builder.SectionTableOffset();
    for (size_t extra : {size_t(0), size_t(1), size_t(39), size_t(40)}) {
        std::vector<uint8_t> b = many;
        b.resize(b.size() + extra);
        // Counts headers that start inside the file, rounding up. For example, 2048 - 312 = 1736
        // bytes gives 44, and 39 extra bytes give 45.
        const size_t present = (b.size() - table + 39) / 40;
        const NavigationItem root = Summarise(b);
        EXPECT_EQ(Child(root, "Sections").children.size(), present) << extra;
        EXPECT_EQ(root.children.back().label, "The file ends inside the section table: " +
                                                  std::to_string(present) + " of 65535 sections are listed.")
            << extra;
    }
    {   // a table that ends exactly with the file is listed whole, without a message
        // The file ends right after the third row, so Imports is still the last child.
        std::vector<uint8_t> b(image.begin(), image.begin() + table + 3 * 40);
        const NavigationItem root = Summarise(b);
        EXPECT_EQ(Labels(Child(root, "Sections")), (std::vector<std::string>{".text", ".idata", ".rdata"}));
        EXPECT_EQ(root.children.back().label, "Imports");
    }

    // Every descriptor and thunk non-zero and pointing at the file start: the import
    // table would list the whole file for every descriptor. The listing stops: a small file
    // after about as many items as it has four-byte words, a large one at the fixed limit.
    for (size_t size : {size_t(4096), size_t(1) << 20}) {
        // Every byte is 0x01, so no descriptor or thunk reads as a zero terminator.
        std::vector<uint8_t> loop(size, 0x01);
        loop[0] = 'M';
        loop[1] = 'Z';
        Put32(loop, 60, 0x40);
        std::memcpy(&loop[0x40], "PE\0\0", 4);
        Put16(loop, 0x40 + 6, 1);
        Put16(loop, 0x40 + 20, 224);
        // The one section maps RVA 0x1000 to file offset 0x400; the 4096-byte file ends inside it.
        Put32(loop, 0x40 + 24 + 96 + 8, 0x1000);   // import directory RVA
        Put32(loop, 0x40 + 24 + 96 + 12, 0x1000);
        size_t section = 0x40 + 248;
        Put32(loop, section + 12, 0x1000);
        Put32(loop, section + 16, 0x1000);
        Put32(loop, section + 20, 0x400);
        NavigationItem root = Summarise(loop);
        // The allowance of 100 covers the fixed items on top of the listed imports.
        EXPECT_LE(CountItems(root), std::min(kPeItemLimit, size / 4) + 100) << size;
        EXPECT_EQ(root.children.back().label, "Too many items: the listing stops here.") << size;
        // Each thunk points at the same long name: the names read stay within the file.
        uint64_t nameBytes = 0;
        for (const NavigationItem& library : Child(root, "Imports").children) {
            // Each library's count must match the functions actually listed after the stop.
            EXPECT_EQ(library.value, std::to_string(library.children.size()) + " Functions");
            for (const NavigationItem& function : library.children)
                nameBytes += function.length;
        }
        // The summed name lengths may not exceed the file size.
        EXPECT_LE(nameBytes, size) << size;
    }
}

} // namespace

namespace {

// Reads the fixture in 4096-byte pieces. A missing file records a failure and yields no bytes.
std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::string path = std::string(ORBVANE_SOURCE_DIR) + "/tests/fixtures/formats/" + name;
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    std::vector<uint8_t> bytes;
    if (!f)
        return bytes;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Images made by a real compiler and linker (tests/fixtures/formats/make_pe.sh).
TEST(PeSummary, LinkerBuiltImagesOfBothWidths)
{
    struct {
        const char* file;
        const char* entryValue;
    } cases[] = {{"hello32.exe", "VA 0x401000"}, {"hello64.exe", "VA 0x140001000"}};
    // Each fixture also has an ordinal import, expected after the named one.
    for (const auto& c : cases) {
        NavigationItem root = Summarise(ReadFixture(c.file), c.file);
        EXPECT_EQ(Child(root, "Entry Point").value, c.entryValue) << c.file;
        EXPECT_EQ(Labels(Child(root, "Sections")).front(), ".text") << c.file;
        const NavigationItem& imports = Child(root, "Imports");
        EXPECT_EQ(imports.value, "2 Libraries") << c.file;
        EXPECT_EQ(Labels(Child(imports, "KERNEL32.dll")), (std::vector<std::string>{"ExitProcess", "GetStdHandle"}))
            << c.file;
        EXPECT_EQ(Labels(Child(imports, "USER32.dll")), (std::vector<std::string>{"MessageBeep", "Ordinal: 115"}))
            << c.file;
    }
}

} // namespace
