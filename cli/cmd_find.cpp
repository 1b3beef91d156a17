// orbvane-cli find: find in folders, printing the results text as the output pane gets it.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"
#include "document/find/FolderPattern.h"
#include "document/find/FolderResultsShown.h"
#include "document/find/FolderSearch.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace orbvane {

namespace {

// The command name, used to look up this command's help, to prefix every error message and to
// register the command at the end of the file.
const char kName[] = "find";

// Parses the options and the two operands, checks the pattern and the folder, runs SearchFolder
// once and writes either PATH:OFFSET lines or the shown results text; the return is CliOk when
// anything matched and CliNothing otherwise, and argument or folder problems return through
// UsageError or InputError.
int RunFind(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    FolderSearchRequest request;
    bool offsets = false;
    std::vector<std::string> operands;
    bool operandsOnly = false;
    // Options are read until "--"; after it every argument is an operand, so a pattern such as
    // "--case" can be searched. A single-dash argument like "-x" is never an unknown option here:
    // only "--" followed by more characters is, so "-x" becomes an operand.
    for (const std::string& a : args) {
        if (operandsOnly)
            operands.push_back(a);
        else if (a == "--")
            operandsOnly = true;
        else if (a == "--case")
            request.matchCase = true;
        else if (a == "--word")
            request.matchWord = true;
        else if (a == "--offsets")
            offsets = true;
        else if (a.size() > 2 && a.compare(0, 2, "--") == 0)
            return UsageError(kName, "unknown option '" + ShownName(a) + "'");
        else
            operands.push_back(a);
    }
    // Exactly two operands are needed, PATTERN then FOLDER: "find abc" reports the missing FOLDER,
    // and "find a b c" names 'c' as the extra argument.
    if (operands.empty())
        return UsageError(kName, "missing PATTERN and FOLDER");
    if (operands.size() == 1)
        return UsageError(kName, "missing FOLDER after PATTERN '" + operands[0] + "'");
    if (operands.size() > 2)
        return UsageError(kName, "too many arguments: '" + operands[2] + "' after PATTERN and FOLDER");
    // ReadFolderPattern decides between text and hexadecimal; a non-empty error stops the command
    // before the folder is touched.
    const FolderPattern pattern = ReadFolderPattern(operands[0]);
    if (!pattern.error.empty())
        return UsageError(kName, pattern.error);
    // A pattern that only looked hexadecimal is still searched, as text, so the note goes to
    // standard error and the run goes on.
    if (pattern.hexReadAsText)
        std::fprintf(stderr, "orbvane-cli %s: %s\n", kName, pattern.note.c_str());
    const std::string& folder = operands[1];
    // The folder is checked before searching, so a missing path or a plain file gives exit status
    // 2 instead of an empty result.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return InputError(kName, CannotRead(folder, std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return InputError(kName, CannotRead(folder, "not a folder"));
    // The walk passes over what it cannot read; the folder named here must be readable.
    if (DIR* dir = ::opendir(folder.c_str()))
        ::closedir(dir);
    else
        return InputError(kName, CannotRead(folder, std::strerror(errno)));

    request.pattern = pattern.bytes;
    request.isHex = pattern.isHex;
    request.folder = folder;
    // Single hits are kept only for --offsets; maxHitsPerFile caps how many a file keeps, and
    // moreHits below reports when that cap was reached.
    request.listHits = offsets;
    request.maxHitsPerFile = MaxHitsKept;
    // Nothing here sets cancel, so the search always runs to its end.
    const std::atomic<bool> cancel{false};
    FolderSearchResult result;
    {
        // The progress line lives only inside this block, so its lifetime ends before any result
        // is written to standard output.
        ProgressLine progress(kName);
        progress.Set("searching " + ShownName(folder));
        FolderSearchProgressFunction report;
        // When the progress line is disabled, report stays empty and SearchFolder is called
        // without a callback.
        if (progress.Enabled()) {
            report = [&progress](const FolderSearchProgress& p) {
                // Builds text such as "1 file, " or "3 files, " followed by the byte count, the
                // match count and the path being searched.
                progress.Set(std::to_string(p.filesSearched) + (p.filesSearched == 1 ? " file, " : " files, ") +
                             ByteCountText(p.bytesSearched) + ", " + std::to_string(p.matchCount) + " matching  " +
                             ShownName(p.currentPath));
            };
        }
        result = SearchFolder(request, cancel, report);
    }
    // With --offsets, every kept hit becomes one "path:offset" line with a decimal offset; all
    // lines are gathered and written in one call.
    if (offsets) {
        std::string lines;
        for (const FolderMatch& match : result.matches) {
            for (const FolderHit& hit : match.hits)
                lines += ShownName(match.path) + ":" + std::to_string(hit.offset) + "\n";
            // A file cut at the cap gets one notice on standard error, giving how many of its hits
            // were listed.
            if (match.moreHits)
                std::fprintf(stderr, "orbvane-cli %s: %s holds more matches; the first %zu are listed\n", kName,
                             ShownName(match.path).c_str(), match.hits.size());
        }
        if (!WriteStandardOutput(kName, lines))
            return CliUsage;
    } else {
        // One line a file whatever its name holds (a line break, bytes that are not UTF-8).
        const ShownFolderResults shown = ShowFolderResult(result, size_t(request.pattern.size()), [](const std::string& name) {
            return QString::fromStdString(ShownName(name));
        });
        if (!WriteStandardOutput(kName, shown.text.toStdString()))
            return CliUsage;
    }
    // Exit 0 when at least one match was counted, 1 when none was.
    return result.matchCount > 0 ? CliOk : CliNothing;
}

// A namespace-scope object that registers the command's name, usage line, one-line summary, help
// text and runner.
const CliRegistration registration(
    kName, "[--case] [--word] [--offsets] [--] PATTERN FOLDER",
    "Searches every file below FOLDER for PATTERN and prints the matching files, or every match.",
    "PATTERN is text (UTF-8; ASCII letters match either case unless --case), or hexadecimal bytes\n"
    "after 0x or before a final h (0x4D5A90, 4D5A90h), which always compare exactly. A PATTERN\n"
    "that looks hexadecimal but is not (push, 0xZZ) is searched as text, said on standard error.\n"
    "Each matching file is listed once; with --offsets every match is printed as PATH:OFFSET\n"
    "(decimal, from 0; matches may overlap), as grep -boa prints them.\n"
    "\n"
    "Options:\n"
    "  --case       text patterns match case exactly\n"
    "  --word       no ASCII letter or digit may stand right before or after a match\n"
    "  --offsets    print PATH:OFFSET for each match instead of the list of files\n"
    "  --           the arguments after it are PATTERN and FOLDER, even when they start with '-'\n"
    "  -h, --help   this help\n"
    "\n"
    "While the search runs, a progress line shows on standard error when it is a terminal.\n"
    "\n"
    "Exit status: 0 something was found; 1 nothing was found; 2 bad arguments, or FOLDER is\n"
    "missing, unreadable or not a folder.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli find 0x4D5A90 ~/samples\n"
    "  orbvane-cli find --word --case CreateRemoteThread ~/samples\n"
    "  orbvane-cli find --offsets 0x4D5A90 ~/samples\n",
    RunFind);

} // namespace

}  // namespace orbvane
