// The plugins shipped in the source tree's plugins folder, run headless through orbvane-cli
// script over small files, as a plugin author or an analyst without a display runs them.
#include "tests/cli/CliRunner.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

using namespace orbvane;

namespace {

std::string Plugin(const std::string& name) { return SourcePath("plugins/" + name + "/main.py"); }

std::string Utf16(const std::string& ascii)
{
    std::string wide;
    for (char c : ascii)
        wide += std::string{c, '\0'};
    return wide;
}

std::string RandomBytes(size_t count)
{
    std::mt19937 generator(17);
    std::string bytes(count, '\0');
    for (char& b : bytes)
        b = char(generator() & 0xFF);
    return bytes;
}

std::string Text(size_t count)
{
    std::string text;
    while (text.size() < count)
        text += "Hello world, this is text. ";
    return text.substr(0, count);
}

// "0000ABCD" as the plugins write offsets.
std::string Offset(size_t offset)
{
    char text[32];
    std::snprintf(text, sizeof text, "%08zX", offset);
    return text;
}

class ShippedPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CliHasPython())
            SKIP_OR_FAIL_ON_CI("no Python runtime on this machine");
    }
    ScratchDir dir_;
};

}  // namespace

TEST_F(ShippedPluginTest, StringsListsAsciiAndUtf16StringsWithTheirOffsets)
{
    // Runs of exactly five count, four do not; a tab or DEL ends a run; the last run ends
    // with the file.
    std::string bytes = std::string("\x00\x01", 2);
    const size_t hello = bytes.size();
    bytes += "Hello";
    bytes += std::string("\x00", 1) + "abcd" + "\xff";
    const size_t wide = bytes.size();
    bytes += Utf16("Wide!") + std::string("\x00\x00", 2) + Utf16("Wid") + "\x90" + "tab\there\x7f";
    const size_t tail = bytes.size();
    bytes += "12345";
    const std::string file = dir_.write("strings.bin", bytes);

    const struct {
        std::vector<std::string> options;
        std::string summary;
        std::string document;  // what -o writes: the new document, or the file when none was made
    } cases[] = {
        {{}, "Strings: 2 ASCII and 1 UTF-16LE strings of 5 or more characters in strings.bin.\n",
         Offset(hello) + " A Hello\n" + Offset(wide) + " U Wide!\n" + Offset(tail) + " A 12345\n"},
        // Only the selection is searched; offsets stay those of the document.
        {{"--select", std::to_string(wide) + ":" + std::to_string(tail - wide)},
         "Strings: 0 ASCII and 1 UTF-16LE strings of 5 or more characters in strings.bin.\n",
         Offset(wide) + " U Wide!\n"},
        {{"--select", "0:6"}, "Strings: 0 ASCII and 0 UTF-16LE strings of 5 or more characters in strings.bin.\n",
         bytes},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"script", Plugin("Strings"), file, "-o", dir_.file("out.txt")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out, c.summary);
        EXPECT_EQ(ReadFileBytes(dir_.file("out.txt")), c.document);
    }
}

TEST_F(ShippedPluginTest, EntropyChartsBlocksAndBookmarksTheRandomRun)
{
    const std::string file = dir_.write("mixed.bin", Text(0x800) + RandomBytes(0x1000) + Text(0x1000));
    const std::string bookmark = "mixed.bin\t0x800\t4096\tHigh entropy: ";
    const struct {
        std::vector<std::string> options;
        std::string heading;
        std::string lowRow, highRow;  // the starts of two rows of the chart
        std::string bookmarks;        // a part of the listed bookmarks, or none at all when empty
    } cases[] = {
        {{}, "40 blocks of 256 bytes", Offset(0x700) + "  3.", Offset(0x800) + "  7.", bookmark},
        // A selection is cut into 64 blocks; this one starts 8 blocks before the random bytes.
        {{"--select", "0x400:0x2000"}, "64 blocks of 128 bytes", Offset(0x780) + "  3.", Offset(0x800) + "  6.",
         bookmark},
        // At most 64: 4095 bytes make 63 blocks of 64 bytes and a last one of 63.
        {{"--select", "0x1800:0xFFF"}, "64 blocks of 64 bytes", Offset(0x1800) + "  3.", "", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"script", Plugin("Entropy"), file, "--bookmarks"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_NE(run.out.find(c.heading), std::string::npos) << Describe(run);
        EXPECT_NE(run.out.find("\n" + c.lowRow), std::string::npos) << c.lowRow << "\n" << run.out;
        const size_t row = run.out.find("\n" + c.lowRow);
        EXPECT_EQ(run.out.substr(row, run.out.find('\n', row + 1) - row).find("high"), std::string::npos);
        if (!c.highRow.empty()) {
            const size_t high = run.out.find("\n" + c.highRow);
            ASSERT_NE(high, std::string::npos) << c.highRow << "\n" << run.out;
            EXPECT_NE(run.out.substr(high, run.out.find('\n', high + 1) - high).find(" high"), std::string::npos);
        }
        const size_t listed = run.out.find("mixed.bin\t");
        if (c.bookmarks.empty()) {
            EXPECT_EQ(listed, std::string::npos) << run.out;
            EXPECT_NE(run.out.find("No high-entropy runs."), std::string::npos);
        } else {
            ASSERT_NE(listed, std::string::npos) << run.out;
            EXPECT_EQ(run.out.substr(listed, c.bookmarks.size()), c.bookmarks);
            EXPECT_EQ(run.out.find("mixed.bin\t", listed + 1), std::string::npos) << "one run, one bookmark";
        }
    }
}

TEST_F(ShippedPluginTest, HashesOfTheDocumentOrTheSelection)
{
    const std::string abc = "MD5      900150983cd24fb0d6963f7d28e17f72\n"
                            "SHA-1    a9993e364706816aba3e25717850c26c9cd0d89d\n"
                            "SHA-256  ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n";
    const struct {
        std::string name, bytes;
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {"abc.txt", "abc", {}, "Hashes of abc.txt, whole document (3 bytes):\n" + abc},
        {"inner.bin", std::string("\x00\x01" "abc\xff", 6), {"--select", "2:3"},
         "Hashes of inner.bin, selection 0x2-0x4 (3 bytes):\n" + abc},
        {"empty.bin", "", {}, "Hashes of empty.bin, whole document (0 bytes):\n"
                              "MD5      d41d8cd98f00b204e9800998ecf8427e\n"
                              "SHA-1    da39a3ee5e6b4b0d3255bfef95601890afd80709\n"
                              "SHA-256  e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"script", Plugin("Hashes"), dir_.write(c.name, c.bytes)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(ShippedPluginTest, EachPluginTellsWhenNoDocumentIsOpen)
{
    for (const char* name : {"Strings", "Entropy", "Hashes"}) {
        const CliRun run = RunCli({"script", Plugin(name)});
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out, std::string(name) + ": open a document first.\n");
    }
}

TEST_F(ShippedPluginTest, SealedPluginRunsLikeItsPlainScript)
{
    // A plugin shipped as main.pcr only, made with orbvane-cli from the shipped script.
    const std::string sealed = dir_.file("Hashes/main.pcr");
    dir_.write("Hashes/readme.txt", "");  // makes the folder
    CliRun run = RunCli({"pcr", "encrypt", Plugin("Hashes"), sealed});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string file = dir_.write("abc.txt", "abc");
    const CliRun plain = RunCli({"script", Plugin("Hashes"), file});
    run = RunCli({"script", sealed, file});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(ReadFileBytes(sealed).find("hashlib"), std::string::npos) << "the container hides the text";
}
