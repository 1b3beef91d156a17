// One header text through the whole pipeline: preprocess, scan, parse, extract, and the
// structure rows built and updated over the input's own bytes.
#include "HeaderRun.h"
#include "StructureCollector.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string HeaderPath()
{
    static std::string path = [] {
        std::string pattern = "/tmp/orbvane-fuzz-pipeline-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/main.h";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = HeaderPath();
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
