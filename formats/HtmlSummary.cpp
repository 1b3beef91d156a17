/*
 * Turns the scanner's script, iframe, object and embed elements into rows under a titled root, one
 * per element in start-tag order. Each row selects the value of its element's first present source
 * attribute, or else the element's content. A row with neither a source nor content text is muted.
 * A page cut inside a tag gets a message row after all the elements.
 */
#include "formats/HtmlSummary.h"

#include "formats/HtmlScanner.h"

namespace orbvane {

namespace {

// Scripts and objects get their own icons; iframes and embeds share the frame icon.
int IconFor(HtmlKind kind)
{
    switch (kind) {
    case HtmlKind::Script: return IconScript;
    case HtmlKind::Object: return IconObject;
    default: return IconFrame;
    }
}

// The attributes that name what an element pulls in, the one shown first.
std::vector<const char*> SourceAttributes(HtmlKind kind)
{
    switch (kind) {
    case HtmlKind::Object: return {"data", "classid", "codebase"};
    case HtmlKind::IFrame: return {"src", "srcdoc"};
    default: return {"src"};
    }
}

// valueFromDocument makes ItemValueText read this range, decoded with the page's encoding.
NavigationItem ValueItem(const std::string& label, int icon, const HtmlAttribute& a, TextEncoding encoding)
{
    NavigationItem item = MakeRangeItem(label, icon, NavigationKind::HtmlElement, a.valueStart, a.valueLength);
    item.valueFromDocument = true;
    item.valueEncoding = encoding;
    return item;
}

NavigationItem ElementItem(const HtmlElement& e, TextEncoding encoding)
{
    const int icon = IconFor(e.kind);
    // A negative content length is clamped to zero.
    NavigationItem item = MakeRangeItem(e.tagName, icon, NavigationKind::HtmlElement, e.contentStart,
                                        e.contentLength < 0 ? 0 : e.contentLength);
    item.valueEncoding = encoding;
    const HtmlAttribute* shown = nullptr;
    // Names are tried in SourceAttributes order, so an object with both classid and data shows
    // data.
    for (const char* name : SourceAttributes(e.kind)) {
        const HtmlAttribute* a = e.Attribute(name);
        if (!a)
            continue;
        if (!shown)
            shown = a;
        // An object may name its code three ways; each gets a row of its own to select.
        if (e.kind == HtmlKind::Object)
            item.Add(ValueItem(name, IconObject, *a, encoding));
    }
    // The row then selects the source value instead of the content; only objects have value rows,
    // so only they are expanded.
    if (shown) {
        item.offset = shown->valueStart;
        item.length = shown->valueLength;
        item.valueFromDocument = true;
        item.expanded = !item.children.empty();
    } else if (e.contentHasText) {
        item.valueFromDocument = true;
    } else {
        item.muted = true;
    }
    return item;
}

} // namespace

// The encoding the scan read the page with is passed to every row, so values decode as they were
// scanned.
void BuildHtmlSummary(NavigationTree& tree, const std::string& documentTitle, WindowReader& reader)
{
    NavigationItem root = MakeRootItem(documentTitle, IconDocumentRoot);
    std::deque<HtmlElement> found;
    const HtmlScanResult scan = ScanHtml(reader, found);
    // One slot more for a possible message row.
    root.children.reserve(found.size() + 1);
    for (const HtmlElement& e : found)
        root.Add(ElementItem(e, scan.layout.encoding));
    // The elements read before the cut, the cut one included, are still listed above this row.
    if (scan.cutInsideTag)
        root.Add(MakeMessageItem("An error occured during parsing."));
    tree.roots.push_back(std::move(root));
}

// The span is wrapped in a reader, so both overloads share one path.
void BuildHtmlSummary(NavigationTree& tree, const std::string& documentTitle, const uint8_t* data, size_t size)
{
    const SpanByteSource source(data, size);
    WindowReader reader(source);
    BuildHtmlSummary(tree, documentTitle, reader);
}

}  // namespace orbvane
