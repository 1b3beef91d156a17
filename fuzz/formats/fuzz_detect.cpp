// DetectFormat and the whole navigation build on any bytes.
#include "formats/NavigationBuilder.h"
#include "fuzz/formats/FuzzTree.h"

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DetectFormat(size, data);
    NavigationResult result = BuildNavigationTree("*fuzz*", data, size);
    TouchTree(result.tree, data, size);
    return 0;
}
