// Find in Folders with YARA rules, below the widgets: the files, rules, string ids and offsets
// agree with the yara tool (yara -s -r) on a tree made here; the results text is what the
// Output pane opens at (the match's own length selected); limits, cancel and the worker job.
#include "analysis/YaraFolderSearch.h"
#include "document/LineLink.h"
#include "document/find/FolderSearchJob.h"

#include "tests/analysis/PeerTools.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

using namespace orbvane;

namespace {

const char kRules[] =
    "rule Greeting : text { strings: $hello = \"hello\" nocase $wide = \"hi\" wide condition: any of them }\n"
    "rule Header { strings: $mz = { 4D 5A ?? 00 } $re = /ab[0-9]+c/ condition: $mz at 0 or $re }\n"
    "rule Tiny { condition: filesize < 4 }\n";

// "rule NAME [tags], string $id" or "rule NAME (its condition holds...)": the rule and the id.
std::pair<std::string, std::string> RuleAndId(const FolderHit& hit)
{
    const std::string& what = hit.what;
    EXPECT_EQ(what.rfind("rule ", 0), 0u) << what;
    const size_t end = what.find_first_of(" ,", 5);
    const std::string rule = what.substr(5, end == std::string::npos ? std::string::npos : end - 5);
    const size_t id = what.rfind(", string ");
    return {rule, id == std::string::npos ? std::string() : what.substr(id + 9)};
}

std::set<YaraToolHit> HitsOf(const FolderSearchResult& result)
{
    std::set<YaraToolHit> hits;
    for (const FolderMatch& m : result.matches) {
        for (const FolderHit& h : m.hits) {
            const auto [rule, id] = RuleAndId(h);
            hits.insert({rule, m.path, h.wholeFile ? 0 : h.offset, id});
        }
    }
    return hits;
}

class YaraFolderSearch : public testing::Test {
protected:
    void SetUp() override
    {
        if (!YaraAvailable())
            SKIP_OR_FAIL_ON_CI(YaraMissingReason());
        yara_ = FindPeerTool("yara");
        if (yara_.empty())
            SKIP_OR_FAIL_ON_CI("the yara tool is not installed (Debian package yara)");
        // Matches at the start, the middle and the end, nested folders, an empty file (a rule
        // on filesize holds for it) and a link to a folder, which the walk does not follow.
        dir_.write("tree/a.bin", std::string("MZ\x90\0 xx HELLO and hello ab123c", 30) + "tail");
        dir_.write("tree/deep/er/b.bin", std::string("h\0i\0 ab7c ab88c", 15));
        dir_.write("tree/c.txt", "no");
        dir_.write("tree/d.txt", "nothing to see here at all");
        dir_.write("tree/empty", "");
        EXPECT_EQ(::symlink(dir_.file("tree/deep").c_str(), dir_.file("tree/loop").c_str()), 0);
        rulesPath_ = dir_.write("rules.yar", kRules);
        std::vector<YaraDiagnostic> diagnostics;
        rules_ = YaraRules::Compile({rulesPath_}, diagnostics);
        ASSERT_TRUE(rules_) << (diagnostics.empty() ? "" : diagnostics[0].Text());
    }

    FolderSearchResult Search(YaraFolderSearchRequest request, const FolderSearchProgressFunction& progress = {})
    {
        const std::atomic<bool> cancel{false};
        return SearchFolderWithYara(*rules_, request, cancel, progress);
    }

