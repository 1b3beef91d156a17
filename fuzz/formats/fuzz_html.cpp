// The HTML scanner and summary on any bytes.
#include "FuzzTree.h"
#include "HtmlScanner.h"
#include "HtmlSummary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NavigationTree tree;
    BuildHtmlSummary(tree, "fuzz.html", data, size);
    TouchTree(tree, data, size);
    return 0;
}
