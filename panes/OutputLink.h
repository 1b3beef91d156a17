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

}  // namespace orbvane
