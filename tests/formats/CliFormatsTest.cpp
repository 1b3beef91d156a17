#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string kFixtures = std::string(ORBVANE_SOURCE_DIR) + "/tests/fixtures/formats/";

// Runs orbvane-cli with the arguments and returns its standard output; status gets the exit code.
std::string RunCli(const std::string& arguments, int* status)
{
    std::string command = std::string(ORBVANE_CLI) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(CliFormats, DetectPrintsTheFormatATabAndThePathPerFile)
{
    std::string page = testing::TempDir() + "page.html";
    std::ofstream(page) << "<html><script>x()</script></html>";
    int status = 0;
    std::string out = RunCli("detect " + kFixtures + "hello64.exe " + page + " " + kFixtures + "hello.c", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "pe\t" + kFixtures + "hello64.exe\nhtml\t" + page + "\nnone\t" + kFixtures + "hello.c\n");

    RunCli("detect " + kFixtures + "no-such-file", &status);
    EXPECT_NE(status, 0);
}

// The file is read where it lies, in windows: past the 2 GiB a whole copy allowed, the tree
// is that of the same image without its tail, but for the root's label (the file name).
TEST(CliFormats, SummaryOfALargeFileIsTheSameTree)
{
    const std::string small = testing::TempDir() + "small.exe";
    const std::string large = testing::TempDir() + "large.exe";
    for (const std::string& path : {small, large}) {
        std::ifstream in(kFixtures + "hello32.exe", std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
    }
    ASSERT_EQ(::truncate(large.c_str(), off_t(3) << 30), 0);  // a sparse tail of zeros
    int status = -1;
    nlohmann::json expected = nlohmann::json::parse(RunCli("summary --json " + small, &status));
    ASSERT_EQ(status, 0);
    nlohmann::json got = nlohmann::json::parse(RunCli("summary --json " + large, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got["items"].at(0)["label"], "large.exe");
    got["items"].at(0)["label"] = "small.exe";
    EXPECT_EQ(got, expected);
    std::remove(large.c_str());
}

TEST(CliFormats, SummaryJsonHoldsTheWholeTree)
{
    int status = 0;
    nlohmann::json j = nlohmann::json::parse(RunCli("summary --json " + kFixtures + "hello32.exe", &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(j["format"], "pe");
    const nlohmann::json& root = j["items"].at(0);
    EXPECT_EQ(root["label"], "hello32.exe");
    EXPECT_EQ(root["bold"], true);
    EXPECT_TRUE(root["offset"].is_null());
    const nlohmann::json& entry = root["children"].at(0);
    for (const char* key : {"label", "value", "offset", "length", "kind", "muted", "bold", "children"})
        EXPECT_TRUE(entry.contains(key)) << key;
    EXPECT_EQ(entry["label"], "Entry Point");
    EXPECT_EQ(entry["value"], "VA 0x401000");
    EXPECT_EQ(entry["kind"], 1);
    EXPECT_EQ(entry["length"], 1);
    const nlohmann::json& kernel = root["children"].at(2)["children"].at(0);
    EXPECT_EQ(kernel["label"], "KERNEL32.dll");
    EXPECT_EQ(kernel["children"].at(0)["label"], "ExitProcess");

    RunCli("summary", &status);
    EXPECT_EQ(status, 2);
}

} // namespace
