// orbvane-cli detect FILE...: the format the navigation pane would summarise, per file.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"

#include "formats/DetectFormat.h"

#include <cstdio>
#include <vector>

namespace orbvane {

namespace {

const char kName[] = "detect";
constexpr size_t kHeadSize = 2048;   // detection looks no further

int RunDetect(const std::vector<std::string>& args)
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
        if (!ReadFileHead(path, kHeadSize, head, length, error)) {
            // What was found so far goes out first, so the lines keep the order of the files.
            if (!WriteStandardOutput(kName, out))
                return CliUsage;
            out.clear();
            InputError(kName, CannotRead(path, error));
            status = CliUsage;
            continue;
        }
        // Only a full head stands for a longer file: detection reads no more than the head.
        const size_t detectedLength =
            head.size() == kHeadSize && length > int64_t(kHeadSize) ? size_t(length) : head.size();
        const FormatKind kind = DetectFormat(detectedLength, head.data());
        out += std::string(FormatKindName(kind)) + "\t" + ShownName(path) + "\n";
    }
    if (!WriteStandardOutput(kName, out))
        return CliUsage;
    return status;
}

const CliRegistration registration(
    kName, "[--] FILE...", "Prints the format the navigation pane would summarise, a tab and the path, per file.",
    "Formats: pe, ole2, html, xml, javascript, flash, or none.\n"
    "\n"
    "Options:\n"
    "  --           the arguments after it are files, even when they start with '-'\n"
    "  -h, --help   this help\n"
    "\n"
    "Exit status: 0 every file was read; 2 bad arguments, or a file that is missing, unreadable\n"
    "or not a regular file (the others are still detected).\n"
    "\n"
    "Example:\n"
    "  orbvane-cli detect sample.exe page.html\n",
    RunDetect);

} // namespace

}  // namespace orbvane
