// orbvane-cli yara against the yara tool (yara -s -r) on files and rules made here: the same
// rule, file, offset and string id for every match, in text and JSON; and its exit statuses.
#include "tests/analysis/PeerTools.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <tuple>

using namespace orbvane;

namespace {

using Hit = YaraToolHit;

const char kRules[] =
    "rule Greeting : text { strings: $hello = \"hello\" nocase $wide = \"hi\" wide condition: any of them }\n"
    "rule Header { strings: $mz = { 4D 5A ?? 00 } $re = /ab[0-9]+c/ condition: $mz at 0 or $re }\n"
    "rule Tiny { condition: filesize < 4 }\n";
const char kMoreRules[] = "rule Tail { strings: $t = \"tail\" condition: $t }\n";

// Files with matches at the start, in the middle and at the end, in nested folders.
void MakeSamples(const ScratchDir& dir)
{
    dir.write("samples/a.bin", std::string("MZ\x90\0 xx HELLO and hello ab123c", 30) + "tail");
    dir.write("samples/deep/er/b.bin", std::string("h\0i\0 ab7c ab88c", 15));
    dir.write("samples/c.txt", "no");
    dir.write("samples/d.txt", "nothing to see here at all");
}

std::set<Hit> ParseYaraTool(const std::string& out) { return ParseYaraToolOutput(out); }

// "RULE PATH:0x1a:$id" or "RULE PATH".
std::set<Hit> ParseOurs(const std::string& out)
{
    std::set<Hit> hits;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        const std::string rule = line.substr(0, space), rest = line.substr(space + 1);
        const size_t id = rest.rfind(':');
        const size_t offset = id == std::string::npos ? id : rest.rfind(':', id - 1);
        if (offset == std::string::npos || rest.compare(offset + 1, 2, "0x") != 0) {
            hits.insert({rule, rest, 0, ""});
            continue;
        }
        hits.insert({rule, rest.substr(0, offset), std::stoull(rest.substr(offset + 1, id - offset - 1), nullptr, 16),
                      rest.substr(id + 1)});
    }
    return hits;
}

class CliYara : public testing::Test {
protected:
    void SetUp() override
    {
        yara_ = FindPeerTool("yara");
        if (yara_.empty())
            SKIP_OR_FAIL_ON_CI("the yara tool is not installed (Debian package yara)");
        MakeSamples(dir_);
        rules_ = dir_.write("rules.yar", kRules);
        moreRules_ = dir_.write("more.yar", kMoreRules);
    }
    CliRun Yara(const std::vector<std::string>& args)
    {
        CliOptions options;
        options.executable = yara_;
        return RunCli(args, options);
    }
    ScratchDir dir_;
    std::string yara_, rules_, moreRules_;
};

TEST_F(CliYara, AgreesWithTheYaraToolOnAFolderAndOnFiles)
{
    const std::string samples = dir_.file("samples");
    const CliRun peer = Yara({"-s", "-r", rules_, moreRules_, samples});
    ASSERT_EQ(peer.status, 0) << Describe(peer);
    const std::set<Hit> expected = ParseYaraTool(peer.out);
    ASSERT_GE(expected.size(), 8u) << peer.out;  // the samples hold this many matches at least

    const CliRun ours = RunCli({"yara", rules_, moreRules_, "--", samples});
    ASSERT_EQ(ours.status, 0) << Describe(ours);
    EXPECT_EQ(ParseOurs(ours.out), expected) << ours.out << "\n---\n" << peer.out;

    // One file, the last argument without '--'.
    const std::string a = dir_.file("samples/a.bin");
    const CliRun peerOne = Yara({"-s", rules_, a});
    const CliRun oursOne = RunCli({"yara", rules_, a});
    ASSERT_EQ(oursOne.status, 0) << Describe(oursOne);
    EXPECT_EQ(ParseOurs(oursOne.out), ParseYaraTool(peerOne.out));
}

