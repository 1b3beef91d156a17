/*
 * Builds compound files with CompoundFileBuilder, runs BuildOle2Summary on them and checks the
 * listed tree: names in sibling order, icons, sizes, and offsets compared with where the builder
 * put each stream. One test runs for both header versions. Others cover identical streams, an
 * empty root, damaged files, and packed Windows Installer names patched into the directory.
 */
#include "formats/Ole2Summary.h"

#include "tests/formats/CompoundFileBuilder.h"
#include "tests/formats/TreeHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orbvane;

namespace {

NavigationItem Summarise(const std::vector<uint8_t>& file)
{
    NavigationTree tree;
    // The leading star is dropped from the title, which gives the root label "report.doc".
    BuildOle2Summary(tree, "*report.doc", file.data(), file.size());
    EXPECT_EQ(tree.roots.size(), 1u);
    return tree.roots.at(0);
}

// Fills size bytes from a linear congruential sequence started from seed, so the same seed always
// gives the same bytes.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> data(size);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : data) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return data;
}

// The sizes cover each placement: 5000 bytes in regular sectors; 100, 300 and 40 in the mini
// stream; exactly 4096, which is at the cutoff and so in regular sectors; and an empty stream with
// no sectors. Macros and VBA give two levels of nested storage.
std::vector<CfbNode> Document()
{
    return {
        CfbNode::Stream("WordDocument", Pattern(5000, 1)),
        CfbNode::Stream("\x05SummaryInformation", Pattern(100, 2)),
        CfbNode::Storage("Macros", {CfbNode::Storage("VBA", {CfbNode::Stream("dir", Pattern(300, 3)),
                                                             CfbNode::Stream("Module1", Pattern(40, 4))}),
                                    CfbNode::Stream("PROJECT", Pattern(4096, 5))}),
        CfbNode::Stream("Empty", {}),
    };
}

// ADD_FAILURE marks the test failed but lets it go on, with 0 as the offset.
size_t OffsetOf(const CompoundFileBuilder& builder, const std::string& name)
{
    for (const auto& s : builder.streamOffsets) {
        if (s.first == name)
            return s.second;
    }
    ADD_FAILURE() << "no stream " << name;
    return 0;
}

// Host byte order, as in the builder, which gives little-endian fields on a little-endian host.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

class Ole2SummaryOfBothVersions : public testing::TestWithParam<uint16_t> {};

TEST_P(Ole2SummaryOfBothVersions, ListsNestedStoragesAndStreamsWithSizesAndPlaces)
{
    // GetParam is the sector shift: 9 for version 3, 12 for version 4.
    CompoundFileBuilder builder(GetParam());
    const std::vector<CfbNode> nodes = Document();
    std::vector<uint8_t> file = builder.Build(nodes);
    NavigationItem root = Summarise(file);

    EXPECT_EQ(root.label, "report.doc");
    EXPECT_TRUE(root.bold);
    EXPECT_EQ(root.icon, IconOle2Root);
    // The storage's own order: shorter names first, then by upper-cased name.
    ASSERT_EQ(Labels(root), (std::vector<std::string>{"Empty", "Macros", "WordDocument", "\x05SummaryInformation"}));

    // Macros's children sort VBA (3 characters) before PROJECT (7), and VBA's children sort dir
    // before Module1.
    const NavigationItem& macros = root.children[1];
    EXPECT_EQ(macros.icon, IconStorage);
    EXPECT_FALSE(macros.hasRange);
    ASSERT_EQ(Labels(macros), (std::vector<std::string>{"VBA", "PROJECT"}));
    ASSERT_EQ(Labels(macros.children[0]), (std::vector<std::string>{"dir", "Module1"}));

    struct {
        const NavigationItem& item;
        const char* name;
        int64_t size;
    } streams[] = {
        {root.children[2], "WordDocument", 5000},
        {root.children[3], "\x05SummaryInformation", 100},
        {macros.children[1], "PROJECT", 4096},
        {macros.children[0].children[0], "dir", 300},
        {macros.children[0].children[1], "Module1", 40},
    };
    for (const auto& s : streams) {
        EXPECT_EQ(s.item.icon, IconStream) << s.name;
        EXPECT_EQ(s.item.kind, NavigationKind::Range) << s.name;
        EXPECT_EQ(s.item.length, s.size) << s.name;
        EXPECT_EQ(s.item.value, std::to_string(s.size)) << s.name;
        // Small streams are expected at their place inside the mini stream, large ones at their
        // first sector.
        EXPECT_EQ(s.item.offset, int64_t(OffsetOf(builder, s.name))) << s.name;
    }
    // The empty stream has no sectors, shows size 0 and points at offset 0.
    const NavigationItem& empty = root.children[0];
    EXPECT_EQ(empty.value, "0");
    EXPECT_EQ(empty.offset, 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, Ole2SummaryOfBothVersions, testing::Values(uint16_t(9), uint16_t(12)),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                             return info.param == 9 ? "Version3" : "Version4";
                         });

