#pragma once
// A line of text that names a place in a file, as the output pane and text views offer to
// open on a double click. Two spellings:
//   "... [path:line] ..."    the program's own diagnostics: from the last '[' back, the
//                            first that a ']' closes with "path:number" between them (the
//                            last ':' separates the number, so Windows drive letters work;
//                            a message after the link may hold brackets and colons);
//   "path(line): message"    compilers' and interpreters' lines.
// A line holding both is one link, the bracketed one: a double click opens one place.
#include <QByteArray>

#include <optional>

namespace orbvane {

struct LineLink {
    QByteArray path;
    int line = 0;  // as written, counted from 1
};

// Looks at the first 1023 bytes of the line.
std::optional<LineLink> ParseLineLink(const QByteArray& lineText);

// A match line of the find-in-folders results, "    offset 1234 (4D2h), 2 bytes[, line 7]",
// which stands under the path of its file (the reader finds that line).
struct FindHitLink {
    qint64 offset = 0;
    qint64 length = 0;
};

std::optional<FindHitLink> ParseFindHitLine(const QByteArray& lineText);

}  // namespace orbvane
