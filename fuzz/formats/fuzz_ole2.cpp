// The OLE2 summary on any bytes behind a compound-file signature and plausible header.
#include "formats/Ole2Summary.h"
#include "fuzz/formats/FuzzTree.h"

#include <cstring>
#include <vector>

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fix the fields that gate opening so the fuzzer spends its time on the FAT and the
    // directory; the rest of the header comes from the input.
    static const uint8_t fixed[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 0x22) {
        std::memcpy(file.data(), fixed, sizeof fixed);
        file[0x1C] = 0xFE;
        file[0x1D] = 0xFF;
        if (file[0x1E] != 9 && file[0x1E] != 12)   // real files keep their own sector size
            file[0x1E] = (file[0x1E] & 1) ? 12 : 9;
        file[0x1F] = 0;
        file[0x20] = 6;
        file[0x21] = 0;
    }
    NavigationTree tree;
    BuildOle2Summary(tree, "fuzz.doc", file.data(), file.size());
    TouchTree(tree, file.data(), file.size());
    return 0;
}
