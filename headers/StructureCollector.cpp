#include "StructureCollector.h"

#include "HeaderRun.h"
#include "StructExtractor.h"
#include "StructItemBuilder.h"
#include "ZqException.h"

void StructureCollector::AddStructures(const std::string& path, const CodeAnalyzer::StructExtractor& extractor)
{
    for (const auto& structure : extractor.TopLevel()) {
        Entry entry{path, structure, MakeStructRow(*structure, true)};
        try {
            BuildTopLevelRow(*entry.row, *structure, m_registry);
        } catch (const CZqException& e) {
            m_diagnostics.push_back({path, e.GetMessage()});
        }
        m_entries.push_back(std::move(entry));
    }
}

void StructureCollector::ReportError(const std::string& path, const std::string& message)
{
    m_diagnostics.push_back({path, message});
}

void RunHeadersInOrder(const std::vector<std::string>& paths, CodeAnalyzer::TypeRegistry& registry,
                       IHeaderReceiver& receiver)
{
    registry.FillBuiltinTypes();
    for (const std::string& path : paths)
        RunHeader(path, registry, receiver);
}
