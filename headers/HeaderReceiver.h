#pragma once
// Where a header run delivers its result. Runs on header threads; the loader calls one
// receiver method at a time.
#include "headers/TypeModel.h"

#include <string>

namespace orbvane {

class IHeaderReceiver {
public:
    virtual ~IHeaderReceiver() = default;
    // Once per run, after extraction, whether it failed or not: the file-level structures and
    // unions of the run (either front end), the latest first.
    virtual void AddStructures(const std::string& path, const CodeAnalyzer::StructureList& topLevel) = 0;
    // A diagnostic of the run (the text of a CZqException).
    virtual void ReportError(const std::string& path, const std::string& message) = 0;
    // A diagnostic at a line of a file (the header or one it includes); by default it goes
    // to ReportError with the line in front.
    virtual void ReportDiagnostic(const std::string& path, int line, const std::string& message)
    {
        ReportError(path, line > 0 ? "line " + std::to_string(line) + ": " + message : message);
    }
};

}  // namespace orbvane
