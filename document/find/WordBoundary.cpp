#include "document/find/WordBoundary.h"

namespace orbvane {

namespace {

bool IsAsciiAlnum(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

enum class EditorCharClass { LineEnd, Space, Word, Punctuation };

EditorCharClass EditorClassOf(uint8_t c)
{
    if (c == '\r' || c == '\n') return EditorCharClass::LineEnd;
    if (c < 0x20 || c == ' ') return EditorCharClass::Space;
    if (c >= 0x80 || IsAsciiAlnum(c) || c == '_') return EditorCharClass::Word;
    return EditorCharClass::Punctuation;
}

bool CanBoundWord(EditorCharClass c)
{
    return c == EditorCharClass::Word || c == EditorCharClass::Punctuation;
}

}  // namespace

bool IsEditorWholeWordBetween(int before, uint8_t first, uint8_t last, int after)
{
    if (before >= 0) {
        const EditorCharClass c = EditorClassOf(first);
        if (!CanBoundWord(c) || c == EditorClassOf(uint8_t(before))) return false;
    }
    if (after >= 0) {
        const EditorCharClass c = EditorClassOf(last);
        if (!CanBoundWord(c) || c == EditorClassOf(uint8_t(after))) return false;
    }
    return true;
}

bool IsEditorWholeWord(const uint8_t* data, size_t size, size_t start, size_t end)
{
    return IsEditorWholeWordBetween(start > 0 ? data[start - 1] : -1, data[start], data[end - 1],
                                    end < size ? data[end] : -1);
}

bool IsAlnumBounded(const uint8_t* data, size_t size, size_t start, size_t end)
{
    return (start == 0 || !IsAsciiAlnum(data[start - 1])) && (end >= size || !IsAsciiAlnum(data[end]));
}

}  // namespace orbvane