TEST(Ole2Summary, AStreamSelectsTheFirstPlaceItsFirstBytesStand)
{
    CompoundFileBuilder builder;
    // Both streams hold the same 200 bytes. The builder puts First at mini offset 0 and Second at
    // 256, four 64-byte mini sectors later, so their offsets differ, yet Second is listed where
    // First stands.
    std::vector<uint8_t> same = Pattern(200, 7);
    const std::vector<CfbNode> nodes = {CfbNode::Stream("First", same), CfbNode::Stream("Second", same)};
    std::vector<uint8_t> file = builder.Build(nodes);
    NavigationItem root = Summarise(file);
    EXPECT_EQ(Child(root, "Second").offset, int64_t(OffsetOf(builder, "First")));
    EXPECT_NE(OffsetOf(builder, "Second"), OffsetOf(builder, "First"));
}

TEST(Ole2Summary, EmptyRootStorageShowsAMessage)
{
    // Only the root entry exists, with no mini stream.
    std::vector<uint8_t> file = CompoundFileBuilder().Build({});
    NavigationItem root = Summarise(file);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].icon, IconMessage);
    EXPECT_EQ(root.children[0].label, "The compound file holds no storage or stream.");
}

TEST(Ole2Summary, HostileFilesEndTheListingInsteadOfLooping)
{
    CompoundFileBuilder builder;
    const std::vector<CfbNode> nodes = Document();
    const std::vector<uint8_t> file = builder.Build(nodes);
    // The default builder uses 512-byte sectors. Document gives nine entries in this order: root,
    // WordDocument, SummaryInformation, Macros, Empty, VBA, PROJECT, dir, Module1. They fill three
    // directory sectors of four entries each.
    const size_t dir = builder.directoryOffset;
    auto entry = [&](size_t i) { return dir + i * 128; };
    auto summarise = [](const std::vector<uint8_t>& b) { return Summarise(b); };

    {   // a directory chain that points back at its first sector: only that sector is
        // read, so the entries of the later sectors are missing
        std::vector<uint8_t> b = file;
        // Turns the directory's file offset back into a sector number (sector s starts at (s + 1)
        // * 512) and links that sector to itself. Only entries 0 to 3 are then read, so Empty and
        // the children of Macros (entries 5 and 6) are missing.
        uint32_t dirSector = uint32_t(dir / 512 - 1);
        Put32(b, builder.fatOffset + 4 * dirSector, dirSector);
        NavigationItem root = summarise(b);
        EXPECT_EQ(Labels(root), (std::vector<std::string>{"Macros", "WordDocument", "\x05SummaryInformation"}));
        EXPECT_TRUE(Child(root, "Macros").children.empty());
    }
    {   // a sibling that leads back to its parent, and a storage holding the root
        std::vector<uint8_t> b = file;
        // Every entry but the root gets a left sibling and a child pointing at entry 0, the root,
        // so a walk that followed links blindly would cycle; at most ten items may come out.
        for (size_t i = 1; i < 9; ++i) {
            Put32(b, entry(i) + 0x44, 0);
            Put32(b, entry(i) + 0x4C, 0);
        }
        NavigationItem root = summarise(b);
        EXPECT_LE(CountItems(root), 10u);
    }
    {   // directory start outside the file: not a compound file we can open
        std::vector<uint8_t> b = file;
        // 0x30 is the header's first directory sector.
        Put32(b, 0x30, 0x00FFFFFF);
        EXPECT_TRUE(summarise(b).children.empty());
    }
    {   // stream sectors outside the file: found nowhere
        std::vector<uint8_t> b = file;
        // 0x74 is each entry's start sector.
        for (size_t i = 1; i < 9; ++i)
            Put32(b, entry(i) + 0x74, 0x00FFFFF0);
        NavigationItem root = summarise(b);
        EXPECT_EQ(Child(root, "WordDocument").offset, -1);
        EXPECT_EQ(Child(root, "\x05SummaryInformation").offset, -1);
    }
    {   // wrong sector size, byte order, signature
        // Flipping bit 0x40 changes, in turn, the sector shift, the byte-order mark and the first
        // signature byte. Each change must make the file unreadable, so nothing is listed.
        for (size_t at : {size_t(0x1E), size_t(0x1C), size_t(0)}) {
            std::vector<uint8_t> b = file;
            b[at] ^= 0x40;
            EXPECT_TRUE(summarise(b).children.empty()) << at;
        }
    }
    // Truncated copies every 97 bytes, from empty upward; the only check is that each call
    // returns.
    for (size_t cut = 0; cut < file.size(); cut += 97) {   // every cut
        std::vector<uint8_t> b(file.begin(), file.begin() + cut);
        summarise(b);
    }
    {   // every FAT entry pointing at sector 0, every link at entry 1
        std::vector<uint8_t> b = file;
        // The 128 links fill the first FAT sector, and the 12 entries are the three directory
        // sectors, padding included.
        for (size_t i = 0; i < 128; ++i)
            Put32(b, builder.fatOffset + 4 * i, 0);
        for (size_t i = 0; i < 12; ++i)
            for (size_t field : {0x44, 0x48, 0x4C})
                Put32(b, entry(i) + field, 1);
        summarise(b);
    }
}

} // namespace

