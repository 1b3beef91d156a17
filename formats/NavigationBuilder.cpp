#include "formats/NavigationBuilder.h"

#include "formats/FlashSummary.h"
#include "formats/HtmlSummary.h"
#include "formats/Ole2Summary.h"
#include "formats/PeSummary.h"

namespace orbvane {

NavigationResult BuildNavigationTree(const std::string& documentTitle, const uint8_t* data, size_t size)
{
    NavigationResult result;
    if (!data || size == 0) {
        result.tree.roots.push_back(MakeMessageItem("Supported for HTML, OLE2 and PE.", true));
        return result;
    }
    result.format = DetectFormat(size, data);
    switch (result.format) {
    case FormatPe:
        BuildPeSummary(result.tree, documentTitle, data, size);
        break;
    case FormatOle2:
        BuildOle2Summary(result.tree, documentTitle, data, size);
        break;
    case FormatHtml:
        BuildHtmlSummary(result.tree, documentTitle, data, size);
        break;
    case FormatFlash:
        BuildFlashSummary(result.tree, documentTitle);
        break;
    default:
        result.tree.roots.push_back(MakeMessageItem("Supported for HTML, OLE2, PE and Flash.", true));
        break;
    }
    return result;
}

}  // namespace orbvane
