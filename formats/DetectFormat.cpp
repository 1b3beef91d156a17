#include "formats/DetectFormat.h"

#include "formats/TextLayout.h"

#include <algorithm>
#include <cstring>

namespace orbvane {

namespace {

constexpr size_t kTextWindow = 2048;
constexpr uint8_t kOle2Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint8_t Lower(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

// Whether word follows at pos in full, case-insensitively, inside [0, end).
bool MatchesAt(const uint8_t* b, size_t end, size_t pos, const char* word)
{
    size_t n = std::strlen(word);
    if (pos > end || end - pos < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(b[pos + i]) != Lower(static_cast<uint8_t>(word[i])))
            return false;
    }
    return true;
}

bool IsQuote(uint8_t c) { return c == '"' || c == '\''; }

// Keywords tried for a character, chosen by its lower-case form.
bool StartsKeyword(const uint8_t* b, size_t end, size_t pos)
{
    switch (Lower(b[pos])) {
    case 'a': return MatchesAt(b, end, pos, "Array");
    case 'e': return MatchesAt(b, end, pos, "eval");
    case 'f': return MatchesAt(b, end, pos, "function");
    case 'i': return MatchesAt(b, end, pos, "indexOf");
    case 'p': return MatchesAt(b, end, pos, "push");
    case 'r': return MatchesAt(b, end, pos, "RegExp");
    case 't': return MatchesAt(b, end, pos, "toString") || MatchesAt(b, end, pos, "toLowerCase");
    case 'u': return MatchesAt(b, end, pos, "unescape");
    case 'v': return MatchesAt(b, end, pos, "var");
    default: return false;
    }
}

// A doctype, the tags that open most pages, and every element the HTML summary lists (a
// page may be nothing but an iframe).
bool StartsMarkupTag(const uint8_t* b, size_t end, size_t pos)
{
    static const char* const tags[] = {"?xml", "!doctype", "body", "div", "embed", "font", "head",
                                       "html", "iframe", "object", "script"};
    for (const char* tag : tags) {
        if (MatchesAt(b, end, pos, tag))
            return true;
    }
    return false;
}

// Index of the quote closing the run opened at open, or end when the run is cut by a line
// break (then *lineBreak is set) or by the end of the window.
size_t FindClosingQuote(const uint8_t* b, size_t end, size_t open, bool* lineBreak)
{
    *lineBreak = false;
    for (size_t j = open + 1; j < end; ++j) {
        if (b[j] == '\r' || b[j] == '\n') {
            *lineBreak = true;
            return j;
        }
        if (b[j] != b[open])
            continue;
        bool escaped = b[j - 1] == '\\' && !(j >= 2 && b[j - 2] == '\\');
        if (!escaped)
            return j;
    }
    return end;
}

FormatKind ScanText(const uint8_t* b, size_t end)
{
    bool sawXmlDeclaration = false;
    size_t i = 0;
    while (i < end) {
        uint8_t c = b[i];
        uint8_t previous = i > 0 ? b[i - 1] : 0;
        if (c == '<') {
            if (!IsQuote(previous)) {
                if (i + 1 < end && b[i + 1] == '?')
                    sawXmlDeclaration = true;
                if (StartsMarkupTag(b, end, i + 1))
                    return sawXmlDeclaration ? FormatXml : FormatHtml;
            }
            ++i;
        } else if (IsQuote(c)) {
            bool lineBreak = false;
            size_t close = FindClosingQuote(b, end, i, &lineBreak);
            if (lineBreak)
                i = close;        // the line break is scanned next
            else if (close < end)
                i = close + 1;
            else
                i = i + 1;        // unclosed: go on just after the opening quote
        } else {
            if (StartsKeyword(b, end, i))
                return FormatJavaScript;
            ++i;
        }
    }
    return FormatNone;
}

} // namespace

FormatKind DetectFormat(size_t length, const uint8_t* bytes)
{
    if (!bytes || length == 0)
        return FormatNone;
    if (length > 40 && ((bytes[0] == 'M' && bytes[1] == 'Z') || (bytes[0] == 'Z' && bytes[1] == 'M')))
        return FormatPe;
    if (length > 512 && std::memcmp(bytes, kOle2Signature, sizeof kOle2Signature) == 0)
        return FormatOle2;
    if (length >= 3 && (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z') && bytes[1] == 'W' && bytes[2] == 'S')
        return FormatFlash;
    const TextLayout layout = DetectTextLayout(bytes, length);
    if (layout.encoding == TextEncoding::Bytes)
        return ScanText(bytes, std::min(length, kTextWindow));
    // UTF-16: the same rules over the characters of the window, each narrowed to a byte (those
    // beyond Latin-1 to one that no rule looks for).
    uint8_t narrow[kTextWindow / 2];
    size_t count = 0;
    const size_t end = std::min(length, layout.start + kTextWindow);
    for (size_t at = layout.start; at + 1 < end; at += 2) {
        const uint32_t unit = TextUnitAt(bytes, at, layout.encoding);
        narrow[count++] = unit < 0x100 ? uint8_t(unit) : uint8_t(0x80);
    }
    return ScanText(narrow, count);
}

const char* FormatKindName(FormatKind kind)
{
    switch (kind) {
    case FormatPe: return "pe";
    case FormatOle2: return "ole2";
    case FormatHtml: return "html";
    case FormatXml: return "xml";
    case FormatJavaScript: return "javascript";
    case FormatFlash: return "flash";
    case FormatNone: break;
    }
    return "none";
}

}  // namespace orbvane