TEST_F(CliYara, JsonHoldsTheSameMatchesWithLengthsAndTags)
{
    const std::string samples = dir_.file("samples");
    const std::set<Hit> expected = ParseYaraTool(Yara({"-s", "-r", rules_, samples}).out);
    const CliRun run = RunCli({"yara", "--json", rules_, samples});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    std::set<Hit> hits;
    for (const auto& m : doc["matches"]) {
        if (m["rule"] == "Greeting") {
            EXPECT_EQ(m["tags"], nlohmann::json::array({"text"}));
        }
        if (m["strings"].empty())
            hits.insert({m["rule"], m["path"], 0, ""});
        for (const auto& s : m["strings"]) {
            hits.insert({m["rule"], m["path"], s["offset"].get<uint64_t>(), s["id"]});
            if (s["id"] == "$hello") {
                EXPECT_EQ(s["length"], 5);
            }
            if (s["id"] == "$wide") {
                EXPECT_EQ(s["data"], "68006900");  // "hi" in UTF-16LE
            }
        }
    }
    EXPECT_EQ(hits, expected);
    EXPECT_TRUE(doc["errors"].empty());
}

TEST_F(CliYara, ExitStatusesAndCompileErrors)
{
    // Nothing matches: 1 and nothing on standard output.
    const std::string none = dir_.write("none.yar", "rule Never { strings: $a = \"zzzzzz\" condition: $a }\n");
    CliRun run = RunCli({"yara", none, dir_.file("samples")});
    EXPECT_EQ(run.status, 1) << Describe(run);
    EXPECT_EQ(run.out, "");

    // An error on line 3 of one file: 2, the error as path:line:, nothing scanned.
    const std::string bad = dir_.write("bad.yar", "rule Fine { condition: true }\n\nrule Bad { condition: $x }\n");
    run = RunCli({"yara", rules_, bad, dir_.file("samples")});
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_NE(run.err.find(bad + ":3: "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");

    // A missing PATH among good ones: the others are still scanned, and the status is 2.
    run = RunCli({"yara", rules_, "--", dir_.file("samples/a.bin"), dir_.file("missing.bin")});
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_NE(run.out.find("Greeting"), std::string::npos);
    EXPECT_NE(run.err.find("missing.bin"), std::string::npos);

    // Usage errors.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"yara"}, {"yara", rules_}, {"yara", "--", dir_.file("samples")}, {"yara", "--bogus", rules_, "x"}}) {
        run = RunCli(args);
        EXPECT_EQ(run.status, 2) << Describe(run);
        EXPECT_FALSE(run.err.empty());
    }
    run = RunCli({"yara", dir_.file("absent.yar"), dir_.file("samples")});
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_NE(run.err.find("absent.yar"), std::string::npos);
}

}  // namespace

// Names that are not UTF-8, or hold a line break, are escaped as in every message: one line a
// match in the text form, and JSON that stays UTF-8 (nlohmann refuses to parse anything else).
TEST_F(CliYara, NamesThatAreNotUtf8AreEscapedInTextAndJson)
{
    dir_.write("odd/a\xff.bin", "hello");
    dir_.write("odd/we\nird.bin", "hello");
    const std::string odd = dir_.file("odd");
    const CliRun text = RunCli({"yara", rules_, odd});
    ASSERT_EQ(text.status, 0) << Describe(text);
    EXPECT_EQ(text.out, "Greeting " + odd + "/a\\xff.bin:0x0:$hello\nGreeting " + odd + "/we\\nird.bin:0x0:$hello\n");
    const CliRun json = RunCli({"yara", "--json", rules_, odd});
    ASSERT_EQ(json.status, 0) << Describe(json);
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    ASSERT_EQ(doc["matches"].size(), 2u) << json.out;
    EXPECT_EQ(doc["matches"][0]["path"], odd + "/a\\xff.bin");
    EXPECT_EQ(doc["matches"][1]["path"], odd + "/we\\nird.bin");
}
