#include "formats/HtmlScanner.h"

#include <cstring>

namespace orbvane {

namespace {

// Ends the whole scan without an error: the end of the data or a zero byte.
struct QuietEnd {};

bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsQuote(int c) { return c == '"' || c == '\''; }

int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool StartsWithNoCase(const uint8_t* p, size_t available, const char* word)
{
    size_t n = std::strlen(word);
    if (available < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(p[i]) != word[i])
            return false;
    }
    return true;
}

// What a factory run handed back to the element reading its content.
struct FactoryResult {
    bool isChild = false;
    HtmlKind kind = HtmlKind::Element;
};

class HtmlScanner {
public:
    HtmlScanner(const uint8_t* data, size_t size, std::deque<HtmlElement>& found)
        : b_(data), n_(size), found_(found) {}

    void Run()
    {
        for (size_t i = 0; i < n_ && b_[i] != 0;) {
            int previous = i > 0 ? b_[i - 1] : 0;
            if (b_[i] == '<' && !IsQuote(previous) && StartsListedTag(i + 1)) {
                pos_ = i + 1;
                Factory();
                i = pos_;
            } else {
                ++i;
            }
        }
    }

private:
    bool StartsListedTag(size_t at) const
    {
        const uint8_t* p = b_ + at;
        size_t available = n_ - at;
        return StartsWithNoCase(p, available, "script") || StartsWithNoCase(p, available, "iframe") ||
               StartsWithNoCase(p, available, "object") || StartsWithNoCase(p, available, "embed");
    }

    // -1 at the end of the data.
    int Get() { return pos_ < n_ ? b_[pos_++] : -1; }
    int Peek(size_t ahead = 0) const { return pos_ + ahead < n_ ? b_[pos_ + ahead] : -1; }
    void Back()
    {
        if (pos_ > 0)
            --pos_;
    }
    // For the places where running out of data is an error of the page.
    int GetOrRaise(const char* where)
    {
        int c = Get();
        if (c < 0)
            throw HtmlException(std::string("The data ends inside ") + where + ".");
        if (c == 0)
            throw QuietEnd();
        return c;
    }
    // For the places where the end of the data or a zero byte just ends the scan.
    int GetOrEnd()
    {
        int c = Get();
        if (c <= 0)
            throw QuietEnd();
        return c;
    }

    struct DepthGuard {
        explicit DepthGuard(size_t& depth) : depth_(depth)
        {
            if (++depth_ > kHtmlNestingLimit)
                throw HtmlException("Elements are nested too deeply.");
        }
        ~DepthGuard() { --depth_; }
        size_t& depth_;
    };

    // At the first character of a tag name.
    FactoryResult Factory()
    {
        DepthGuard guard(depth_);
        size_t start = pos_;
        for (;;) {
            int c = Get();
            if (c < 0)
                throw HtmlException("The data ends inside a tag name.");
            if (c == 0 || c == ' ' || c == '>') {
                Back();
                break;
            }
        }
        size_t length = pos_ - start;
        if (length == 0)
            return {};
        const uint8_t* name = b_ + start;

        static const struct {
            const char* prefix;
            HtmlKind kind;
        } listed[] = {{"script", HtmlKind::Script}, {"iframe", HtmlKind::IFrame},
                      {"object", HtmlKind::Object}, {"embed", HtmlKind::Embed}};
        for (const auto& tag : listed) {
            if (!StartsWithNoCase(name, length, tag.prefix))
                continue;
            found_.emplace_back();
            HtmlElement& element = found_.back();   // a deque keeps it in place
            element.kind = tag.kind;
            element.tagName = tag.prefix;
            if (tag.kind == HtmlKind::Script)
                ParseScript(element);
            else
                ParseElement(element);
            return {true, tag.kind};
        }
        if (StartsWithNoCase(name, length, "img") || StartsWithNoCase(name, length, "meta") ||
            StartsWithNoCase(name, length, "input")) {
            ParseInline();
            return {true, HtmlKind::Inline};
        }
        // "br" yields no element and leaves the rest of its tag to the element around it.
        if (length == 2 && name[0] == 'b' && name[1] == 'r')
            return {};
        // Any other tag is read by the shared element, so that elements nested in it are found.
        ParseElement(temp_);
        return {};
    }

