#pragma once
// The compiler front end: reads a header with libclang for the chosen target and turns every
// structure and union the compiler lays out into the same type model the pipeline makes,
// with the compiler's sizes, offsets and bit positions. Built only when libclang is
// installed; without it the calls below say so instead of reading anything.
#include "headers/HeaderReceiver.h"
#include "headers/TypeRegistry.h"

#include <string>
#include <vector>

namespace orbvane {

struct CompilerSettings {
    CodeAnalyzer::LayoutTarget target = CodeAnalyzer::LayoutTarget::Win32;
    // Searched in this order after the header's own folder.
    std::vector<std::string> includeFolders;
    // The shipped structs folder: searched last, always (empty: none).
    std::string structsFolder;
    // Where the type models of earlier runs are kept (empty: no cache). A run whose header
    // and included files are unchanged is loaded from there instead of parsed; a run without
    // errors is written there.
    std::string cacheFolder;
};

// Whether this build has the compiler front end; when not, why (one sentence).
bool CompilerFrontEndAvailable();
std::string CompilerFrontEndMissingReason();

// The target triple the compiler reads headers for, and every argument it is given.
std::string CompilerTargetTriple(CodeAnalyzer::LayoutTarget target);
std::vector<std::string> CompilerArguments(const CompilerSettings& settings);

// What one compiler run read, beyond what it delivers: every file it opened (the header and
// all it included), for the cache's key.
struct CompilerRunFiles {
    std::vector<std::string> files;
};

// Reads the header at path with the compiler: its diagnostics go to receiver.ReportDiagnostic
// (errors anywhere, warnings of the header itself), its records to receiver.AddStructures,
// and every typedef name of a record to the registry (and to the record's aliases). Never
// throws. Without the front end, one ReportError says why and nothing is delivered.
// fromCache (when given) tells whether the cache served the run.
void RunHeaderWithCompiler(const std::string& path, const CompilerSettings& settings,
                           CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver,
                           CompilerRunFiles* files = nullptr, bool* fromCache = nullptr);

}  // namespace orbvane
