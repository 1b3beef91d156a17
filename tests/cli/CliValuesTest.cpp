// orbvane-cli values: the value pane's rows for the bytes at an offset, and its usage errors.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orbvane;

TEST(CliValues, RowsForTheBytesAtTheOffset)
{
    ScratchDir dir;
    const std::string abc = dir.write("abc.bin", std::string("\x41\x42\x43\x00\x44", 5));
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
        const nlohmann::ordered_json j = nlohmann::ordered_json::parse(run.out);
        EXPECT_EQ(j.dump(), c.json) << c.args.back();
    }
    const CliRun text = RunCli({"values", hi, "0"});
    EXPECT_EQ(text.out, "Byte     72\nWORD     72\nDWORD    6881352\nASCII    H\nUnicode  Hi\n") << Describe(text);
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
