// orbvane-cli values: the value pane's five rows for the bytes of a file at an offset.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"

#include "headers/ValueRows.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

const char kName[] = "values";

int RunValues(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    bool json = false;
    bool operandsOnly = false;
    ValueDisplayOptions options;
    std::vector<std::string> operands;
    for (const std::string& a : args) {
        if (!operandsOnly && a == "--")
            operandsOnly = true;
        else if (!operandsOnly && a == "--json")
            json = true;
        else if (!operandsOnly && a == "--big-endian")
            options.bigEndian = true;
        else if (!operandsOnly && a == "--hex")
            options.hexadecimal = true;
        else if (!operandsOnly && a.size() > 1 && a[0] == '-')
            return UsageError(kName, "unknown option '" + a + "'");
        else
            operands.push_back(a);
    }
    if (operands.empty())
        return UsageError(kName, "missing FILE OFFSET");
    if (operands.size() == 1)
        return UsageError(kName, "missing OFFSET after FILE");
    if (operands.size() > 2)
        return UsageError(kName, "too many arguments: '" + operands[2] + "' after FILE OFFSET");
    int64_t offset = 0;
    if (!ParseByteOffset(operands[1], offset))
        return UsageError(kName, "bad OFFSET '" + operands[1] +
                                     "': a byte offset is decimal digits, or hexadecimal digits after 0x");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFileWindow(operands[0], offset, ValueWindowSize, true, bytes, error))
        return InputError(kName, error);

    const std::array<std::string, 5> texts = ValueRowList(ReadValueRows(bytes.data(), bytes.size(), options));
    std::string out;
    if (json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (size_t i = 0; i < texts.size(); ++i)
            object[ValueRowCaptions[i]] = texts[i];
        out = object.dump(2) + "\n";
    } else {
        for (size_t i = 0; i < texts.size(); ++i) {
            std::string caption = ValueRowCaptions[i];
            caption.resize(9, ' ');
            out += caption + texts[i] + "\n";
        }
    }
    return WriteStandardOutput(kName, out) ? CliOk : CliUsage;
}

const CliRegistration registration(
    kName, "[--big-endian] [--hex] [--json] [--] FILE OFFSET",
    "Prints how the bytes of FILE at OFFSET read as Byte, WORD, DWORD, ASCII and Unicode, as the value pane shows them.",
    "OFFSET is decimal, or hexadecimal after 0x; it may be the file's length (nothing follows:\n"
    "the numbers read 0 and the texts are empty). Up to 200 bytes from it are read; missing\n"
    "bytes count as zero. ASCII stops at the first zero byte, Unicode (UTF-16 little-endian)\n"
    "at the first zero unit; characters that are not printable, or have no Latin-1 form, show\n"
    "as '?'.\n"
    "\n"
    "Options:\n"
    "  --big-endian read numbers most significant byte first\n"
    "  --hex        show numbers in hexadecimal (\"4142h\")\n"
    "  --json       one object with the keys \"Byte\", \"WORD\", \"DWORD\", \"ASCII\", \"Unicode\"\n"
    "  --           the arguments after it are FILE and OFFSET, even when they start with '-'\n"
    "  -h, --help   this help\n"
    "\n"
    "Exit status: 0 the rows were written; 2 bad arguments, a FILE that is missing, unreadable or\n"
    "not a regular file, or an OFFSET past its end.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli values sample.exe 0x3c\n"
    "  orbvane-cli values --big-endian --hex --json sample.exe 128\n",
    RunValues);

} // namespace

}  // namespace orbvane
