// orbvane-cli vba [--json] FILE: the VBA macros of an OLE2 document, module by module.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"

#include "document/ByteSnapshot.h"
#include "formats/VbaProject.h"

#include <nlohmann/json.hpp>

namespace orbvane {

namespace {

// The command's name, shared by the registration and every message this file writes to standard
// error.
const char kName[] = "vba";

// Maps the file, extracts its VBA modules, reports problems on standard error and prints the
// modules as text or JSON. The exit status is CliOk only when at least one module was found and
// nothing was cut.
int RunVba(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    bool json = false;
    std::string path;
    // Any status other than CliOk from argument parsing is returned unchanged.
    if (const int status = ParseJsonAndOneFile(kName, args, json, path); status != CliOk)
        return status;

    MappedFile file;
    std::string error;
    if (!file.Open(path, error))
        return InputError(kName, CannotRead(path, error));
    // CutShort is checked only after extraction has walked the mapping; a result from a file that
    // shrank meanwhile is thrown away rather than printed.
    const VbaExtraction found = ExtractVbaModules(file.Bytes());
    if (file.CutShort())
        return InputError(kName, "'" + ShownName(path) + "' was cut short by another program while it was read");
    if (!found.compoundFile)
        return InputError(kName, "'" + ShownName(path) + "' is not an OLE2 compound file");
    // Whole-project problems go to standard error before any module output, each made valid UTF-8
    // first.
    for (const std::string& problem : found.problems)
        std::fprintf(stderr, "orbvane-cli %s: %s\n", kName, ValidUtf8(problem).c_str());

    // True when any project or module could not be read whole; it later turns an otherwise full
    // result into CliNothing.
    bool cut = !found.problems.empty();
    for (const VbaModule& module : found.modules)
        cut = cut || !module.problem.empty();

    std::string out;
    // Every string passes through ValidUtf8 because nlohmann's dump throws on invalid UTF-8 by
    // default; keys appear as projects, modules, problems.
    if (json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["projects"] = found.projects;
        object["modules"] = nlohmann::ordered_json::array();
        for (const VbaModule& module : found.modules) {
            nlohmann::ordered_json m = nlohmann::ordered_json::object();
            m["name"] = ValidUtf8(module.name);
            m["project"] = ValidUtf8(module.project);
            m["stream"] = ValidUtf8(module.stream);
            m["source"] = ValidUtf8(module.source);
            m["problem"] = ValidUtf8(module.problem);
            object["modules"].push_back(std::move(m));
        }
        object["problems"] = nlohmann::ordered_json::array();
        for (const std::string& problem : found.problems)
            object["problems"].push_back(ValidUtf8(problem));
        out = object.dump(2) + "\n";
    } else {
        // Header lines begin with "'", which VBA reads as a comment. A newline is added to source
        // lacking one, so the next header starts its own line; empty source adds nothing.
        for (const VbaModule& module : found.modules) {
            out += "' ==== " + module.name + " (" + module.project + "/" + module.stream + ")\n";
            if (!module.problem.empty())
                out += "' ==== cut short: " + module.problem + "\n";
            out += module.source;
            if (!module.source.empty() && module.source.back() != '\n')
                out += "\n";
        }
    }
    // With nothing found at all, text mode prints only a note to standard error, while JSON mode
    // still writes its object with empty arrays; both return CliNothing.
    if (found.modules.empty() && found.problems.empty()) {
        if (!json) {
            std::fprintf(stderr, "orbvane-cli %s: '%s' has no VBA macros\n", kName, ShownName(path).c_str());
            return CliNothing;
        }
        return WriteStandardOutput(kName, out) ? CliNothing : CliUsage;
    }
    // Module problems are reported after the project problems and before the output is written.
    for (const VbaModule& module : found.modules)
        if (!module.problem.empty())
            std::fprintf(stderr, "orbvane-cli %s: module %s: %s\n", kName, ValidUtf8(module.name).c_str(),
                         ValidUtf8(module.problem).c_str());
    if (!WriteStandardOutput(kName, out))
        return CliUsage;
    // found.modules can be empty here when only project problems were found, which also gives
    // CliNothing.
    return cut || found.modules.empty() ? CliNothing : CliOk;
}

const CliRegistration registration(
    kName, "[--json] [--] FILE",
    "Prints the source of every VBA macro module in an OLE2 document (Word, Excel, PowerPoint, ...).",
    "Every storage named VBA that holds a dir stream is a VBA project, at any depth. Each module\n"
    "is printed as a header line \"' ==== NAME (PROJECT/STREAM)\" and its source, decompressed and\n"
    "converted from the project's code page to UTF-8.\n"
    "\n"
    "Options:\n"
    "  --json       one object: projects (a count), modules (name, project, stream, source,\n"
    "               problem) and problems (faults of a whole project)\n"
    "  --           the argument after it is the file, even when it starts with '-'\n"
    "  -h, --help   this help\n"
    "\n"
    "A stream that is cut, loops or holds compressed data that does not decode gives what was\n"
    "read up to the fault, and the reason on standard error (and in \"problem\").\n"
    "\n"
    "Exit status: 0 every module was read whole; 1 the file has no VBA macros, or some module or\n"
    "project could not be read whole; 2 bad arguments, or the file is missing, unreadable, not a\n"
    "regular file, not an OLE2 compound file, or cut short by another program while it was read.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli vba invoice.doc\n"
    "  orbvane-cli vba --json report.xls\n",
    RunVba);

}  // namespace

}  // namespace orbvane