    ScratchDir dir_;
    std::string yara_, rulesPath_;
    std::shared_ptr<YaraRules> rules_;
};

TEST_F(YaraFolderSearch, AgreesWithTheYaraToolAndListsWhatThePaneOpens)
{
    CliOptions options;
    options.executable = yara_;
    // -N: the yara tool follows links to folders unless told not to; the walk never does (a
    // link back up would never end), and the tree holds no link to a file.
    const CliRun peer = RunCli({"-s", "-r", "-N", rulesPath_, dir_.file("tree")}, options);
    ASSERT_EQ(peer.status, 0) << Describe(peer);
    const std::set<YaraToolHit> expected = ParseYaraToolOutput(peer.out);
    ASSERT_GE(expected.size(), 9u) << peer.out;

    YaraFolderSearchRequest request;
    request.folder = dir_.file("tree") + "/";
    const FolderSearchResult result = Search(request);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(HitsOf(result), expected) << result.resultsText << "\n---\n" << peer.out;
    EXPECT_EQ(result.matchCount, result.matches.size());

    // The files in walk order (names in byte order, folders where they are met).
    std::vector<std::string> order;
    for (const FolderMatch& m : result.matches)
        order.push_back(m.path.substr(dir_.path().size() + 1));
    EXPECT_EQ(order, (std::vector<std::string>{"tree/a.bin", "tree/c.txt", "tree/deep/er/b.bin", "tree/empty"}));

    // Each string line opens at its bytes with the match's own length (the first of each kind):
    // "HELLO" at 8 (by hand: "MZ", 90h, 00h, " xx " are 8 bytes) is 5 bytes, /ab[0-9]+c/ at 24
    // is 6, "hi" wide at 0 is 4.
    std::istringstream text(result.resultsText);
    std::string line, file;
    std::map<std::string, std::pair<qint64, qint64>> opened;   // "file what" -> offset, length
    bool wholeFileTiny = false;
    while (std::getline(text, line)) {
        if (line.rfind("    ", 0) != 0) {
            file = line;
            continue;
        }
        if (line.find("whole file, rule Tiny") != std::string::npos)
            wholeFileTiny = true;
        if (const auto hit = ParseFindHitLine(QByteArray::fromStdString(line)))
            opened.emplace(file.substr(file.rfind('/') + 1) + " " + line.substr(line.rfind(", ") + 2),
                           std::make_pair(hit->offset, hit->length));
    }
    EXPECT_TRUE(wholeFileTiny) << result.resultsText;
    EXPECT_EQ(opened["a.bin string $hello"], std::make_pair(qint64(8), qint64(5))) << result.resultsText;
    EXPECT_EQ(opened["a.bin string $re"], std::make_pair(qint64(24), qint64(6))) << result.resultsText;
    EXPECT_EQ(opened["b.bin string $wide"], std::make_pair(qint64(0), qint64(4))) << result.resultsText;
    EXPECT_NE(result.resultsText.find("rule Greeting [text], string $hello"), std::string::npos) << result.resultsText;
}

TEST_F(YaraFolderSearch, OpensAtFirstHitsKeepsLimitsAndReportsUnscannable)
{
    YaraFolderSearchRequest request;
    request.folder = dir_.file("tree");
    request.openMatching = true;
    request.maxHitsPerFile = 2;
    const FolderSearchResult result = Search(request);
    ASSERT_EQ(result.filesToOpen.size(), 4u);
    ASSERT_EQ(result.firstHitsToOpen.size(), 4u);
    EXPECT_EQ(result.filesToOpen[0], dir_.file("tree/a.bin"));
    // a.bin: Greeting's $hello first (the yara tool's order: rule, string, offset), at 8.
    EXPECT_EQ(result.firstHitsToOpen[0].offset, 8u);
    EXPECT_EQ(FolderHitLength(result.firstHitsToOpen[0], 0), 5u);
    // c.txt only matches Tiny, by its condition: opened at the start with nothing selected.
    EXPECT_TRUE(result.firstHitsToOpen[1].wholeFile);
    EXPECT_EQ(FolderHitLength(result.firstHitsToOpen[1], 0), 0u);
    // a.bin holds five matches (hello twice, $mz, $re, Tail is not in these rules): two listed.
    ASSERT_FALSE(result.matches.empty());
    EXPECT_EQ(result.matches[0].hits.size(), 2u);
    EXPECT_TRUE(result.matches[0].moreHits);
    EXPECT_NE(result.resultsText.find("... more matches; the first 2 are listed"), std::string::npos);

    // A folder that is not there is reported, not passed over as "nothing found".
    request.folder = dir_.file("absent");
    const FolderSearchResult missing = Search(request);
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].find("absent: "), std::string::npos);
    EXPECT_NE(missing.resultsText.find("Not scanned:\n" + dir_.file("absent")), std::string::npos) << missing.resultsText;
}

TEST_F(YaraFolderSearch, CancelStopsTheWalkAndTheJobReportsLikeTheByteSearch)
{
    // Cancelled after the first file: the results cover it alone and say they were cut.
    std::atomic<bool> cancel{false};
    YaraFolderSearchRequest request;
    request.folder = dir_.file("tree");
    uint64_t reports = 0;
    const FolderSearchResult cut = SearchFolderWithYara(*rules_, request, cancel, [&](const FolderSearchProgress& p) {
        ++reports;
        EXPECT_EQ(p.filesSearched, 1u);
        ASSERT_NE(p.fileMatch, nullptr);
        EXPECT_EQ(p.fileMatch->path, dir_.file("tree/a.bin"));
        cancel = true;
    });
    EXPECT_TRUE(cut.cancelled);
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(cut.matches.size(), 1u);

    // On the job's own thread, through the listener the Find in Folders window uses.
    struct Listener : FolderSearchListener {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<std::string> grown;
        std::optional<FolderSearchResult> result;
        void SearchProgress(const FolderSearchProgress& p) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const FolderMatch& m : p.newMatches)
                grown.push_back(m.path);
        }
        void SearchFinished(const FolderSearchResult& r) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            result = r;
            done.notify_all();
        }
    } listener;
    FolderSearchJob job;
    const std::shared_ptr<YaraRules> rules = rules_;
    ASSERT_TRUE(job.Start(
        [rules, request](const std::atomic<bool>& c, const FolderSearchProgressFunction& p) {
            return SearchFolderWithYara(*rules, request, c, p);
        },
        listener));
    std::unique_lock<std::mutex> lock(listener.mutex);
    ASSERT_TRUE(listener.done.wait_for(lock, std::chrono::seconds(60), [&] { return listener.result.has_value(); }));
    EXPECT_EQ(listener.result->matches.size(), 4u);
    EXPECT_EQ(listener.grown.size(), 4u);   // every matching file reported once while it ran
}

}  // namespace
