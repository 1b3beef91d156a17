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
    link.line = lineText.mid(colon + 1, close - colon - 1).trimmed().toInt(&ok);
    if (!ok || link.path.isEmpty())
        return std::nullopt;
    return link;
}

}  // namespace orbvane
