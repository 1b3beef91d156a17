#pragma once
// The "[path:line]" link of an output line: the last '[', the last ':' and the last ']'
// must stand in that order; the last colon separates the line number, so Windows paths
// with a drive letter work.
#include <QByteArray>
#include <optional>

namespace orbvane {

struct OutputLink {
    QByteArray path;
    int line = 0;  // as written, counted from 1
};

std::optional<OutputLink> ParseOutputLink(const QByteArray& lineText);

// A match line of the find-in-folders results, "    offset 1234 (4D2h), 2 bytes[, line 7]",
// which stands under the path of its file.
struct FindHitLink {
    qint64 offset = 0;
    qint64 length = 0;
};

std::optional<FindHitLink> ParseFindHitLine(const QByteArray& lineText);

}  // namespace orbvane
