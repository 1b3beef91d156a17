// orbvane-cli values: the value pane's rows for the bytes of a file at an offset.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"

#include "values/ValueRows.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

// The command's name, used both to register it and as the prefix of every usage, input and output
// error this file reports, so the two cannot drift apart.
const char kName[] = "values";

// Turns arguments into options and exactly two operands, reads a window of the file at the offset,
// and prints ReadValueRows' result as aligned text or as one JSON object; a failed write of
// standard output returns CliUsage.
int RunValues(const std::vector<std::string>& args)
{
    // Checked before any argument is parsed, so a request for help returns without opening a file.
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    bool json = false;
    // Once "--" has been seen, every later argument, a second "--" and ones starting with '-'
    // included, is an operand: "values -- -x 5" gives FILE "-x" and OFFSET "5".
    bool operandsOnly = false;
    ValueDisplayOptions options;
    std::vector<std::string> operands;
    for (const std::string& a : args) {
        // The "--" test comes first, so "--" itself is never taken as an unknown option.
        if (!operandsOnly && a == "--")
            operandsOnly = true;
        else if (!operandsOnly && a == "--json")
            json = true;
        else if (!operandsOnly && a == "--big-endian")
            options.bigEndian = true;
        else if (!operandsOnly && a == "--hex")
            options.hexadecimal = true;
        else if (!operandsOnly && a.size() > 1 && a[0] == '-')
            return UsageError(kName, "unknown option '" + ShownName(a) + "'");
        else
            operands.push_back(a);
    }
    // The operand count is checked from too few to too many, so each case gets its own message; a
    // lone "-" counts as an operand because options need more than one character.
    if (operands.empty())
        return UsageError(kName, "missing FILE OFFSET");
    if (operands.size() == 1)
        return UsageError(kName, "missing OFFSET after FILE");
    if (operands.size() > 2)
        return UsageError(kName, "too many arguments: '" + operands[2] + "' after FILE OFFSET");
    int64_t offset = 0;
    // An unparsable offset is a usage error, reported before the file is touched.
    if (!ParseByteOffset(operands[1], offset))
        return UsageError(kName, "bad OFFSET '" + operands[1] +
                                     "': a byte offset is decimal digits, or hexadecimal digits after 0x");
    std::vector<uint8_t> bytes;
    std::string error;
    // A file that cannot be read, or an offset the window cannot start at, is an input error
    // carrying ReadFileWindow's own text.
    if (!ReadFileWindow(operands[0], offset, ValueWindowSize, true, bytes, error))
        return InputError(kName, error);

    // Every row: hiding rows is the pane's display choice, not the tool's.
    const std::vector<ValueRow> rows = ReadValueRows(bytes.data(), bytes.size(), options);
    std::string out;
    // ordered_json keeps keys in insertion order, so the object lists captions in row order; a
    // repeated caption would keep its first position and take the later text.
    if (json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const ValueRow& row : rows)
            object[row.caption] = row.text;
        out = object.dump(2) + "\n";
    } else {
        // Width of the longest caption; each caption is padded to that width plus two. With "Byte"
        // and "UInt64", the width is 6, "Byte" becomes eight characters, and every text starts in
        // column 8.
        size_t width = 0;
        for (const ValueRow& row : rows)
            width = std::max(width, std::strlen(row.caption));
        for (const ValueRow& row : rows) {
            std::string caption = row.caption;
            // resize only pads here, because width is at least each caption's length.
            caption.resize(width + 2, ' ');
            out += caption + row.text + "\n";
        }
    }
    return WriteStandardOutput(kName, out) ? CliOk : CliUsage;
}

// A namespace-scope object, so it is constructed during static initialization with the name,
// synopsis, summary, help text and RunValues handler.
const CliRegistration registration(
    kName, "[--big-endian] [--hex] [--json] [--] FILE OFFSET",
    "Prints how the bytes of FILE at OFFSET read in every row of the value pane, under the pane's captions.",
    "Rows: Byte, WORD, DWORD, ASCII, Unicode; Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64,\n"
    "UInt64, QWORD; Float, Double; UTF-8 (one character and its code point); Unix time (32-bit,\n"
    "unsigned), FILETIME, DOS date, DOS time, DOS time & date (the time word first, as FAT and\n"
    "ZIP store them), all UTC in ISO 8601 or \"invalid\"; GUID (Windows byte order); Bits (of the\n"
    "byte, most significant first). Every row is printed; rows hidden in the pane are too.\n"
    "\n"
    "OFFSET is decimal, or hexadecimal after 0x; it may be the file's length. Up to 200 bytes\n"
    "from it are read. Byte, WORD and DWORD count missing bytes as zero (at the end of the\n"
    "file they read 0); every other number, date and the GUID is empty when fewer bytes than\n"
    "it needs follow. ASCII stops at the first zero byte, Unicode (UTF-16 little-endian) at the\n"
    "first zero unit; characters that are not printable, or have no Latin-1 form, show as '?'.\n"
    "Hexadecimal shows each number's own bits at its width (Int16 FFFFh, never FFFFFFFFh), and\n"
    "Float and Double as their bits.\n"
    "\n"
    "Options:\n"
    "  --big-endian read numbers most significant byte first\n"
    "  --hex        show numbers in hexadecimal (\"4142h\")\n"
    "  --json       one object, the row captions as keys in row order\n"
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
