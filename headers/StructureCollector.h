#pragma once
// Keeps every delivered top-level structure with its built row, in delivery order; for
// callers that run headers one after another and then look at the result (orbvane-cli).
#include "headers/HeaderReceiver.h"
#include "headers/StructureRows.h"
#include "headers/TypeModel.h"
#include "headers/TypeRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace orbvane {

class StructureCollector : public IHeaderReceiver {
public:
    struct Entry {
        std::string path;
        std::shared_ptr<CodeAnalyzer::Struct> structure;
        std::unique_ptr<CZqPropertyGridItemStruct> row;
    };
    struct Diagnostic {
        std::string path;
        std::string message;
        int line = 0;  // 0: no line
    };

    explicit StructureCollector(const CodeAnalyzer::TypeRegistry& registry) : registry_(registry) {}

    // Builds the rows at delivery, as the pane does, while the run's registry state holds.
    void AddStructures(const std::string& path, const CodeAnalyzer::StructureList& topLevel) override;
    void ReportError(const std::string& path, const std::string& message) override;
    void ReportDiagnostic(const std::string& path, int line, const std::string& message) override;

    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<Entry>& Entries() { return entries_; }
    const std::vector<Diagnostic>& Diagnostics() const { return diagnostics_; }

private:
    const CodeAnalyzer::TypeRegistry& registry_;
    std::vector<Entry> entries_;
    std::vector<Diagnostic> diagnostics_;
};

// Runs each header in order on the calling thread, with the built-in names filled first.
void RunHeadersInOrder(const std::vector<std::string>& paths, CodeAnalyzer::TypeRegistry& registry,
                       IHeaderReceiver& receiver);

}  // namespace orbvane
