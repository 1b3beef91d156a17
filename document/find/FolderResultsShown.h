#pragma once
// Find-in-folders results as a person reads them. A file name may hold a line break, bytes that
// are not UTF-8 or a right-to-left override, so each is shown through PathForDisplay; and since
// the shown text is not the name (two names may show alike), each line comes with the name it
// stands for, kept exactly for opening.
#include "document/find/FolderSearch.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace orbvane {

struct ShownFolderResults {
    QString text;
    // One for each line of text (split at '\n', so one more than its line breaks): the file a
    // path line names (as PathFromBytes gives it), empty for the other lines.
    QStringList linePaths{QString()};

    void Append(const ShownFolderResults& more);
};

// Matching files as FolderMatchText lists them, each name shown.
ShownFolderResults ShowFolderMatches(const std::vector<FolderMatch>& matches, size_t patternLength, bool withHits);

// How a name (the file system's bytes) is shown; PathForDisplay by default.
using NameShower = std::function<QString(const std::string&)>;

// A whole result: its resultsText with the matches' and the problems' names shown.
ShownFolderResults ShowFolderResult(const FolderSearchResult& result, size_t patternLength,
                                    const NameShower& show = {});

}  // namespace orbvane
