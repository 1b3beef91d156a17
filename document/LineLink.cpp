/*
 * Finds a file place named in a line of output, trying the bracketed spelling before the compiler
 * one, and reads the offset and length from a find-in-folders match line; each parser returns
 * nothing rather than a partial link.
 */
#include "document/LineLink.h"

namespace orbvane {

namespace {

std::optional<LineLink> Bracketed(const QByteArray& text)
{
    // From the last '[' back: the first one that a ']' closes with "path:number" between
    // them. A message after the link may hold colons and brackets of its own.
    for (int open = text.lastIndexOf('['); open >= 0; open = open > 0 ? text.lastIndexOf('[', open - 1) : -1) {
        const int close = text.indexOf(']', open);
        const int colon = close < 0 ? -1 : text.lastIndexOf(':', close);
        if (close < 0 || !(open < colon && colon < close))
            continue;
        LineLink link;
        link.path = text.mid(open + 1, colon - open - 1);
        bool ok = false;
        link.line = text.mid(colon + 1, close - colon - 1).trimmed().toInt(&ok);
        if (ok && !link.path.isEmpty())
            return link;
    }
    return std::nullopt;
}

std::optional<LineLink> CompilerStyle(const QByteArray& text)
{
    const int open = text.indexOf('(');
    if (open <= 0)
        return std::nullopt;
    const int close = text.indexOf(')', open + 1);
    if (close < 0 || text.indexOf(':', close + 1) < 0)
        return std::nullopt;
    LineLink link;
    bool ok = false;
    link.line = text.mid(open + 1, close - open - 1).toInt(&ok);
    link.path = text.left(open).trimmed();
    if (!ok || link.path.isEmpty())
        return std::nullopt;
    return link;
}

}  // namespace

std::optional<LineLink> ParseLineLink(const QByteArray& lineText)
{
    const QByteArray text = lineText.left(1023);
    if (auto link = Bracketed(text))
        return link;
    return CompilerStyle(text);
}

std::optional<FindHitLink> ParseFindHitLine(const QByteArray& lineText)
{
    static const QByteArray prefix("    offset ");
    if (!lineText.startsWith(prefix))
        return std::nullopt;
    const int space = lineText.indexOf(' ', prefix.size());
    const int comma = lineText.indexOf(", ", space);
    const int bytes = lineText.indexOf(" byte", comma);
    if (space < 0 || comma < 0 || bytes < 0)
        return std::nullopt;
    bool okOffset = false, okLength = false;
    FindHitLink link;
    link.offset = lineText.mid(prefix.size(), space - prefix.size()).toLongLong(&okOffset);
    link.length = lineText.mid(comma + 2, bytes - comma - 2).toLongLong(&okLength);
    if (!okOffset || !okLength || link.offset < 0 || link.length < 0)
        return std::nullopt;
    return link;
}

}  // namespace orbvane
