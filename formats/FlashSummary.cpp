/*
 * Builds the Flash tree: a root titled from the document and one signature row.
 */
#include "formats/FlashSummary.h"

namespace orbvane {

void BuildFlashSummary(NavigationTree& tree, const std::string& documentTitle)
{
    NavigationItem root = MakeRootItem(documentTitle, IconDocumentRoot);
    // Offset 0, length 3: the signature's bytes.
    root.Add(MakeRangeItem("Magic Bytes", IconOle2Root, NavigationKind::Range, 0, 3));
    tree.roots.push_back(std::move(root));
}

}  // namespace orbvane
