// The type model cache file as the Structures pane reads it at start: any bytes are refused
// or give a model whose rows build and read over the input without fault; an accepted model
// is written again and read back.
#include "headers/StructItemBuilder.h"
#include "headers/TypeModelCache.h"
#include "headers/ZqException.h"

#include <cstdint>
#include <string>

using namespace orbvane;
using namespace orbvane::CodeAnalyzer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CachedTypeModel model;
    std::string error;
    if (!ReadTypeModelCache(bytes, model, error))
        return 0;
    CachedTypeModel again;
    if (!ReadTypeModelCache(WriteTypeModelCache(model), again, error) || again.topLevel.size() != model.topLevel.size())
        __builtin_trap();  // what was accepted must survive being written again
    for (LayoutTarget target : {LayoutTarget::Win32, LayoutTarget::Win64}) {
        TypeRegistry registry;
        registry.SetTarget(target);
        registry.FillBuiltinTypes();
        for (const auto& structure : model.topLevel) {
            auto row = MakeStructRow(*structure, true);
            try {
                BuildTopLevelRow(*row, *structure, registry);
            } catch (const CZqException&) {
            }
            ValueDisplayOptions options;
            const uint8_t* cursor = data;
            row->Update(cursor, data + size, options);
        }
    }
    return 0;
}
