#include "formats/HtmlSummary.h"

#include "formats/HtmlScanner.h"

namespace orbvane {

namespace {

bool IsSrc(const uint8_t* data, const HtmlAspect& a)
{
    if (a.nameLength != 3)
        return false;
    const uint8_t* n = data + a.nameStart;
    return (n[0] | 0x20) == 's' && (n[1] | 0x20) == 'r' && (n[2] | 0x20) == 'c';
}

int IconFor(HtmlKind kind)
{
    switch (kind) {
    case HtmlKind::Script: return IconScript;
    case HtmlKind::Object: return IconObject;
    default: return IconFrame;
    }
}

NavigationItem ElementItem(const uint8_t* data, const HtmlElement& e)
{
    NavigationItem item = MakeRangeItem(e.tagName, IconFor(e.kind), NavigationKind::HtmlElement,
                                        e.contentStart, e.contentLength < 0 ? 0 : e.contentLength);
    for (const HtmlAspect& a : e.attributes) {
        if (IsSrc(data, a)) {
            item.offset = a.valueStart;
            item.length = a.valueLength;
            item.valueFromDocument = true;
            return item;
        }
    }
    if (e.hasChild && e.firstChildKind == HtmlKind::Content && e.firstChildHasText)
        item.valueFromDocument = true;
    else
        item.muted = true;
    return item;
}

} // namespace

void BuildHtmlSummary(NavigationTree& tree, const std::string& documentTitle,
                      const uint8_t* data, size_t size)
{
    NavigationItem root = MakeRootItem(documentTitle, IconDocumentRoot);
    std::deque<HtmlElement> found;
    bool failed = false;
    try {
        ScanHtml(data, size, found);
    } catch (const HtmlException&) {
        failed = true;
    }
    root.children.reserve(found.size() + 1);
    for (const HtmlElement& e : found)
        root.Add(ElementItem(data, e));
    if (failed)
        root.Add(MakeMessageItem("An error occured during parsing."));
    tree.roots.push_back(std::move(root));
}

}  // namespace orbvane
