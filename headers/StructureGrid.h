#pragma once
// The structure pane's model: every delivered structure as a top-level row under "Main",
// refreshed from the bytes at the caret. Safe to feed from several header threads.
#include "headers/HeaderReceiver.h"
#include "headers/StructureRows.h"
#include "headers/TypeRegistry.h"

#include <mutex>
#include <string>
#include <vector>

namespace orbvane {

class StructureGrid : public IHeaderReceiver {
public:
    struct Diagnostic {
        std::string path;
        std::string message;
    };

    explicit StructureGrid(const CodeAnalyzer::TypeRegistry& registry);

    // Adds a row per top-level structure of the extractor, then sorts the top-level rows by caption.
    void AddStructures(const std::string& path, const CodeAnalyzer::StructureList& topLevel) override;
    void ReportError(const std::string& path, const std::string& message) override;

    // Updates every top-level row from bytes (the window at the caret; may be empty).
    void Refresh(const uint8_t* bytes, size_t length, const ValueDisplayOptions& options);

    // The "Main" category row. Read it only while no header thread delivers.
    const CZqPropertyGridCategory& Main() const { return main_; }
    std::vector<Diagnostic> Diagnostics() const;

private:
    const CodeAnalyzer::TypeRegistry& registry_;
    mutable std::mutex mutex_;
    CZqPropertyGridCategory main_;
    std::vector<Diagnostic> diagnostics_;
};

// Bytes the structure pane reads at the caret.
constexpr int32_t StructureWindowSize = 1024;

// The byte range a selected row stands for, as the hex control should select it: from
// caret + offset, size bytes long. False when the range does not end before the document's end.
bool FieldSelection(int64_t caret, int32_t rowOffset, uint32_t rowSize, int64_t documentLength,
                    int64_t& start, int64_t& end);

}  // namespace orbvane
