// orbvane-cli find: find in folders, printing the results text as the output pane gets it.
#include "CliCommand.h"
#include "FolderPattern.h"
#include "FolderSearch.h"

#include <atomic>
#include <cstdio>
#include <sys/stat.h>

static int RunFind(const std::vector<std::string>& args)
{
    FolderSearchRequest request;
    std::vector<std::string> operands;
    for (const std::string& a : args) {
        if (a == "--case")
            request.matchCase = true;
        else if (a == "--word")
            request.matchWord = true;
        else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::fprintf(stderr, "orbvane-cli find: unknown option '%s'\n", a.c_str());
            return CliUsage;
        } else
            operands.push_back(a);
    }
    if (operands.size() != 2) {
        std::fprintf(stderr, "usage: orbvane-cli find [--case] [--word] PATTERN FOLDER\n");
        return CliUsage;
    }
    const FolderPattern pattern = ReadFolderPattern(operands[0]);
    if (!pattern.error.empty()) {
        std::fprintf(stderr, "orbvane-cli find: %s\n", pattern.error.c_str());
        return CliUsage;
    }
    struct stat st {};
    if (::stat(operands[1].c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "orbvane-cli find: '%s' is not a folder\n", operands[1].c_str());
        return CliUsage;
    }
    request.pattern = pattern.bytes;
    request.isHex = pattern.isHex;
    request.folder = operands[1];
    const std::atomic<bool> cancel{false};
    const FolderSearchResult result = SearchFolder(request, cancel);
    std::fwrite(result.resultsText.data(), 1, result.resultsText.size(), stdout);
    return result.matchCount > 0 ? CliOk : CliNothing;
}

static CliRegistration registration("find", "[--case] [--word] PATTERN FOLDER", RunFind);
