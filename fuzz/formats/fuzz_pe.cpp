// The PE summary on any bytes that start with 'MZ'.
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
    return 0;
}
