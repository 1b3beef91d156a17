#pragma once
// The tree the navigation pane shows: plain data, built by the summaries over a byte span.
#include "formats/TextLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

// Indices into the pane's image list.
enum NavigationIcon : int {
    IconOle2Root = 0,
    IconStorage = 1,          // also an import library
    IconStorageExpanded = 2,
    IconStream = 3,
    IconPeRoot = 4,
    IconPeGroup = 5,
    IconSection = 6,
    IconDocumentRoot = 7,     // HTML and Flash
    IconScript = 8,
    IconObject = 9,
    IconFrame = 10,           // iframe and embed
    IconMessage = 11,
    IconFunction = 12,
};

enum class NavigationKind : int {
    Range = 0,        // a stream or signature range
    PeStructure = 1,
    HtmlElement = 2,  // the only kind that can be dragged out as text
};

struct NavigationItem {
    std::string label;        // UTF-8
    bool bold = false;
    bool muted = false;
    bool expanded = false;
    int icon = IconMessage;

    // Roots and messages carry no range: choosing them selects nothing.
    bool hasRange = false;
    NavigationKind kind = NavigationKind::Range;
    int64_t offset = 0;
    int64_t length = 0;

    // Shown after the label. When valueFromDocument is set the value is the document's
    // bytes in [offset, offset + length) instead of this text.
    std::string value;
    bool valueFromDocument = false;
    // How the document's bytes of the value are read (pages may be UTF-16).
    TextEncoding valueEncoding = TextEncoding::Bytes;

    std::vector<NavigationItem> children;

    NavigationItem& Add(NavigationItem child)
    {
        children.push_back(std::move(child));
        return children.back();
    }
};

struct NavigationTree {
    std::vector<NavigationItem> roots;
};

NavigationItem MakeRootItem(const std::string& documentTitle, int icon);
NavigationItem MakeMessageItem(const std::string& text, bool bold = false);
NavigationItem MakeRangeItem(const std::string& label, int icon, NavigationKind kind,
                             int64_t offset, int64_t length);

// The title without its modified mark: every leading and trailing '*' removed.
std::string RootLabel(const std::string& documentTitle);

// The value as the pane shows it (document bytes as Latin-1, or as UTF-16, for
// valueFromDocument items), in UTF-8. The range is clamped to the data.
std::string ItemValueText(const NavigationItem& item, const uint8_t* data, size_t size);

// Bytes widened one to one to characters, in UTF-8.
std::string Latin1ToUtf8(const uint8_t* bytes, size_t count);
// UTF-16 units to UTF-8; a unit pair that is no surrogate pair, and an odd last byte, become
// U+FFFD.
std::string Utf16ToUtf8(const uint8_t* bytes, size_t count, TextEncoding encoding);

}  // namespace orbvane
