// VBA macros out of OLE2 documents: the stream compression against the format's published
// worked examples, the dir stream, projects at any depth, and files that lie.
#include "formats/VbaDecompress.h"
#include "formats/VbaProject.h"
#include "tests/formats/VbaProjectBuilder.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The published examples of the compression (its "No Compression" and "Normal Compression"
// examples): the compressed bytes and the text they decompress to.
const char kPlainCompressed[] =
    "01 19 B0 00 61 62 63 64 65 66 67 68 00 69 6A 6B 6C 6D 6E 6F 70 00 71 72 73 74 75 76 2E";
const char kPlainText[] = "abcdefghijklmnopqrstuv.";
const char kNormalCompressed[] =
    "01 2F B0 00 23 61 61 61 62 63 64 65 82 66 00 70 61 67 68 69 6A 01 38 08 61 6B 6C 00 20 6D 6E 6F 70 06 71 02 "
    "70 04 00 72 73 74 75 76 10 77 78 79 7A 00 2C";
const char kNormalText[] = "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa";

std::string Text(const VbaDecompressed& d) { return std::string(d.bytes.begin(), d.bytes.end()); }

const VbaModule* ModuleNamed(const VbaExtraction& found, const std::string& name)
{
    for (const VbaModule& m : found.modules)
        if (m.name == name)
            return &m;
    return nullptr;
}

}  // namespace

TEST(VbaDecompress, PublishedExamplesAndHostileContainers)
{
    const struct {
        std::string compressed;
        std::string text;
        const char* error;  // a part of the message, or "" for none
        size_t maxOutput = size_t(1) << 20;
    } cases[] = {
        {kPlainCompressed, kPlainText, ""},
        {kNormalCompressed, kNormalText, ""},
        // By hand: flag 02 = a literal 'a', then copy token 0045h. One byte decompressed gives
        // 4 offset bits: length (45h & 0FFFh) + 3 = 72, offset 0 + 1: 73 'a' in all.
        {"01 03 B0 02 61 45 00", std::string(73, 'a'), ""},
        {"01 03 B0 02 61 45 00", std::string(10, 'a'), "more than 10 bytes", 10},
        {"", "", "empty"},
        {"02 03 B0 00 61", "", "does not start with 01"},
        {"01 03 A0 00 61", "", "chunk signature"},          // signature bits 010
        {"01 03", "", "cut by the stream's end"},
        {"01 03 B0 01 45 00", "", "points before its chunk"},  // a copy with nothing before it
        {"01 04 B0 02 61 45", "a", "cut by the chunk's end"},
        {"01 FF BF 00 61 62", "ab", ""},                       // a chunk claiming 4098 bytes of 6
        {"01 FF 3F 61 62 63", "", "raw chunk"},                // a raw chunk must hold 4096 bytes
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = FromHex(c.compressed);
        const VbaDecompressed d = DecompressVbaContainer(bytes.data(), bytes.size(), c.maxOutput);
        EXPECT_EQ(Text(d), c.text) << c.compressed;
        if (*c.error)
            EXPECT_NE(d.error.find(c.error), std::string::npos) << c.compressed << ": " << d.error;
        else
            EXPECT_EQ(d.error, "") << c.compressed;
    }
    // Raw chunks and chunk boundaries: 4096 bytes raw, then a compressed chunk of the rest.
    std::string long_text;
    for (int i = 0; long_text.size() < 9000; ++i)
        long_text += "Line " + std::to_string(i) + "\r\n";
    for (bool raw : {false, true}) {
        const std::vector<uint8_t> container = LiteralVbaContainer(long_text, raw);
        const VbaDecompressed d = DecompressVbaContainer(container.data(), container.size(), size_t(1) << 20);
        EXPECT_EQ(d.error, "");
        EXPECT_EQ(Text(d), long_text) << (raw ? "raw chunks" : "literal chunks");
    }
}

