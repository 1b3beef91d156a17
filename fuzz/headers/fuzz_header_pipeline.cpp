// One header text through the whole pipeline: preprocess, scan, parse, extract, and the
// structure rows built and updated over the input's own bytes.
#include "headers/HeaderRun.h"
#include "headers/StructureCollector.h"

#include "fuzz/headers/ScratchFolder.h"

#include <cstdint>
#include <fstream>
#include <string>

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    static const std::string path = folder.Path() + "/main.h";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    CodeAnalyzer::TypeRegistry registry;
    StructureCollector collector(registry);
    RunHeadersInOrder({path}, registry, collector);
    for (auto& entry : collector.Entries()) {
        const uint8_t* cursor = data;
        entry.row->Update(cursor, data + size, ValueDisplayOptions{(size & 1) != 0, (size & 2) != 0});
    }
    return 0;
}
