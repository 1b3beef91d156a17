/*
 * Makes navigation rows, the root's label and the text shown for a row's value. A value is either
 * the row's own string or a range of document bytes. Such a range is decoded to UTF-8 from Latin-1
 * or UTF-16, with malformed UTF-16 replaced by U+FFFD.
 */
#include "formats/NavigationItem.h"
#include "formats/Utf8.h"

namespace orbvane {

// Roots are bold and expanded, labelled with the title stripped of asterisks.
NavigationItem MakeRootItem(const std::string& documentTitle, int icon)
{
    NavigationItem root;
    root.label = RootLabel(documentTitle);
    root.bold = true;
    root.icon = icon;
    root.expanded = true;
    return root;
}

NavigationItem MakeMessageItem(const std::string& text, bool bold)
{
    NavigationItem item;
    item.label = text;
    item.bold = bold;
    item.icon = IconMessage;
    return item;
}

NavigationItem MakeRangeItem(const std::string& label, int icon, NavigationKind kind,
                             int64_t offset, int64_t length)
{
    NavigationItem item;
    item.label = label;
    item.icon = icon;
    // hasRange marks the row as selecting length bytes from offset.
    item.hasRange = true;
    item.kind = kind;
    item.offset = offset;
    item.length = length;
    return item;
}

std::string RootLabel(const std::string& documentTitle)
{
    // "**a*b*" gives "a*b"; an empty or all-asterisk title gives an empty label.
    size_t first = documentTitle.find_first_not_of('*');
    if (first == std::string::npos)
        return {};
    size_t last = documentTitle.find_last_not_of('*');
    return documentTitle.substr(first, last - first + 1);
}

std::string ItemValueText(const NavigationItem& item, const uint8_t* data, size_t size)
{
    if (!item.valueFromDocument)
        return item.value;
    // A negative offset, a length of zero or less, or a start at or past the end gives empty text.
    if (item.offset < 0 || item.length <= 0 || static_cast<uint64_t>(item.offset) >= size)
        return {};
    uint64_t available = size - static_cast<uint64_t>(item.offset);
    // The length is clipped to the bytes present: offset 8, length 10 in a 12-byte buffer gives 4.
    uint64_t count = static_cast<uint64_t>(item.length) < available ? item.length : available;
    if (item.valueEncoding != TextEncoding::Bytes)
        return Utf16ToUtf8(data + item.offset, count, item.valueEncoding);
    return Latin1ToUtf8(data + item.offset, count);
}

namespace {

} // namespace

std::string Utf16ToUtf8(const uint8_t* bytes, size_t count, TextEncoding encoding)
{
    constexpr uint32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(count);
    size_t i = 0;
    for (; i + 1 < count; i += 2) {
        uint32_t c = TextUnitAt(bytes, i, encoding);
        // A high surrogate joins the next unit only when both units are whole and the next is a
        // low surrogate: 0xD83D then 0xDE00 gives 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < count) {
            const uint32_t low = TextUnitAt(bytes, i + 2, encoding);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // Unpaired surrogates become U+FFFD.
        AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? kReplacement : c);
    }
    // An odd final byte becomes one U+FFFD.
    if (i < count)
        AppendUtf8(out, kReplacement);
    return out;
}

std::string Latin1ToUtf8(const uint8_t* bytes, size_t count)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            // Each byte is its own code point, so 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

}  // namespace orbvane
