// The PE summary on any bytes that start with 'MZ'.
#include "formats/PeImageHeaders.h"
#include "formats/PeSummary.h"
#include "fuzz/formats/FuzzTree.h"

#include <vector>

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    if (image.size() >= 2) {
        image[0] = 'M';
        image[1] = 'Z';
    }
    NavigationTree tree;
    BuildPeSummary(tree, "fuzz.exe", image.data(), image.size());
    TouchTree(tree, image.data(), image.size());
    // The disassembler's addresses: headers read from a head of the image, mapped both ways.
    PeImageHeaders headers;
    if (ReadPeImageHeaders(image.data(), image.size() / 2, headers, image.size())) {
        uint64_t address = 0;
        for (uint64_t offset : {uint64_t(0), uint64_t(image.size() / 3), uint64_t(image.size())})
            PeFileOffsetToVirtualAddress(headers, offset, address);
    }
    return 0;
}
