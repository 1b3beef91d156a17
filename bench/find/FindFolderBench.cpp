// Find in folders over a generated tree against grep -rlF (and rg -l -F when installed)
// with the same pattern, warm cache, in the same run. Prints ours / theirs per tool.
// The tree (about 1.6 GiB in 3000 files) is made once under the folder given; a system
// folder of text (/usr/include) is searched as it stands, for comparison.
#include "bench/find/BenchTiming.h"
#include "bench/find/BenchTree.h"
#include "document/find/FolderPattern.h"
#include "document/find/FolderSearch.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace orbvane;

namespace {

std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct Row {
    const char* what;
    std::string tree;
    std::string pattern;
    bool matchCase;
    const char* grepFlags;
    const char* rgFlags;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : "/tmp/orbvane-find-bench";
    const std::string tree = root + "/tree";
    MakeTree(tree);
    const bool haveRg = HaveTool("rg");
    const std::string out = root + "/tool-output.txt";
    // The small system folder first, before the large tree pushes it out of the page cache.
    std::vector<Row> rows;
    if (QFile::exists("/usr/include"))
        rows.push_back({"/usr/include, absent", "/usr/include", "Orbvane_Absent_99", true, "-rlF", "-l -F"});
    const Row samples[] = {
        {"samples, match case", tree, kSignature, true, "-rlF", "-l -F"},
        {"samples, ignore case", tree, "orbvane_sig_47D1", false, "-rliF", "-l -i -F"},
        {"samples, absent", tree, "Orbvane_Absent_99", true, "-rlF", "-l -F"},
    };
    rows.insert(rows.end(), std::begin(samples), std::end(samples));
    std::printf("%-22s %8s %8s %7s %8s %7s %6s\n", "find in folders", "ours s", "grep s", "ratio", "rg s", "ratio",
                "files");
    for (const Row& row : rows) {
        const FolderPattern p = ReadFolderPattern(row.pattern);
        const FolderSearchRequest request{row.tree, p.bytes, p.isHex, row.matchCase, false, false};
        const std::atomic<bool> cancel{false};
        FolderSearchResult ours;
        const std::string grep = "LC_ALL=C grep " + std::string(row.grepFlags) + " '" + row.pattern + "' " + row.tree + " > " + out;
        const std::string rg = "rg --no-config -uuu " + std::string(row.rgFlags) + " '" + row.pattern + "' " + row.tree + " > " + out;
        auto runOurs = [&] { ours = SearchFolder(request, cancel); };
        runOurs();  // warm the cache
        const BestTimes g = Alternate(3, runOurs, [&] { std::system(grep.c_str()); });
        const std::set<std::string> grepFiles = Lines(ReadFile(out));
        const std::set<std::string> ourFiles = Lines(ours.resultsText.substr(std::string("Results:\n").size()));
        const size_t expected = ours.matchCount;
        if (expected == 0 ? !grepFiles.empty() : grepFiles != ourFiles) {
            std::printf("%-22s results differ from grep\n", row.what);
            return 1;
        }
        double rgTime = 0;
        if (haveRg) {
            BestTimes r = Alternate(3, runOurs, [&] { std::system(rg.c_str()); });
            rgTime = r.theirs;
        }
        std::printf("%-22s %8.3f %8.3f %7.2f", row.what, g.ours, g.theirs, g.ours / g.theirs);
        if (haveRg)
            std::printf(" %8.3f %7.2f", rgTime, g.ours / rgTime);
        else
            std::printf(" %8s %7s", "-", "-");
        std::printf(" %6zu\n", size_t(expected));
    }
    return 0;
}
