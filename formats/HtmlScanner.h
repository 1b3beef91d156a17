#pragma once
// A single-pass reader of hostile pages that finds every script, iframe, object and embed
// element, with the byte ranges of its attribute values and content. It reads a page the way
// a browser's tokenizer does where that decides what is live: every byte is text (a zero byte
// or another control byte included), comments and declarations hide only what they enclose,
// attribute values are read to their own quotes, and a script's code runs to the first
// "</script" (any case, followed by a blank, '/' or '>') outside the escapes of the HTML rules.
// It is deliberately more generous than a browser where that can only show more: elements
// inside other elements' fallback content, and in conditional comments, are listed. No DOM, no
// entity decoding, no nesting depth: it cannot run out of stack on any page.
#include "formats/TextLayout.h"
#include "formats/WindowReader.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace orbvane {

enum class HtmlKind : int {
    Script = 1,
    IFrame = 2,
    Embed = 3,
    Object = 4,
};

// An attribute of a listed element. The value is a range of the scanned bytes (no copies:
// pages may hold megabytes in one value); the name is kept in ASCII lower case, cut at 32
// characters (only the names of the summary matter).
struct HtmlAttribute {
    std::string name;
    int64_t valueStart = 0;
    int64_t valueLength = 0;
};

struct HtmlElement {
    HtmlKind kind = HtmlKind::Script;
    std::string tagName;   // "script", "iframe", "object" or "embed"
    std::vector<HtmlAttribute> attributes;
    // Just after the start tag's '>' (the end of the data when the tag is cut), up to the end
    // tag or the end of the data. embed and self-closing tags have none.
    int64_t contentStart = 0;
    int64_t contentLength = 0;
    // Whether the content shows something: script code beyond white space and comments, or,
    // for the others, text before any tag.
    bool contentHasText = false;

    // The first attribute with this (lower-case) name, or nullptr.
    const HtmlAttribute* Attribute(const char* name) const;
};

struct HtmlScanResult {
    TextLayout layout;
    // The data ended inside a tag: the elements before it, and that element with what was read
    // of it, are still listed.
    bool cutInsideTag = false;
};

// Appends to found every script, iframe, object and embed element in the order their start
// tags stand (an outer element precedes those nested in it). The layout (bytes or UTF-16) is
// found from the data unless given.
HtmlScanResult ScanHtml(const uint8_t* data, size_t size, std::deque<HtmlElement>& found);
// The same over a source read in windows; the layout is found from its first kilobyte.
HtmlScanResult ScanHtml(WindowReader& reader, std::deque<HtmlElement>& found);
HtmlScanResult ScanHtml(const uint8_t* data, size_t size, TextLayout layout, std::deque<HtmlElement>& found);

}  // namespace orbvane
