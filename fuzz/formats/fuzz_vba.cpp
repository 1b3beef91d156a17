// VBA macros out of any bytes: the stream decompression and the dir stream on the input as
// it is, and the whole extraction on the input behind a plausible compound-file header.
#include "formats/VbaDecompress.h"
#include "formats/VbaProject.h"

#include <cstring>
#include <vector>

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const VbaDecompressed decompressed = DecompressVbaContainer(data, size, size_t(1) << 20);
    if (decompressed.bytes.size() > (size_t(1) << 20))
        __builtin_trap();
    const VbaDirectory directory = ParseVbaDirectory(data, size);
    for (const VbaDirModule& module : directory.modules)
        (void)module.name.size();

    // As the OLE2 target does: the fields that gate opening are fixed, so the time goes to
    // the directory, the chains and the VBA project.
    static const uint8_t fixed[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 0x22) {
        std::memcpy(file.data(), fixed, sizeof fixed);
        file[0x1C] = 0xFE;
        file[0x1D] = 0xFF;
        if (file[0x1E] != 9 && file[0x1E] != 12)
            file[0x1E] = (file[0x1E] & 1) ? 12 : 9;
        file[0x1F] = 0;
        file[0x20] = 6;
        file[0x21] = 0;
    }
    const VbaExtraction found = ExtractVbaModules(file.data(), file.size());
    size_t total = 0;
    for (const VbaModule& module : found.modules)
        total += module.source.size() + module.name.size() + module.problem.size();
    (void)total;
    return 0;
}
