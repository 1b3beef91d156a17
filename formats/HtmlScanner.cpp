#include "formats/HtmlScanner.h"

#include <cstring>

namespace orbvane {

const HtmlAttribute* HtmlElement::Attribute(const char* name) const
{
    for (const HtmlAttribute& a : attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

namespace {

constexpr size_t kKeptNameLength = 32;

// The HTML rules' white space.
bool IsBlank(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
uint32_t Lower(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

template <TextEncoding E>
class Scanner {
public:
    Scanner(WindowReader& reader, TextLayout layout, std::deque<HtmlElement>& found)
        : reader_(reader), base_(layout.start), n_(size_t((reader.Size() - layout.start) / TextUnitSize(E))), found_(found) {}

    bool Run()
    {
        size_t i = 0;
        while (i < n_) {
            if (U(i) != '<') {
                ++i;
                continue;
            }
            const uint32_t next = U(i + 1);
            if (next == '!')
                i = Declaration(i + 2);
            else if (next == '?')
                i = SkipPast('>', i + 2);   // a processing instruction: a bogus comment to HTML
            else if (next == '/')
                i = EndTag(i);
            else if (IsLetter(next))
                i = StartTag(i + 1);
            else
                ++i;
        }
        return cut_;
    }

private:
    // The unit at i, or 0x110000 past the end (no character has that value).
    uint32_t U(size_t i) const
    {
        if (i >= n_)
            return 0x110000;
        const uint64_t at = base_ + uint64_t(i) * TextUnitSize(E);
        switch (E) {
        case TextEncoding::Utf16Le: return uint32_t(reader_.At(at)) | uint32_t(reader_.At(at + 1)) << 8;
        case TextEncoding::Utf16Be: return uint32_t(reader_.At(at)) << 8 | uint32_t(reader_.At(at + 1));
        case TextEncoding::Bytes: break;
        }
        return reader_.At(at);
    }
    int64_t Offset(size_t i) const { return int64_t(base_ + i * TextUnitSize(E)); }

    // Whether the ASCII word (lower case) stands at i, in any case.
    bool WordAt(size_t i, const char* word) const
    {
        for (size_t k = 0; word[k]; ++k) {
            if (Lower(U(i + k)) != uint32_t(uint8_t(word[k])))
                return false;
        }
        return true;
    }

    size_t SkipPast(uint32_t stop, size_t i) const
    {
        while (i < n_ && U(i) != stop)
            ++i;
        return i < n_ ? i + 1 : n_;
    }

    // After "<!": a comment, a conditional comment, or a declaration (doctype, CDATA, bogus).
    size_t Declaration(size_t i)
    {
        if (U(i) != '-' || U(i + 1) != '-')
            return SkipPast('>', i);   // "<![endif]>" and "<![if !IE]>" too: what they wrap is live
        i += 2;
        // "<!-->" and "<!--->" are whole (empty) comments.
        if (U(i) == '>')
            return i + 1;
        if (U(i) == '-' && U(i + 1) == '>')
            return i + 2;
        // "<!--[if IE]>...<![endif]-->": old Internet Explorer runs what it wraps, so it is read
        // as markup; the closing "<![endif]-->" is then a declaration of its own.
        if (U(i) == '[' && WordAt(i + 1, "if"))
            return SkipPast('>', i);
        for (; i < n_; ++i) {
            if (U(i) == '-' && U(i + 1) == '-') {
                if (U(i + 2) == '>')
                    return i + 3;
                if (U(i + 2) == '!' && U(i + 3) == '>')
                    return i + 4;
            }
        }
        return n_;   // a comment that never ends runs to the end of the page, as in a browser
    }

    // At "</".
    size_t EndTag(size_t i)
    {
        if (U(i + 2) == '>')
            return i + 3;
        if (!IsLetter(U(i + 2)))
            return SkipPast('>', i + 2);
        size_t nameStart = i + 2;
        size_t j = nameStart;
        while (j < n_ && !IsBlank(U(j)) && U(j) != '/' && U(j) != '>')
            ++j;
        CloseElement(nameStart, j - nameStart, i);
        bool selfClosing = false;
        return TagRest(j, nullptr, selfClosing);
    }

    // At the first letter of a start tag's name.
    size_t StartTag(size_t nameStart)
    {
        size_t j = nameStart;
        while (j < n_ && !IsBlank(U(j)) && U(j) != '/' && U(j) != '>')
            ++j;
        const size_t nameLength = j - nameStart;
        static const struct {
            const char* name;
            HtmlKind kind;
        } listed[] = {{"script", HtmlKind::Script}, {"iframe", HtmlKind::IFrame},
                      {"object", HtmlKind::Object}, {"embed", HtmlKind::Embed}};
        HtmlElement* element = nullptr;
        for (const auto& tag : listed) {
            if (nameLength == std::strlen(tag.name) && WordAt(nameStart, tag.name)) {
                found_.emplace_back();
                element = &found_.back();   // a deque keeps it in place
                element->kind = tag.kind;
                element->tagName = tag.name;
                break;
            }
        }
        bool selfClosing = false;
        const size_t after = TagRest(j, element, selfClosing);
        if (!element)
            return after;
        element->contentStart = Offset(after);
        if (after >= n_ && cut_)
            return after;
        if (element->kind == HtmlKind::Embed || selfClosing)
            return after;
        if (element->kind == HtmlKind::Script)
            return ScriptData(*element, after);
        (element->kind == HtmlKind::IFrame ? openIFrames_ : openObjects_).push_back(found_.size() - 1);
        return after;
    }

    // After a tag's name: its attributes up to the closing '>'. Returns the index after it;
    // the end of the data inside the tag marks the page as cut.
    size_t TagRest(size_t i, HtmlElement* owner, bool& selfClosing)
    {
        for (;;) {
            while (i < n_ && IsBlank(U(i)))
                ++i;
            if (i >= n_) {
                cut_ = true;
                return n_;
            }
            const uint32_t c = U(i);
            if (c == '>')
                return i + 1;
            if (c == '/') {
                if (U(i + 1) == '>') {
                    selfClosing = true;
                    return i + 2;
                }
                ++i;
                continue;
            }
            // The name: a first '=' belongs to it, as in a browser.
            const size_t nameStart = i++;
            while (i < n_ && !IsBlank(U(i)) && U(i) != '/' && U(i) != '>' && U(i) != '=')
                ++i;
            const size_t nameEnd = i;
            while (i < n_ && IsBlank(U(i)))
                ++i;
            size_t valueStart = i, valueEnd = i;
            if (U(i) == '=') {
                ++i;
                while (i < n_ && IsBlank(U(i)))
                    ++i;
                const uint32_t open = U(i);
                if (open == '"' || open == '\'') {
                    valueStart = ++i;
                    while (i < n_ && U(i) != open)
                        ++i;
                    valueEnd = i;
                    if (i < n_)
                        ++i;
                    else
                        cut_ = true;
                } else {
                    valueStart = i;
                    // An unquoted value ends at a blank or '>'; a '/' just before the '>' closes
                    // the tag (src=b.js/> is b.js in a self-closing tag).
                    while (i < n_ && !IsBlank(U(i)) && U(i) != '>' && !(U(i) == '/' && U(i + 1) == '>'))
                        ++i;
                    valueEnd = i;
                }
            }
            if (owner)
                Keep(*owner, nameStart, nameEnd, valueStart, valueEnd);
            if (cut_)
                return n_;
        }
    }

    void Keep(HtmlElement& owner, size_t nameStart, size_t nameEnd, size_t valueStart, size_t valueEnd)
    {
        HtmlAttribute a;
        for (size_t k = nameStart; k < nameEnd && a.name.size() < kKeptNameLength; ++k) {
            const uint32_t c = Lower(U(k));
            a.name.push_back(c < 0x80 ? char(c) : '?');
        }
        a.valueStart = Offset(valueStart);
        a.valueLength = Offset(valueEnd) - a.valueStart;
        if (owner.attributes.empty())
            owner.attributes.reserve(4);
        owner.attributes.push_back(std::move(a));
    }

    // "</script" followed by a blank, '/' or '>' (the end of the data does not end a script).
    bool ScriptEndAt(size_t i) const
    {
        if (U(i) != '<' || U(i + 1) != '/' || !WordAt(i + 2, "script"))
            return false;
        const uint32_t after = U(i + 8);
        return after < 0x110000 && (IsBlank(after) || after == '/' || after == '>');
    }

    bool ScriptStartAt(size_t i) const
    {
        if (U(i) != '<' || !WordAt(i + 1, "script"))
            return false;
        const uint32_t after = U(i + 7);
        return after < 0x110000 && (IsBlank(after) || after == '/' || after == '>');
    }

    // A script's code, from i to its end tag, with the HTML rules' escapes: after "<!--", a
    // "<script" starts a stretch in which "</script>" does not end the outer script, up to
    // "-->" or that inner "</script>".
    size_t ScriptData(HtmlElement& e, size_t i)
    {
        enum { Plain, Escaped, DoubleEscaped } state = Plain;
        const size_t start = i;
        while (i < n_) {
            const uint32_t c = U(i);
            if (state != Plain && c == '-' && U(i + 1) == '-' && U(i + 2) == '>') {
                state = Plain;
                i += 3;
                continue;
            }
            if (c != '<') {
                ++i;
                continue;
            }
            if (state == Plain && U(i + 1) == '!' && U(i + 2) == '-' && U(i + 3) == '-') {
                state = Escaped;
                i += 4;
                continue;
            }
            if (ScriptEndAt(i)) {
                if (state != DoubleEscaped)
                    break;
                state = Escaped;
                i += 8;
                continue;
            }
            if (state == Escaped && ScriptStartAt(i)) {
                state = DoubleEscaped;
                i += 7;
                continue;
            }
            ++i;
        }
        e.contentLength = Offset(i) - e.contentStart;
        e.contentHasText = HasCode(start, i);
        if (i >= n_)
            return n_;
        bool selfClosing = false;
        return TagRest(i + 8, nullptr, selfClosing);
    }

    // Whether [i, end) holds code: anything but white space, "/* */" and "//" comments, and
    // the HTML-like comments scripts allow ("<!--" and a "-->" that starts a line run to the
    // line's end).
    bool HasCode(size_t i, size_t end) const
    {
        bool lineStart = true;
        while (i < end) {
            const uint32_t c = U(i);
            if (c == '\n' || c == '\r') {
                lineStart = true;
                ++i;
            } else if (IsBlank(c) || c == '\v') {
                ++i;
            } else if (c == '/' && i + 1 < end && U(i + 1) == '*') {
                i += 2;
                while (i < end && !(U(i) == '*' && i + 1 < end && U(i + 1) == '/'))
                    ++i;
                i += 2;
            } else if ((c == '/' && i + 1 < end && U(i + 1) == '/') ||
                       (c == '<' && i + 3 < end && U(i + 1) == '!' && U(i + 2) == '-' && U(i + 3) == '-') ||
                       (lineStart && c == '-' && i + 2 < end && U(i + 1) == '-' && U(i + 2) == '>')) {
                while (i < end && U(i) != '\n' && U(i) != '\r')
                    ++i;
            } else {
                return true;
            }
        }
        return false;
    }

    // An end tag of iframe or object closes the latest one of its kind still open.
    void CloseElement(size_t nameStart, size_t nameLength, size_t tagStart)
    {
        std::vector<size_t>* open = nullptr;
        if (nameLength == 6 && WordAt(nameStart, "iframe"))
            open = &openIFrames_;
        else if (nameLength == 6 && WordAt(nameStart, "object"))
            open = &openObjects_;
        if (!open || open->empty())
            return;
        Close(found_[open->back()], tagStart);
        open->pop_back();
    }

    void Close(HtmlElement& e, size_t end)
    {
        const size_t start = size_t(e.contentStart - int64_t(base_)) / TextUnitSize(E);
        e.contentLength = Offset(end) - e.contentStart;
        size_t k = start;
        while (k < end && (IsBlank(U(k)) || U(k) == '\v'))
            ++k;
        e.contentHasText = k < end && U(k) != '<';
    }

public:
    // Elements never closed run to the end of the data.
    void CloseTheRest()
    {
        for (std::vector<size_t>* open : {&openIFrames_, &openObjects_}) {
            for (size_t index : *open)
                Close(found_[index], n_);
            open->clear();
        }
    }

private:
    WindowReader& reader_;
    size_t base_;
    size_t n_;
    std::deque<HtmlElement>& found_;
    // Indices into found_ of the iframes and objects not yet closed, one stack per kind, so
    // that an end tag finds its element at once however many others stand open.
    std::vector<size_t> openIFrames_;
    std::vector<size_t> openObjects_;
    bool cut_ = false;
};

template <TextEncoding E>
bool Scan(WindowReader& reader, TextLayout layout, std::deque<HtmlElement>& found)
{
    Scanner<E> scanner(reader, layout, found);
    const bool cut = scanner.Run();
    scanner.CloseTheRest();
    return cut;
}

HtmlScanResult ScanWith(WindowReader& reader, TextLayout layout, std::deque<HtmlElement>& found)
{
    HtmlScanResult result;
    result.layout = layout;
    if (layout.start > reader.Size())
        return result;
    switch (layout.encoding) {
    case TextEncoding::Bytes: result.cutInsideTag = Scan<TextEncoding::Bytes>(reader, layout, found); break;
    case TextEncoding::Utf16Le: result.cutInsideTag = Scan<TextEncoding::Utf16Le>(reader, layout, found); break;
    case TextEncoding::Utf16Be: result.cutInsideTag = Scan<TextEncoding::Utf16Be>(reader, layout, found); break;
    }
    return result;
}

} // namespace

HtmlScanResult ScanHtml(const uint8_t* data, size_t size, TextLayout layout, std::deque<HtmlElement>& found)
{
    if (!data)
        return HtmlScanResult{layout, false};
    SpanByteSource source(data, size);
    WindowReader reader(source);
    return ScanWith(reader, layout, found);
}

HtmlScanResult ScanHtml(const uint8_t* data, size_t size, std::deque<HtmlElement>& found)
{
    return ScanHtml(data, size, DetectTextLayout(data, size), found);
}

HtmlScanResult ScanHtml(WindowReader& reader, std::deque<HtmlElement>& found)
{
    uint8_t head[1024];
    const size_t n = reader.Read(0, head, sizeof head);
    return ScanWith(reader, DetectTextLayout(head, n), found);
}

}  // namespace orbvane
