// orbvane-cli sniff FILE...: the view each file would first open in.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"
#include "document/ContentSniffer.h"
#include "document/RegularFile.h"

#include <cstdio>

namespace orbvane {

namespace {

// Prints, for each file operand, the view it would first open in, followed by a tab and the shown
// path. Only the file's first kHeadSize bytes go to SniffViewMode, while its full length is
// checked against MaxDocumentSize. A failing file is reported and skipped, and the remaining files
// are still sniffed.
const char kName[] = "sniff";
constexpr size_t kHeadSize = 2048;  // the sniffer looks no further

int RunSniff(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    std::vector<std::string> files;
    if (const int status = CollectFileOperands(kName, args, files); status != CliOk)
        return status;
    int status = CliOk;
    std::string out;
    for (const std::string& path : files) {
        std::vector<uint8_t> head;
        int64_t length = 0;
        std::string error;
        bool ok = ReadFileHead(path, kHeadSize, head, length, error);
        // ReadFileHead gives the whole file's length, not just the length of the head it read.
        if (ok && length > MaxDocumentSize) {  // the program would not open it at all
            error = "too large to open (2.0 GiB at most)";
            ok = false;
        }
        if (!ok) {
            // Flushes the lines gathered so far before the error, so standard output and standard
            // error follow the order of the files.
            if (!WriteStandardOutput(kName, out))
                return CliUsage;
            out.clear();
            InputError(kName, CannotRead(path, error));
            // Remembers status 2 for the exit, but goes on with the remaining files.
            status = CliUsage;
            continue;
        }
        out += std::string(ViewModeName(SniffViewMode(head.data(), int64_t(head.size())))) + "\t" + ShownName(path) + "\n";
    }
    if (!WriteStandardOutput(kName, out))
        return CliUsage;
    return status;
}

const CliRegistration registration(
    kName, "[--] FILE...", "Prints the view each file would first open in (hex or text), a tab and the path.",
    "Options:\n"
    "  --           the arguments after it are files, even when they start with '-'\n"
    "  -h, --help   this help\n"
    "\n"
    "Exit status: 0 every file was read; 2 bad arguments, or a file that is missing, unreadable,\n"
    "not a regular file or too large to open (the others are still sniffed).\n"
    "\n"
    "Example:\n"
    "  orbvane-cli sniff notes.txt sample.exe\n",
    RunSniff);

} // namespace

}  // namespace orbvane