namespace {

// Windows Installer stream names, packed as Python computes them from the installer's rule
// (charset "0-9A-Za-z._"; pairs into 0x3800 + first + (second << 6), a last single one into
// 0x4800 + index, 0x4840 first for tables): "!_Tables" and "Binary.Icon1".
TEST(Ole2Summary, WindowsInstallerNamesAreShownUnpackedBesideTheStoredName)
{
    const struct {
        const char* placeholder;
        std::vector<uint16_t> units;
        const char* label;
    } names[] = {
        {"PlaceholderA", {0x4840, 0x3F7F, 0x4164, 0x422F, 0x4836},
         "!_Tables  [\xE4\xA1\x80\xE3\xBD\xBF\xE4\x85\xA4\xE4\x88\xAF\xE4\xA0\xB6]"},
        {"PlaceholderB", {0x430B, 0x4131, 0x4735, 0x3CBE, 0x44A6, 0x3871},
         "Binary.Icon1  [\xE4\x8C\x8B\xE4\x84\xB1\xE4\x9C\xB5\xE3\xB2\xBE\xE4\x92\xA6\xE3\xA1\xB1]"},
    };
    std::vector<CfbNode> nodes;
    for (const auto& n : names)
        nodes.push_back(CfbNode::Stream(n.placeholder, Pattern(100, 9)));
    nodes.push_back(CfbNode::Stream("Plain", Pattern(10, 3)));
    std::vector<uint8_t> file = CompoundFileBuilder().Build(nodes);
    // The builder writes ASCII names; the packed ones go over them in the directory entries.
    for (const auto& n : names) {
        std::vector<uint8_t> wide;
        // The builder stores each name character as its ASCII byte followed by a zero, so this is
        // the byte pattern to search for.
        for (const char* c = n.placeholder; *c; ++c)
            wide.insert(wide.end(), {uint8_t(*c), 0});
        auto at = std::search(file.begin(), file.end(), wide.begin(), wide.end());
        ASSERT_NE(at, file.end()) << n.placeholder;
        // Clears the whole 64-byte name field, writes each unit low byte first, and sets the name
        // length at 0x40 to the units plus a terminator in bytes: 5 units give 12.
        std::fill(at, at + 64, 0);
        for (size_t i = 0; i < n.units.size(); ++i) {
            at[2 * i] = uint8_t(n.units[i]);
            at[2 * i + 1] = uint8_t(n.units[i] >> 8);
        }
        at[64] = uint8_t((n.units.size() + 1) * 2);
        at[65] = 0;
    }
    NavigationItem root = Summarise(file);
    std::vector<std::string> labels;
    for (const NavigationItem& item : root.children)
        labels.push_back(item.label);
    // Sorting makes the check independent of the sibling order, which was built from the
    // placeholder names. Each expected label is the unpacked name, two spaces, then the stored
    // units in brackets as UTF-8.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{names[0].label, names[1].label, "Plain"}));
}

} // namespace