    // iframe, object, embed and the shared element that reads every other tag.
    void ParseElement(HtmlElement& e)
    {
        for (;;) {
            int c = GetOrEnd();
            switch (c) {
            case '\t': case '\n': case '\r': case ' ':
                break;
            case '/':
                e.contentLength = int64_t(pos_) - e.contentStart - 2;
                ReadGreaterThanRun();
                return;
            case '<':
                if (Peek() == '!') {
                    SkipPast('>');
                } else if (Peek() != '/') {
                    FactoryResult child = Factory();
                    if (child.isChild)
                        e.AddChild(child.kind, false);
                }
                break;
            case '>':
                if (e.contentStart == 0)
                    e.contentStart = int64_t(pos_);
                break;
            default:
                Back();
                if (e.contentStart != 0) {
                    e.AddChild(HtmlKind::Content, ReadContentRun());
                    e.contentLength = int64_t(pos_) - e.contentStart;
                } else if (!ReadAttribute(&e == &temp_ ? nullptr : &e)) {
                    Get();   // an '=' with no name before it: pass over it
                }
                break;
            }
        }
    }

    void ParseScript(HtmlElement& e)
    {
        for (;;) {
            int c = GetOrEnd();
            switch (c) {
            case '\t': case '\n': case '\r': case ' ':
                break;
            case '<':
                if (Peek() == '!') {
                    SkipPast('>');
                } else if (Peek() == '/') {
                    size_t start = pos_;
                    while (GetOrRaise("a closing tag") != '>') {
                    }
                    if (pos_ - 1 - start == 7 && std::memcmp(b_ + start, "/script", 7) == 0) {
                        e.contentLength = int64_t(pos_) - e.contentStart - 9;
                        while (Peek() == '>')
                            Get();
                        return;
                    }
                } else {
                    FactoryResult child = Factory();
                    if (child.isChild)
                        e.AddChild(child.kind, false);
                }
                break;
            case '>':
                if (e.contentStart == 0)
                    e.contentStart = int64_t(pos_);
                break;
            default:
                Back();
                if (e.contentStart != 0) {
                    e.AddChild(HtmlKind::Content, ReadScriptCode());
                    e.contentLength = int64_t(pos_) - e.contentStart;
                } else if (!ReadAttribute(&e)) {
                    // A nameless attribute ends this script only: a page must not be able
                    // to hide every later element behind one malformed tag.
                    return;
                }
                break;
            }
        }
    }

    // img, meta, input.
    void ParseInline()
    {
        for (;;) {
            int c = GetOrEnd();
            if (c == ' ') {
                ReadAttribute(nullptr);
            } else if (c == '/') {
                ReadGreaterThanRun();
                return;
            } else if (c == '>') {
                return;
            }
        }
    }

    // After a '/' that ends an element: one character must follow; '>' characters are read.
    void ReadGreaterThanRun()
    {
        if (GetOrRaise("a '/' run") != '>') {
            Back();
            return;
        }
        while (Peek() == '>')
            Get();
    }

    void SkipPast(int stop)
    {
        while (GetOrEnd() != stop) {
        }
    }

    // A text run up to the next '<', which is left to be read. True when it holds more
    // than white space.
    bool ReadContentRun()
    {
        bool hasText = false;
        for (int c = Peek(); c > 0 && c != '<'; c = Peek()) {
            hasText = hasText || !IsSpace(c);
            ++pos_;
        }
        return hasText;
    }

