#pragma once
// The header run of the headers and struct subcommands: the shipped "Types.h" first, as the
// program reads it at start-up, then the headers named on the command line, in order.
#include "headers/StructureCollector.h"
#include "headers/TypeRegistry.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace orbvane {

// Which front end reads the headers, and the compiler's include folders.
struct CliFrontEnd {
    bool compiler = false;
    std::vector<std::string> includeFolders;  // -I, in order
};

struct CliHeaderRun {
    CodeAnalyzer::TypeRegistry registry;
    StructureCollector collector{registry};
    std::string typesHeader;  // the shipped Types.h that was read first, if any

    // Whether the entry comes from a header named on the command line.
    bool Named(const StructureCollector::Entry& entry) const { return typesHeader.empty() || entry.path != typesHeader; }
};

// "win32", "win64" or "host".
bool ParseLayoutTarget(const std::string& text, CodeAnalyzer::LayoutTarget& target);

// Takes args[i] (and its value) when it is --compiler or -I DIR / -IDIR; false when args[i] is
// none of these. A problem (-I without a folder) is put in error.
bool TakeFrontEndOption(const std::vector<std::string>& args, size_t& i, size_t end, CliFrontEnd& frontEnd,
                        std::string& error);
// What keeps the chosen front end from running with these options ("" when nothing): the
// compiler missing from this build, -I or the host target without --compiler.
std::string FrontEndProblem(const CliFrontEnd& frontEnd, CodeAnalyzer::LayoutTarget target);

// A header diagnostic on standard error: "path:line: message" (no line: "path: message").
void PrintHeaderDiagnostic(const StructureCollector::Diagnostic& d);

// Every header must be a readable regular file: the run itself passes over any other
// without a word. Reports the first that is not on standard error; false then.
bool CheckHeaderFiles(const std::string& command, const std::vector<std::string>& headers);

// Runs the headers, after the shipped Types.h unless withTypes is false or it is named among
// them. A missing Types.h is reported on standard error and the run goes on without it.
// With the compiler front end, each header is read by the compiler alone (no Types.h), with
// the -I folders and then the shipped structs folder searched.
void RunCliHeaders(const std::string& command, const std::vector<std::string>& headers, bool withTypes,
                   CliHeaderRun& run, const CliFrontEnd& frontEnd = CliFrontEnd());

}  // namespace orbvane
