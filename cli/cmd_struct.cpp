// orbvane-cli struct: the rows of one structure laid over a file at an offset, as the
// structure pane shows them.
#include "cli/CliCommand.h"
#include "cli/CliHeaders.h"
#include "cli/CliSupport.h"

#include "headers/StructureGrid.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

using namespace CodeAnalyzer;

namespace {

// Prints one structure from C headers laid over the bytes of a data file at an offset. Options and
// header paths come before "--", and DATAFILE and OFFSET come after it. The arguments are checked
// first, then the headers, then a window of the data is read. RunCliHeaders fills a CliHeaderRun
// whose collector holds a row tree for each structure. FindRow picks the structure's row, Update
// fills its values from the window, and the tree is printed as indented text or as JSON.
// Diagnostics go to standard error, and any diagnostic that is not a warning turns a written
// result into exit status 1.
const char kName[] = "struct";

// Row texts carry bytes of the data (character values): Latin-1, as the pane shows them.
nlohmann::ordered_json RowJson(const CZqPropertyGridItemBase& row)
{
    // Recurses through the children first, so the whole subtree is nested under "children".
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const auto& child : row.Children())
        children.push_back(RowJson(*child));
    return {{"caption", Latin1ToUtf8Text(row.GetCaption())},
            {"value", Latin1ToUtf8Text(row.GetValue())},
            {"description", Latin1ToUtf8Text(row.GetDescription())},
            {"type", Latin1ToUtf8Text(row.GetTypeName())},
            {"offset", row.GetOffset()},
            {"size", row.GetSize()},
            {"children", children}};
}

void AppendRow(std::string& out, const CZqPropertyGridItemBase& row, int depth)
{
    // Two blanks per level, so a member of a member starts with four blanks.
    out.append(size_t(depth) * 2, ' ');
    // Unlike the JSON form, the texts are written as they are, without the Latin-1 conversion.
    out += row.GetCaption() + " = " + row.GetValue();
    if (!row.GetDescription().empty())
        out += "    [" + row.GetDescription() + "]";
    out += '\n';
    for (const auto& child : row.Children())
        AppendRow(out, *child, depth + 1);
}

// By the structure's tag first, then by any name the headers gave it (typedef names).
CZqPropertyGridItemStruct* FindRow(CliHeaderRun& run, const std::string& name)
{
    // An exact tag match is tried first across all entries before any typedef name is looked up.
    for (auto& entry : run.collector.Entries()) {
        if (entry.structure->name == name)
            return entry.row.get();
    }
    // A typedef resolves to a structure, and its row is found by matching that same structure
    // object.
    if (const auto structure = run.registry.FindStruct(name)) {
        for (auto& entry : run.collector.Entries()) {
            if (entry.structure == structure)
                return entry.row.get();
        }
    }
    return nullptr;
}

