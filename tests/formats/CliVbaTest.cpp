// orbvane-cli vba, run as the user runs it: every module's source of a document built here
// (compressed as the format's published example shows), files without macros, bad input.
#include "tests/formats/VbaProjectBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace orbvane;

namespace {

struct CliResult {
    int status = -1;
    std::string out;
};

CliResult RunCli(const std::string& arguments, bool quiet = true)
{
    const std::string command = std::string(ORBVANE_CLI) + " " + arguments + (quiet ? " 2>/dev/null" : " 2>&1");
    FILE* pipe = popen(command.c_str(), "r");
    CliResult run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The "Normal Compression" example of the format's description.
const std::vector<uint8_t> kNormal = {0x01, 0x2F, 0xB0, 0x00, 0x23, 0x61, 0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x82,
                                      0x66, 0x00, 0x70, 0x61, 0x67, 0x68, 0x69, 0x6A, 0x01, 0x38, 0x08, 0x61, 0x6B,
                                      0x6C, 0x00, 0x20, 0x6D, 0x6E, 0x6F, 0x70, 0x06, 0x71, 0x02, 0x70, 0x04, 0x00,
                                      0x72, 0x73, 0x74, 0x75, 0x76, 0x10, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x2C};
const char kNormalText[] = "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa";
const char kMacro[] = "Attribute VB_Name = \"NewMacros\"\r\nSub AutoOpen()\r\n    MsgBox \"caf\xE9\"\r\nEnd Sub\r\n";

}  // namespace

TEST(CliVba, PrintsEveryModuleAsTextAndJson)
{
    const std::vector<VbaTestModule> modules = {{"Module1", "Module1", kNormal, {9, 9, 9}},
                                                {"NewMacros", "NewMacros", LiteralVbaContainer(kMacro), {}}};
    const std::string doc = WriteFile("macros.doc", CompoundFileBuilder().Build(
                                                        {CfbNode::Stream("WordDocument", std::vector<uint8_t>(700, 1)),
                                                         CfbNode::Storage("Macros", {VbaStorage(modules)})}));
    CliResult run = RunCli("vba " + doc);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("' ==== Module1 (Macros/VBA/Module1)\n") + kNormalText + "\n" +
                           "' ==== NewMacros (Macros/VBA/NewMacros)\n" +
                           "Attribute VB_Name = \"NewMacros\"\r\nSub AutoOpen()\r\n    MsgBox \"caf\xC3\xA9\"\r\nEnd Sub\r\n");

    run = RunCli("vba --json " + doc);
    EXPECT_EQ(run.status, 0);
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["projects"], 1);
    ASSERT_EQ(j["modules"].size(), 2u);
    EXPECT_EQ(j["modules"][0]["name"], "Module1");
    EXPECT_EQ(j["modules"][0]["project"], "Macros/VBA");
    EXPECT_EQ(j["modules"][0]["source"], kNormalText);
    EXPECT_EQ(j["modules"][0]["problem"], "");
    EXPECT_EQ(j["modules"][1]["stream"], "NewMacros");
}

// The file is read where it lies, in windows: past the 2 GiB a whole copy allowed, with the
// same modules as the same document without its tail.
TEST(CliVba, ALargeFileGivesTheSameModules)
{
    const std::vector<VbaTestModule> modules = {{"NewMacros", "NewMacros", LiteralVbaContainer(kMacro), {}}};
    const std::vector<uint8_t> bytes = CompoundFileBuilder().Build(
        {CfbNode::Stream("WordDocument", std::vector<uint8_t>(700, 1)), CfbNode::Storage("Macros", {VbaStorage(modules)})});
    const std::string small = WriteFile("small.doc", bytes);
    const std::string large = WriteFile("large.doc", bytes);
    ASSERT_EQ(::truncate(large.c_str(), off_t(3) << 30), 0);  // a sparse tail of zeros
    const CliResult expected = RunCli("vba --json " + small);
    ASSERT_EQ(expected.status, 0);
    const CliResult run = RunCli("vba --json " + large);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected.out);
    std::remove(large.c_str());
}

TEST(CliVba, NoMacrosBrokenModulesAndBadInputSaySo)
{
    const std::string plain =
        WriteFile("plain.doc", CompoundFileBuilder().Build({CfbNode::Stream("WordDocument", std::vector<uint8_t>(700, 1))}));
    CliResult run = RunCli("vba " + plain, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("has no VBA macros"), std::string::npos) << run.out;

    // A module whose container breaks halfway: what came before, the reason, exit 1.
    const std::vector<uint8_t> broken = {0x01, 0x19, 0xB0, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 0x45, 0xF0};
    const std::string cut = WriteFile("cut.xls", CompoundFileBuilder().Build(
                                                     {CfbNode::Storage("_VBA_PROJECT_CUR", {VbaStorage({{"Sheet1", "Sheet1", broken, {}}})})}));
    run = RunCli("vba " + cut, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("abcdefgh"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("module Sheet1: a copy token that points before its chunk"), std::string::npos) << run.out;

    const std::string text = WriteFile("text.txt", {'h', 'i'});
    const struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"vba " + text, 2, "is not an OLE2 compound file"},
        {"vba " + testing::TempDir() + "no-such.doc", 2, "cannot read"},
        {"vba", 2, "missing FILE"},
        {"vba --bogus " + plain, 2, "unknown option '--bogus'"},
        {"vba " + plain + " " + plain, 2, "one FILE at a time"},
    };
    for (const auto& c : cases) {
        run = RunCli(c.args, false);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
    }
    run = RunCli("vba --help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Exit status"), std::string::npos);
}
