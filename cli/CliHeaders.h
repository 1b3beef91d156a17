#pragma once
// The header run of the headers and struct subcommands: the shipped "Types.h" first, as the
// program reads it at start-up, then the headers named on the command line, in order.
#include "headers/StructureCollector.h"
#include "headers/TypeRegistry.h"

#include <string>
#include <vector>

namespace orbvane {

struct CliHeaderRun {
    CodeAnalyzer::TypeRegistry registry;
    StructureCollector collector{registry};
    std::string typesHeader;  // the shipped Types.h that was read first, if any

    // Whether the entry comes from a header named on the command line.
    bool Named(const StructureCollector::Entry& entry) const { return typesHeader.empty() || entry.path != typesHeader; }
};

// "win32" or "win64".
bool ParseLayoutTarget(const std::string& text, CodeAnalyzer::LayoutTarget& target);

// A header diagnostic on standard error: "path:line: message" (no line: "path: message").
void PrintHeaderDiagnostic(const StructureCollector::Diagnostic& d);

// Every header must be a readable regular file: the run itself passes over any other
// without a word. Reports the first that is not on standard error; false then.
bool CheckHeaderFiles(const std::string& command, const std::vector<std::string>& headers);

// Runs the headers, after the shipped Types.h unless withTypes is false or it is named among
// them. A missing Types.h is reported on standard error and the run goes on without it.
void RunCliHeaders(const std::string& command, const std::vector<std::string>& headers, bool withTypes,
                   CliHeaderRun& run);

}  // namespace orbvane
