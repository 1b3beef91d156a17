#include "HtmlSummary.h"

#include "HtmlScanner.h"

namespace {

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        if (x != b[i])
            return false;
    }
    return i == a.size() && b[i] == 0;
}

int IconFor(HtmlKind kind)
{
    switch (kind) {
    case HtmlKind::Script: return IconScript;
    case HtmlKind::Object: return IconObject;
    default: return IconFrame;
    }
}

NavigationItem ElementItem(const HtmlElement& e)
{
    NavigationItem item = MakeRangeItem(e.tagName, IconFor(e.kind), NavigationKind::HtmlElement,
                                        e.contentStart, e.contentLength < 0 ? 0 : e.contentLength);
    for (const HtmlAspect& a : e.attributes) {
        if (EqualsNoCase(a.name, "src")) {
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
        root.Add(ElementItem(e));
    if (failed)
        root.Add(MakeMessageItem("An error occured during parsing."));
    tree.roots.push_back(std::move(root));
}