TEST(VbaProject, ModulesOfWordAndExcelLayoutsComeOutExactly)
{
    std::string longSource = "Attribute VB_Name = \"ThisDocument\"\r\nSub AutoOpen()\r\n";
    for (int i = 0; longSource.size() < 6000; ++i)
        longSource += "    x = x & Chr(" + std::to_string(40 + i % 80) + ") ' caf\xE9\r\n";
    longSource += "End Sub\r\n";
    std::string longUtf8 = longSource;
    for (size_t at = 0; (at = longUtf8.find('\xE9', at)) != std::string::npos; at += 2)
        longUtf8.replace(at, 1, "\xC3\xA9");  // code page 1252's E9h is U+00E9

    const std::vector<VbaTestModule> modules = {
        {"Module1", "Module1", FromHex(kNormalCompressed), {0x01, 0x16, 0x03, 0x00, 0x00, 0xF0, 0x00}},
        {"ThisDocument", "ThisDocument", LiteralVbaContainer(longSource, true), std::vector<uint8_t>(700, 0xAB)},
        {"Tiny", "TinyStream", FromHex(kPlainCompressed), {}},
    };
    const struct {
        const char* layout;
        std::vector<CfbNode> root;
        std::string project;
    } layouts[] = {
        {"Word", {CfbNode::Stream("WordDocument", std::vector<uint8_t>(600, 0x11)),
                  CfbNode::Storage("Macros", {VbaStorage(modules), CfbNode::Stream("PROJECT", Bytes("ID=\"{}\"\r\n"))})},
         "Macros/VBA"},
        {"Excel", {CfbNode::Stream("Workbook", std::vector<uint8_t>(5000, 0x22)),
                   CfbNode::Storage("_VBA_PROJECT_CUR", {VbaStorage(modules, true)})},
         "_VBA_PROJECT_CUR/VBA"},
        {"embedded", {CfbNode::Storage("ObjectPool", {CfbNode::Storage("_1234567890", {CfbNode::Storage("Macros", {VbaStorage(modules)})})})},
         "ObjectPool/_1234567890/Macros/VBA"},
    };
    for (uint16_t shift : {9, 12}) {
        for (const auto& l : layouts) {
            const std::vector<uint8_t> file = CompoundFileBuilder(shift).Build(l.root);
            const VbaExtraction found = ExtractVbaModules(file.data(), file.size());
            const std::string where = std::string(l.layout) + " with sectors of " + std::to_string(1 << shift);
            EXPECT_TRUE(found.compoundFile) << where;
            EXPECT_EQ(found.projects, 1) << where;
            EXPECT_TRUE(found.problems.empty()) << where << ": " << (found.problems.empty() ? "" : found.problems[0]);
            ASSERT_EQ(found.modules.size(), 3u) << where;
            const struct {
                const char* name;
                const char* stream;
                std::string source;
            } expected[] = {{"Module1", "Module1", kNormalText}, {"ThisDocument", "ThisDocument", longUtf8},
                            {"Tiny", "TinyStream", kPlainText}};
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(found.modules[i].name, expected[i].name) << where;
                EXPECT_EQ(found.modules[i].stream, expected[i].stream) << where;
                EXPECT_EQ(found.modules[i].project, l.project) << where;
                EXPECT_EQ(found.modules[i].source, expected[i].source) << where << " " << expected[i].name;
                EXPECT_EQ(found.modules[i].problem, "") << where << " " << expected[i].name;
            }
        }
    }
}

TEST(VbaProject, FilesWithoutMacrosSaySo)
{
    const std::vector<uint8_t> plain = CompoundFileBuilder().Build({CfbNode::Stream("WordDocument", std::vector<uint8_t>(600, 1))});
    const VbaExtraction none = ExtractVbaModules(plain.data(), plain.size());
    EXPECT_TRUE(none.compoundFile);
    EXPECT_EQ(none.projects, 0);
    EXPECT_TRUE(none.modules.empty());
    // A storage named VBA without a dir stream is no project.
    const std::vector<uint8_t> noDir =
        CompoundFileBuilder().Build({CfbNode::Storage("VBA", {CfbNode::Stream("Module1", FromHex(kPlainCompressed))})});
    EXPECT_EQ(ExtractVbaModules(noDir.data(), noDir.size()).projects, 0);
    const std::string text = "not a compound file at all";
    EXPECT_FALSE(ExtractVbaModules(reinterpret_cast<const uint8_t*>(text.data()), text.size()).compoundFile);
}

