/*
 * Parses two kinds of output-pane line into jump targets: a [path:line] link, and a
 * find-in-folders match line with an offset and a length. Each returns nullopt when a line is
 * malformed, never a partial result.
 */
#include "panes/OutputLink.h"

namespace orbvane {

std::optional<OutputLink> ParseOutputLink(const QByteArray& lineText)
{
    const int close = lineText.lastIndexOf(']');
    const int open = lineText.lastIndexOf('[');
    const int colon = lineText.lastIndexOf(':');
    if (open < 0 || !(open < colon && colon < close))
        return std::nullopt;
    OutputLink link;
    link.path = lineText.mid(open + 1, colon - open - 1);
    bool ok = false;
    // Trimming lets spaces surround the number; an empty or non-numeric field fails toInt.
    link.line = lineText.mid(colon + 1, close - colon - 1).trimmed().toInt(&ok);
    if (!ok || link.path.isEmpty())
        return std::nullopt;
    return link;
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
    // For "    offset 1234 (4D2h), 2 bytes" the offset is the text up to the next space, 1234, and
    // the length is the text between ", " and " byte", 2.
    link.offset = lineText.mid(prefix.size(), space - prefix.size()).toLongLong(&okOffset);
    link.length = lineText.mid(comma + 2, bytes - comma - 2).toLongLong(&okLength);
    if (!okOffset || !okLength || link.offset < 0 || link.length < 0)
        return std::nullopt;
    return link;
}

}  // namespace orbvane