int RunStruct(const std::vector<std::string>& args)
{
    // Option parsing stops at the first "--", and everything after it is DATAFILE OFFSET, even an
    // argument starting with "-".
    size_t separator = 0;
    while (separator < args.size() && args[separator] != "--")
        ++separator;
    if (WantsHelp(args, separator))
        return PrintCommandHelp(kName);

    bool json = false;
    bool withTypes = true;
    ValueDisplayOptions options;
    std::string typeName;
    bool typeGiven = false;
    LayoutTarget target = LayoutTarget::Win32;
    CliFrontEnd frontEnd;
    std::vector<std::string> headers;
    for (size_t i = 0; i < separator; ++i) {
        const std::string& arg = args[i];
        std::string optionError;
        // A front-end option that was taken, but with a bad value, leaves an error message. A true
        // result with no message means the option, and any value it needs, was consumed.
        if (TakeFrontEndOption(args, i, separator, frontEnd, optionError)) {
            if (!optionError.empty())
                return UsageError(kName, optionError);
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--big-endian") {
            options.bigEndian = true;
        } else if (arg == "--hex") {
            options.hexadecimal = true;
        } else if (arg == "--no-types") {
            withTypes = false;
        } else if (arg == "--target" || arg.compare(0, 9, "--target=") == 0) {
            std::string value;
            if (arg == "--target") {
                // The value must come before "--". A missing value is a usage error and is not
                // read from the operands.
                if (i + 1 >= separator)
                    return UsageError(kName, "--target needs win32, win64 or host");
                value = args[++i];
            } else {
                value = arg.substr(9);
            }
            if (!ParseLayoutTarget(value, target))
                return UsageError(kName, "bad --target '" + value + "': win32, win64 or host");
        } else if (arg == "--type" || arg.compare(0, 7, "--type=") == 0) {
            if (arg == "--type") {
                if (i + 1 >= separator)
                    return UsageError(kName, "--type needs a NAME");
                typeName = args[++i];
            } else {
                typeName = arg.substr(7);
            }
            // Catches "--type=", and "--type" followed by an empty argument.
            if (typeName.empty())
                return UsageError(kName, "--type needs a NAME");
            typeGiven = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError(kName, "unknown option '" + ShownName(arg) + "'");
        } else {
            headers.push_back(arg);
        }
    }
    // A separator equal to the argument count means no "--" was found.
    if (separator == args.size())
        return UsageError(kName, "missing '--' before DATAFILE OFFSET");
    if (!typeGiven)
        return UsageError(kName, "missing --type NAME");
    if (headers.empty())
        return UsageError(kName, "missing FILE.h before '--'");
    const std::string problem = FrontEndProblem(frontEnd, target);
    if (!problem.empty())
        return UsageError(kName, problem);
    // For "a.h -- data 0x80", the separator is at 1 and there are 4 arguments, so 2 operands.
    const size_t operands = args.size() - separator - 1;
    if (operands < 2)
        return UsageError(kName, operands == 0 ? "missing DATAFILE OFFSET after '--'" : "missing OFFSET after DATAFILE");
    // separator + 3 is the first argument after OFFSET.
    if (operands > 2)
        return UsageError(kName, "too many arguments: '" + args[separator + 3] + "' after DATAFILE OFFSET");
    const std::string& dataPath = args[separator + 1];
    int64_t offset = 0;
    if (!ParseByteOffset(args[separator + 2], offset))
        return UsageError(kName, "bad OFFSET '" + args[separator + 2] +
                                     "': a byte offset is decimal digits, or hexadecimal digits after 0x");

    // Header paths are checked before any data is read, so a missing header fails with status 2.
    if (!CheckHeaderFiles(kName, headers))
        return CliUsage;
    std::vector<uint8_t> bytes;
    std::string error;
    // The window starts at OFFSET, so the row offsets count from the structure's start. At most
    // StructureWindowSize bytes are read.
    if (!ReadFileWindow(dataPath, offset, StructureWindowSize, false, bytes, error))
        return InputError(kName, error);

    CliHeaderRun run;
    // The target must be set before the headers are read, because it decides the layout.
    run.registry.SetTarget(target);
    RunCliHeaders(kName, headers, withTypes, run, frontEnd);
    // Diagnostics are printed even when the structure is found and its rows are written.
    for (const auto& d : run.collector.Diagnostics())
        PrintHeaderDiagnostic(d);

    CZqPropertyGridItemStruct* row = FindRow(run, typeName);
    if (!row) {
        std::fprintf(stderr, "orbvane-cli struct: the headers define no structure or union named '%s'\n",
                     typeName.c_str());
        return CliNothing;
    }
    const uint8_t* cursor = bytes.data();
    row->Update(cursor, bytes.data() + bytes.size(), options);
    const std::string out = json ? RowJson(*row).dump(2) + "\n" : [&] {
        std::string text;
        AppendRow(text, *row, 0);
        return text;
    }();
    if (!WriteStandardOutput(kName, out))
        return CliUsage;
    for (const auto& d : run.collector.Diagnostics()) {
        // 9 is the length of "warning: ". Any other diagnostic gives status 1, but only after the
        // rows are written.
        if (d.message.compare(0, 9, "warning: ") != 0)
            return CliNothing;  // the compiler's warnings fail nothing
    }
    return CliOk;
}

const CliRegistration registration(
    kName,
    "[--json] [--big-endian] [--hex] [--no-types] [--compiler [-I DIR]...] [--target win32|win64|host] --type NAME "
    "FILE.h... -- DATAFILE OFFSET",
    "Prints the rows of a structure from the headers laid over DATAFILE at OFFSET, as the structure pane shows them.",
    "NAME is the structure's tag or any typedef name of it: after typedef struct _POINT {...} POINT;\n"
    "both _POINT and POINT name it.\n"
    "The shipped Types.h is read before the headers, as by 'orbvane-cli headers'. OFFSET is decimal,\n"
    "or hexadecimal after 0x, and must fall inside DATAFILE; up to 1024 bytes from it are read.\n"
    "\n"
    "Options:\n"
    "  --type NAME  the structure or union to lay over the data (also --type=NAME)\n"
    "  --json       the rows as JSON: caption, value, description, type, offset, size and\n"
    "               children (bytes as Latin-1); offsets count from the structure's start\n"
    "  --target T   lay the structure out for win32 (the default) or win64; with --compiler also\n"
    "               host (this machine)\n"
    "  --compiler   read the headers with the C compiler, as 'orbvane-cli headers --compiler'\n"
    "  -I DIR       with --compiler: search DIR for included headers (repeatable)\n"
    "  --big-endian read numbers most significant byte first\n"
    "  --hex        show numbers in hexadecimal (unsigned members as unsigned)\n"
    "  --no-types   do not read the shipped Types.h first\n"
    "  -h, --help   this help\n"
    "\n"
    "Exit status: 0 the rows were written; 1 no structure of that name, or the headers had errors;\n"
    "2 bad arguments, a header or DATAFILE that is missing, unreadable or not a regular file, or an\n"
    "OFFSET past the end of DATAFILE.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli struct --type IMAGE_DOS_HEADER structs/PortableExecutable.h -- sample.exe 0\n"
    "  orbvane-cli struct --json --hex --type IMAGE_NT_HEADERS32 structs/PortableExecutable.h -- sample.exe 0x80\n"
    "  orbvane-cli struct --compiler --target win64 -I /usr/share/mingw-w64/include --type IMAGE_NT_HEADERS64 pe.h "
    "-- a.exe 0x80\n",
    RunStruct);

} // namespace

}  // namespace orbvane