TEST(VbaProject, LyingProjectsEndWithAMessage)
{
    // A module whose source offset lies past its stream, one whose stream is missing, and one
    // whose container is broken halfway: each says why, the others still come out.
    std::vector<VbaTestModule> modules = {
        {"Good", "Good", FromHex(kPlainCompressed), {}},
        {"Far", "Far", FromHex(kPlainCompressed), {}},
        {"Broken", "Broken", FromHex("01 19 B0 00 61 62 63 64 65 66 67 68 01 45 F0"), {}},  // offset 16 of 8
    };
    std::vector<uint8_t> dir = VbaDirStream(modules);
    // Far's offset record: its 4 bytes after the id 0031h and the size 4.
    size_t farAt = 0;
    for (int seen = 0; seen < 2; ++farAt)
        if (dir[farAt] == 0x31 && dir[farAt + 1] == 0x00 && dir[farAt + 2] == 0x04 && dir[farAt + 3] == 0)
            ++seen;
    dir[farAt + 6] = 0x10;  // offset 1000h
    CfbNode vba = CfbNode::Storage("VBA", {CfbNode::Stream("dir", LiteralVbaContainer(std::string(dir.begin(), dir.end()))),
                                           CfbNode::Stream("Good", FromHex(kPlainCompressed)),
                                           CfbNode::Stream("Broken", modules[2].container)});
    vba.children.push_back(CfbNode::Stream("Far", FromHex(kPlainCompressed)));
    const std::vector<uint8_t> file = CompoundFileBuilder().Build({vba});
    VbaExtraction found = ExtractVbaModules(file.data(), file.size());
    ASSERT_EQ(found.modules.size(), 3u);
    EXPECT_EQ(ModuleNamed(found, "Good")->source, kPlainText);
    EXPECT_EQ(ModuleNamed(found, "Good")->problem, "");
    EXPECT_NE(ModuleNamed(found, "Far")->problem.find("past the stream"), std::string::npos) << ModuleNamed(found, "Far")->problem;
    EXPECT_EQ(ModuleNamed(found, "Broken")->source, "abcdefgh");  // what came before the fault
    EXPECT_NE(ModuleNamed(found, "Broken")->problem.find("points before"), std::string::npos);

    // The dir stream names a stream that is not there.
    CfbNode lonely = CfbNode::Storage("VBA", {CfbNode::Stream("dir", LiteralVbaContainer(std::string(dir.begin(), dir.end())))});
    const std::vector<uint8_t> missing = CompoundFileBuilder().Build({lonely});
    found = ExtractVbaModules(missing.data(), missing.size());
    ASSERT_EQ(found.modules.size(), 3u);
    EXPECT_NE(found.modules[0].problem.find("no stream \"Good\""), std::string::npos) << found.modules[0].problem;

    // A dir record that claims more bytes than the stream holds ends the list there.
    std::vector<uint8_t> cut = VbaDirStream({modules[0]});
    cut.resize(cut.size() - 12);  // the module's end record and the stream's
    cut.insert(cut.end(), {0x19, 0x00, 0xFF, 0xFF, 0xFF, 0x7F});
    const VbaDirectory directory = ParseVbaDirectory(cut.data(), cut.size());
    EXPECT_NE(directory.error.find("claims 2147483647 bytes"), std::string::npos) << directory.error;
}

TEST(VbaProject, ModulesSharingOneStreamStopAtTheSourceLimit)
{
    // Each 6-byte chunk is a literal 'a' and one copy of 4095 bytes: 4096 bytes of source.
    std::vector<uint8_t> container{0x01};
    for (int i = 0; i < 4; ++i)
        container.insert(container.end(), {0x03, 0xB0, 0x02, 0x61, 0xFC, 0x0F});
    // Five modules of the dir stream name the same stream.
    std::vector<VbaTestModule> listed;
    for (int i = 0; i < 5; ++i)
        listed.push_back({"M" + std::to_string(i), "Shared", container, {}});
    const std::vector<uint8_t> dir = VbaDirStream(listed);
    const CfbNode vba = CfbNode::Storage("VBA", {CfbNode::Stream("dir", LiteralVbaContainer(std::string(dir.begin(), dir.end()))),
                                                 CfbNode::Stream("Shared", container)});
    const std::vector<uint8_t> file = CompoundFileBuilder().Build({vba});
    const VbaExtraction found = ExtractVbaModules(file.data(), file.size(), 3 * 16384 + 100);
    ASSERT_EQ(found.modules.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(found.modules[size_t(i)].source, std::string(16384, 'a'));
        EXPECT_EQ(found.modules[size_t(i)].problem, "");
    }
    EXPECT_EQ(found.modules[3].source, std::string(100, 'a')) << "what is left of the limit";
    EXPECT_NE(found.modules[3].problem.find("more than 100 bytes"), std::string::npos) << found.modules[3].problem;
    EXPECT_EQ(found.modules[4].source, "");
    EXPECT_NE(found.modules[4].problem.find("not read"), std::string::npos) << found.modules[4].problem;
}

