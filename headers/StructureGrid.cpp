/*
 * Holds the structure pane's rows under one "Main" category. A mutex guards both the rows and the
 * diagnostics, so delivery, refresh and reading diagnostics may come from different threads.
 */
#include "headers/StructureGrid.h"

#include "headers/StructExtractor.h"
#include "headers/StructItemBuilder.h"
#include "headers/ZqException.h"

namespace orbvane {

StructureGrid::StructureGrid(const CodeAnalyzer::TypeRegistry& registry) : registry_(registry)
{
    main_.SetCaption("Main");
}

void StructureGrid::AddStructures(const std::string& path, const CodeAnalyzer::StructureList& topLevel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& structure : topLevel) {
        // AddChild returns the row it took ownership of. The cast holds because MakeStructRow only
        // returns structure rows, unions included.
        auto& row = static_cast<CZqPropertyGridItemStruct&>(main_.AddChild(MakeStructRow(*structure, true)));
        try {
            BuildTopLevelRow(row, *structure, registry_);
        } catch (const CZqException& e) {
            diagnostics_.push_back({path, e.GetMessage()});
        }
    }
    main_.SortChildren();
}

void StructureGrid::ReportError(const std::string& path, const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    diagnostics_.push_back({path, message});
}

void StructureGrid::Refresh(const uint8_t* bytes, size_t length, const ValueDisplayOptions& options)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& row : main_.Children()) {
        // Every top-level structure lies at offset 0, so each row starts reading from the window's
        // first byte with a fresh cursor.
        const uint8_t* cursor = bytes;
        row->Update(cursor, bytes + length, options);
    }
}

std::vector<StructureGrid::Diagnostic> StructureGrid::Diagnostics() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return diagnostics_;
}

bool FieldSelection(int64_t caret, int32_t rowOffset, uint32_t rowSize, int64_t documentLength,
                    int64_t& start, int64_t& end)
{
    // For caret 100, offset 8 and size 4 the range is 108 to 112. A range whose end reaches or
    // passes documentLength is refused.
    const int64_t first = caret + rowOffset;
    const int64_t last = first + rowSize;
    if (last >= documentLength)
        return false;
    start = first;
    end = last;
    return true;
}

}  // namespace orbvane
