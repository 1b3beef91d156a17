// Declarations read straight from the input (no preprocessor): the reader's error recovery
// (skipping to the next ';' or '}', stray bytes, unbalanced brackets), the layout of every
// structure for both targets, and the rows built and read over the input's own bytes.
#include "headers/StructExtractor.h"
#include "headers/StructItemBuilder.h"
#include "headers/StructLayout.h"
#include "headers/ZqException.h"

#include <cstdint>
#include <string>

using namespace orbvane;
using namespace orbvane::CodeAnalyzer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (LayoutTarget target : {LayoutTarget::Win32, LayoutTarget::Win64}) {
        TypeRegistry registry;
        registry.SetTarget(target);
        registry.FillBuiltinTypes();
        StructExtractor extractor(registry);
        extractor.SetInput(text.data(), text.size());
        extractor.Extract();
        LayoutEngine engine(target, &registry);
        for (const auto& structure : extractor.TopLevel()) {
            const RecordLayout& layout = engine.Layout(*structure);
            if (layout.error.empty() && (layout.size < 0 || layout.size > kMaxStructureSize))
                __builtin_trap();  // a size the rows cannot hold must have been refused
            for (const MemberLayout& member : layout.members)
                if (member.offset < 0 || member.offset + member.size > layout.size)
                    __builtin_trap();  // every member lies inside its structure
            auto row = MakeStructRow(*structure, true);
            try {
                BuildTopLevelRow(*row, *structure, registry);
            } catch (const CZqException&) {
            }
            const uint8_t* cursor = data;
            row->Update(cursor, data + size, ValueDisplayOptions{(size & 1) != 0, (size & 2) != 0});
        }
    }
    return 0;
}