TEST(VbaProject, SectorChainsThatLoopOrLeaveTheFileEnd)
{
    // A module stream in regular sectors whose allocation table entry points to itself.
    std::string source;
    while (source.size() < 5000)
        source += "Sub Loop()\r\nEnd Sub\r\n";
    const std::vector<VbaTestModule> modules = {{"Big", "Big", LiteralVbaContainer(source), {}}};
    CompoundFileBuilder builder;
    std::vector<uint8_t> file = builder.Build({VbaStorage(modules)});
    size_t bigAt = 0;
    for (const auto& [name, at] : builder.streamOffsets)
        if (name == "Big")
            bigAt = at;
    ASSERT_GT(bigAt, 0u);
    const uint32_t sector = uint32_t(bigAt / 512 - 1);
    std::vector<uint8_t> looped = file;
    for (int i = 0; i < 4; ++i)
        looped[builder.fatOffset + 4 * sector + i] = uint8_t(sector >> (8 * i));
    VbaExtraction found = ExtractVbaModules(looped.data(), looped.size());
    ASSERT_EQ(found.modules.size(), 1u);
    EXPECT_NE(found.modules[0].problem.find("runs into itself"), std::string::npos) << found.modules[0].problem;

    // A small module in the mini stream whose mini sector lies past the file's end, inside a
    // last sector that the end cuts (a fuzzer's find).
    const std::vector<VbaTestModule> small = {
        {"Small", "Small", LiteralVbaContainer("Sub A()\r\nEnd Sub\r\n"), std::vector<uint8_t>(100, 0xCC)}};
    CompoundFileBuilder smallBuilder;
    const std::vector<uint8_t> smallFile = smallBuilder.Build({VbaStorage(small)});
    size_t smallAt = 0, dirAt = 0;
    for (const auto& [name, at] : smallBuilder.streamOffsets) {
        if (name == "Small")
            smallAt = at;
        if (name == "dir")
            dirAt = at;
    }
    ASSERT_LT(dirAt, smallAt) << "the dir stream stays whole";
    // The cut falls on the module's second mini sector; the sector holding it starts before.
    const size_t cutAt = smallAt + 64;
    ASSERT_GT(cutAt % 512, 0u);
    const std::vector<uint8_t> cutMini(smallFile.begin(), smallFile.begin() + std::ptrdiff_t(cutAt));
    found = ExtractVbaModules(cutMini.data(), cutMini.size());
    ASSERT_EQ(found.modules.size(), 1u);
    EXPECT_NE(found.modules[0].problem.find("past the end of the file"), std::string::npos) << found.modules[0].problem;

    // The file cut inside the module's sectors.
    std::vector<uint8_t> cutFile(file.begin(), file.begin() + std::ptrdiff_t(bigAt + 1000));
    found = ExtractVbaModules(cutFile.data(), cutFile.size());
    ASSERT_EQ(found.modules.size(), 1u);
    EXPECT_FALSE(found.modules[0].problem.empty());
}

TEST(VbaProject, CodePagesBecomeUtf8)
{
    EXPECT_EQ(CodePageToUtf8("caf\xE9 \x80", 1252), "caf\xC3\xA9 \xE2\x82\xAC");     // é and the euro sign
    EXPECT_EQ(CodePageToUtf8("\xC7\xE0", 1251), "\xD0\x97\xD0\xB0");                 // Cyrillic Зa
    EXPECT_EQ(CodePageToUtf8("a\x81z", 1252), "a\xEF\xBF\xBDz");                     // 81h is unmapped
    EXPECT_EQ(CodePageToUtf8("\xC3\xA9\xFF", 65001), "\xC3\xA9\xEF\xBF\xBD");        // UTF-8 checked too
}
