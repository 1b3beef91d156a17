#pragma once
// Reads the structures, unions, enums and typedefs of one header into the type model and
// enters the named ones in the registry. A declaration it cannot read costs that declaration
// only: it is reported with its file and line, and reading goes on after the next ';' or '}'.
#include "headers/CodeParser.h"
#include "headers/TypeModel.h"
#include "headers/TypeRegistry.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

namespace CodeAnalyzer {

struct ExtractDiagnostic {
    std::string file;  // empty: the header itself
    int32_t line = 0;
    std::string message;
};

class StructExtractor : public StructOnlyParser {
public:
    explicit StructExtractor(TypeRegistry& registry) : registry_(registry) {}

    bool SetInput(const char* text, size_t length) override;

    // Tokenizes and reads every declaration. Never throws for what the header holds:
    // what it could not read is in Diagnostics().
    bool Extract();

    // File-level structures and unions; the latest one first.
    const std::deque<std::shared_ptr<Struct>>& TopLevel() const { return topLevel_; }
    // Structures and unions defined inside others.
    const std::deque<std::shared_ptr<Struct>>& Nested() const { return nested_; }
    const std::vector<ExtractDiagnostic>& Diagnostics() const { return diagnostics_; }

private:
    class Reader;

    TypeRegistry& registry_;
    CodeLexer lexer_;
    std::deque<std::shared_ptr<Struct>> topLevel_;
    std::deque<std::shared_ptr<Struct>> nested_;
    std::vector<ExtractDiagnostic> diagnostics_;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
