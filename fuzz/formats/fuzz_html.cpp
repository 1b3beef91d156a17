// The HTML scanner and summary on any bytes.
#include "formats/HtmlScanner.h"
#include "formats/HtmlSummary.h"
#include "fuzz/formats/FuzzTree.h"

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NavigationTree tree;
    BuildHtmlSummary(tree, "fuzz.html", data, size);
    TouchTree(tree, data, size);
    return 0;
}
