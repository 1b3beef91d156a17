// The PE summary on any bytes that start with 'MZ'.
#include "FuzzTree.h"
#include "PeSummary.h"

#include <vector>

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
    return 0;
}
