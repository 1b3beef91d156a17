/*
 * Collects delivered structures for callers that run headers one after another. Each top-level
 * structure gets an entry holding a row built at delivery. Errors from building or from the run
 * are kept as diagnostics with their path.
 */
#include "headers/StructureCollector.h"

#include "headers/HeaderRun.h"
#include "headers/StructExtractor.h"
#include "headers/StructItemBuilder.h"
#include "headers/ZqException.h"

namespace orbvane {

void StructureCollector::AddStructures(const std::string& path, const CodeAnalyzer::StructureList& topLevel)
{
    for (const auto& structure : topLevel) {
        Entry entry{path, structure, MakeStructRow(*structure, true)};
        try {
            // A structure whose build throws still gets its entry, holding the rows built before
            // the failure.
            BuildTopLevelRow(*entry.row, *structure, registry_);
        } catch (const CZqException& e) {
            // One unknown name is reported once, however many structures use it.
            bool known = false;
            for (const auto& d : diagnostics_)
                known = known || (d.path == path && d.message == e.GetMessage());
            if (!known)
                diagnostics_.push_back({path, e.GetMessage()});
        }
        entries_.push_back(std::move(entry));
    }
}

void StructureCollector::ReportError(const std::string& path, const std::string& message)
{
    diagnostics_.push_back({path, message});
}

void StructureCollector::ReportDiagnostic(const std::string& path, int line, const std::string& message)
{
    diagnostics_.push_back({path, message, line});
}

void RunHeadersInOrder(const std::vector<std::string>& paths, CodeAnalyzer::TypeRegistry& registry,
                       IHeaderReceiver& receiver)
{
    // Built-in names are entered before any header runs, so every header can refer to them.
    registry.FillBuiltinTypes();
    for (const std::string& path : paths)
        RunHeader(path, registry, receiver);
}

}  // namespace orbvane
