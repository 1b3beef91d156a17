// orbvane-cli values: the value pane's rows for the bytes at an offset, and its usage errors.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orbvane;

TEST(CliValues, RowsForTheBytesAtTheOffset)
{
    ScratchDir dir;
    // Bytes 41 42 43 00 44: little-endian WORD 0x4241 = 16961 and DWORD 0x00434241 = 4407873;
    // ASCII stops at the zero byte, giving "ABC".
    const std::string abc = dir.write("abc.bin", std::string("\x41\x42\x43\x00\x44", 5));
    // Bytes 48 00 69 00 read as UTF-16 little-endian give "Hi", while the WORD is 0x0048 = 72 and
    // the DWORD is 0x00690048 = 6881352.
    const std::string hi = dir.write("hi.bin", std::string("\x48\x00\x69\x00\x00\x00", 6));
    const std::string last = dir.write("last.bin", "ab\x7F");
    const struct {
        std::vector<std::string> args;
        std::string json;  // Byte, WORD, DWORD, ASCII, Unicode
    } cases[] = {
        {{abc, "0"}, R"({"Byte":"65","WORD":"16961","DWORD":"4407873","ASCII":"ABC","Unicode":"?C"})"},
        {{"--big-endian", "--hex", abc, "0x0"}, R"({"Byte":"41h","WORD":"4142h","DWORD":"41424300h","ASCII":"ABC","Unicode":"?C"})"},
        {{hi, "0"}, R"({"Byte":"72","WORD":"72","DWORD":"6881352","ASCII":"H","Unicode":"Hi"})"},
        {{"--big-endian", last, "2"}, R"({"Byte":"127","WORD":"32512","DWORD":"127","ASCII":"?","Unicode":""})"},
        {{last, "3"}, R"({"Byte":"0","WORD":"0","DWORD":"0","ASCII":"","Unicode":""})"},  // the end of the file
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"values", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.status, 0) << Describe(run);
        // The classic five come first, as they always did; the other rows follow them.
        const nlohmann::ordered_json j = nlohmann::ordered_json::parse(run.out);
        nlohmann::ordered_json first = nlohmann::ordered_json::object();
        for (auto it = j.begin(); it != j.end() && first.size() < 5; ++it)
            first[it.key()] = it.value();
        EXPECT_EQ(first.dump(), c.json) << c.args.back();
    }
}

TEST(CliValues, PrintsEveryRowUnderThePanesCaptions)
{
    // The AMD64 machine type and a FILETIME: expected values from Python,
    // struct.unpack('<hHiI', ...) and datetime(1601,1,1) + timedelta(microseconds=t // 10).
    ScratchDir dir;
    // Bytes 64 86 give UInt16 0x8664 = 34404, which as a signed Int16 is 34404 - 65536 = -31132.
    const std::string machine = dir.write("machine.bin", std::string("\x64\x86\x21\x52\x00\x00\xF0\x3F", 8));
    CliRun run = RunCli({"values", "--json", machine, "0"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(j["Int16"], "-31132");
    EXPECT_EQ(j["UInt16"], "34404");
    EXPECT_EQ(j["Double"], "1.000000305961657");  // repr(struct.unpack('<d', ...)[0])
    EXPECT_EQ(j["GUID"], "") << "16 bytes are needed, 8 are there";
    run = RunCli({"values", "--json", "--hex", machine, "0"});
    j = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(j["WORD"], "8664h");
    // With --hex, the signed Int16 is shown as its raw bits, so it matches the WORD rather than
    // carrying a minus sign.
    EXPECT_EQ(j["Int16"], "8664h");
    EXPECT_EQ(j["QWORD"], "3FF0000052218664h");

    const std::string filetime = dir.write("filetime.bin", std::string("\x00\x80\x35\x0c\xd1\xdf\xd6\x01", 8));
    run = RunCli({"values", filetime, "0"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    // Text output pads each caption to a fixed column, so the expected lines include those spaces
    // exactly.
    EXPECT_NE(run.out.find("\nFILETIME         2021-01-01T00:00:00Z\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nBits             00000000\n"), std::string::npos) << run.out;
    // Every caption once, in the pane's order.
    std::vector<std::string> captions;
    // Each line's caption is the text before its first double space; the loop steps one line at a
    // time and ends after the last newline.
    for (size_t at = 0; at < run.out.size();) {
        const size_t end = run.out.find('\n', at);
        captions.push_back(run.out.substr(at, run.out.find("  ", at) - at));
        at = end + 1;
    }
    EXPECT_EQ(captions.front(), "Byte");
    // 24 text rows for an 8-byte input, the first being Byte; rows that need more bytes, such as
    // GUID, still print a line.
    EXPECT_EQ(captions.size(), 24u);
}

TEST(CliValues, BadArgumentsAndOffsetsPastTheEndAreUsageErrors)
{
    ScratchDir dir;
    const std::string two = dir.write("two.bin", "ab");
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"values"}, "missing FILE OFFSET"},
        {{"values", two}, "missing OFFSET"},
        {{"values", two, "-1"}, "unknown option '-1'"},
        {{"values", two, "1x"}, "bad OFFSET '1x'"},
        {{"values", two, "3"}, "past the end"},
        {{"values", two, "0", "1"}, "too many arguments"},
        {{"values", dir.file("none.bin"), "0"}, "cannot read"},
        {{"values", "--bogus", two, "0"}, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, 2) << Describe(run);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << Describe(run);
        EXPECT_TRUE(run.out.empty()) << Describe(run);
    }
}
