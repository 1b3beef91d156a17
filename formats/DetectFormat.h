#pragma once
// Picks the summary for a document (and the text view's lexer) from its first bytes.
#include <cstddef>
#include <cstdint>

namespace orbvane {

enum FormatKind : int {
    FormatNone = -1,
    FormatPe = 0,
    FormatOle2 = 1,
    FormatHtml = 2,
    FormatXml = 3,
    FormatJavaScript = 4,
    FormatFlash = 8,
};

FormatKind DetectFormat(size_t length, const uint8_t* bytes);

// "none", "pe", "ole2", "html", "xml", "javascript", "flash".
const char* FormatKindName(FormatKind kind);

}  // namespace orbvane