    // An attribute; fails (false) when its name is empty. Attributes are kept in owner
    // when there is one.
    bool ReadAttribute(HtmlElement* owner)
    {
        const char* where = "an attribute";
        size_t nameStart = pos_;
        for (;;) {
            int c = GetOrRaise(where);
            if (c == ' ' || c == '=') {
                Back();
                break;
            }
        }
        size_t nameEnd = pos_;
        if (nameEnd == nameStart)
            return false;

        SkipBlanks(where);
        GetOrRaise(where);   // taken to be the '='
        SkipBlanks(where);

        size_t valueStart;
        size_t valueEnd;
        int open = GetOrRaise(where);
        if (IsQuote(open)) {
            valueStart = pos_;
            while (GetOrRaise(where) != open) {
            }
            valueEnd = pos_ - 1;
        } else {
            Back();
            valueStart = pos_;
            for (;;) {
                int c = GetOrRaise(where);
                if (c == ' ' || c == '>') {
                    Back();
                    break;
                }
            }
            valueEnd = pos_;
        }
        if (owner) {
            if (owner->attributes.empty())
                owner->attributes.reserve(4);   // most tags have a few: one allocation
            owner->attributes.push_back({int64_t(nameStart), int64_t(nameEnd - nameStart),
                                         int64_t(valueStart), int64_t(valueEnd - valueStart)});
        }
        return true;
    }

    void SkipBlanks(const char* where)
    {
        for (;;) {
            int c = GetOrRaise(where);
            if (c != ' ' && c != '\t' && c != '\f') {
                Back();
                return;
            }
        }
    }

    // Script code up to a "</" outside a string, which is left to be read. Comments of
    // the script are dropped; HTML comments and declarations count as code. True when
    // what is left holds more than white space.
    bool ReadScriptCode()
    {
        bool hasText = false;
        auto add = [&](int c) { hasText = hasText || !IsSpace(c); };
        int quote = 0;   // the quote of the open string, 0 outside strings
        int previous = 0;
        for (int c = Peek(); c > 0; previous = c, c = Peek()) {
            if (c == '<' && Peek(1) == '/' && quote == 0)
                break;
            ++pos_;
            if (c == '\n' || c == '\r') {
                quote = 0;
            } else if (IsQuote(c) && previous != '\\') {
                if (quote == 0)
                    quote = c;
                else if (c == quote)
                    quote = 0;
                add(c);
            } else if (quote == 0 && c == '/' && Peek() == '*') {
                ++pos_;
                SkipBlockComment();
            } else if (quote == 0 && c == '/' && Peek() == '/') {
                while (Peek() > 0 && Peek() != '\n' && Peek() != '\r')
                    ++pos_;
            } else if (c == '<' && Peek() == '!') {
                if (Peek(1) == '-') {
                    pos_ += 1;
                    hasText = ReadHtmlComment() || hasText;
                } else if (Peek(1) == 'D') {
                    hasText = true;
                    while (Peek() > 0 && Get() != '>') {
                    }
                }
                // otherwise the '<' is passed over
            } else {
                add(c);
            }
        }
        return hasText;
    }

    void SkipBlockComment()
    {
        for (int c = Peek(); c > 0; c = Peek()) {
            ++pos_;
            if (c == '*' && Peek() == '/') {
                ++pos_;
                return;
            }
        }
    }

    // After "<!", at the first '-': the text up to "-->". True when it holds more than
    // white space.
    bool ReadHtmlComment()
    {
        for (int dashes = 0; dashes < 2 && Peek() == '-'; ++dashes)
            ++pos_;
        bool hasText = false;
        for (int c = Peek(); c > 0; c = Peek()) {
            if (c == '-' && Peek(1) == '-' && Peek(2) == '>') {
                pos_ += 3;
                break;
            }
            hasText = hasText || !IsSpace(c);
            ++pos_;
        }
        return hasText;
    }

    const uint8_t* b_;
    size_t n_;
    size_t pos_ = 0;
    size_t depth_ = 0;
    std::deque<HtmlElement>& found_;
    // Reads every tag that is not listed; its content start is shared by all of them.
    HtmlElement temp_;
};

} // namespace

void ScanHtml(const uint8_t* data, size_t size, std::deque<HtmlElement>& found)
{
    if (!data)
        return;
    HtmlScanner scanner(data, size, found);
    try {
        scanner.Run();
    } catch (const QuietEnd&) {
    }
}

}  // namespace orbvane
