#pragma once
// A tolerant single-pass reader of hostile pages: it finds every script, iframe, object and
// embed element wherever it stands, with the byte range of its "src" value or content. No
// DOM, no entity decoding; it stops quietly at the end of the data or at a zero byte.
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbvane {

// Raised when the data ends inside an attribute, a closing tag, a '/' run or a tag name,
// or when elements nest deeper than kHtmlNestingLimit.
class HtmlException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr size_t kHtmlNestingLimit = 1000;

enum class HtmlKind : int {
    Element = 0,   // any other tag
    Script = 1,
    IFrame = 2,
    Embed = 3,
    Object = 4,
    Content = 5,   // a text run or script code
    Inline = 6,    // img, meta, input
};

// An attribute, as ranges of the scanned bytes (no copies: pages may hold millions).
struct HtmlAspect {
    int64_t nameStart = 0;
    int64_t nameLength = 0;
    int64_t valueStart = 0;
    int64_t valueLength = 0;
};

struct HtmlElement {
    HtmlKind kind = HtmlKind::Element;
    std::string tagName;
    std::vector<HtmlAspect> attributes;
    int64_t contentStart = 0;   // just after the start tag's '>', 0 until seen
    int64_t contentLength = 0;

    // Only the first child decides what the summary shows, so only it is kept.
    bool hasChild = false;
    HtmlKind firstChildKind = HtmlKind::Element;
    bool firstChildHasText = false;

    void AddChild(HtmlKind childKind, bool hasText)
    {
        if (hasChild)
            return;
        hasChild = true;
        firstChildKind = childKind;
        firstChildHasText = hasText;
    }
};

// Appends to found every script, iframe, object and embed element, each entered before
// its own inside is read (an outer element precedes those nested in it). May raise
// HtmlException; found then holds the elements read so far.
void ScanHtml(const uint8_t* data, size_t size, std::deque<HtmlElement>& found);

}  // namespace orbvane
