#include "StructureGrid.h"

#include "StructExtractor.h"
#include "StructItemBuilder.h"
#include "ZqException.h"

StructureGrid::StructureGrid(const CodeAnalyzer::TypeRegistry& registry) : m_registry(registry)
{
    m_main.SetCaption("Main");
}

void StructureGrid::AddStructures(const std::string& path, const CodeAnalyzer::StructExtractor& extractor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& structure : extractor.TopLevel()) {
        auto& row = static_cast<CZqPropertyGridItemStruct&>(m_main.AddChild(MakeStructRow(*structure, true)));
        try {
            BuildTopLevelRow(row, *structure, m_registry);
        } catch (const CZqException& e) {
            m_diagnostics.push_back({path, e.GetMessage()});
        }
    }
    m_main.SortChildren();
}

void StructureGrid::ReportError(const std::string& path, const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_diagnostics.push_back({path, message});
}

void StructureGrid::Refresh(const uint8_t* bytes, size_t length, const ValueDisplayOptions& options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& row : m_main.Children()) {
        const uint8_t* cursor = bytes;
        row->Update(cursor, bytes + length, options);
    }
}

std::vector<StructureGrid::Diagnostic> StructureGrid::Diagnostics() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_diagnostics;
}

bool FieldSelection(int32_t caret, int32_t rowOffset, uint32_t rowSize, int32_t documentLength,
                    int32_t& start, int32_t& end)
{
    int64_t first = int64_t(caret) + rowOffset;
    int64_t last = first + rowSize;
    if (last >= documentLength)
        return false;
    start = int32_t(first);
    end = int32_t(last);
    return true;
}
