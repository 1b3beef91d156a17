#include "document/find/FolderResultsShown.h"

#include "document/PathBytes.h"

namespace orbvane {

namespace {

QString Shown(const std::string& bytes)
{
    return PathForDisplay(PathFromBytes(QByteArray::fromStdString(bytes)));
}

// Text that names no file as a whole (hit lines, headings, whatever was not recognised): shown
// line by line, its lines linked to nothing.
void AddPlain(ShownFolderResults& out, const std::string& text)
{
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        out.text += Shown(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos)
            break;
        out.text += QLatin1Char('\n');
        out.linePaths << QString();
        from = end + 1;
    }
}

// `listed` is FolderMatchText of the match: its name and "\n", then its hit lines.
void AddMatch(ShownFolderResults& out, const FolderMatch& match, const std::string& listed, const NameShower& show)
{
    out.text += show ? show(match.path) : Shown(match.path);  // one line: a line break in the name is shown as \n
    out.linePaths.back() = PathFromBytes(QByteArray::fromStdString(match.path));
    AddPlain(out, listed.substr(match.path.size()));
}

}  // namespace

void ShownFolderResults::Append(const ShownFolderResults& more)
{
    // The first line of `more` goes on with the last line of this text.
    if (!more.linePaths.isEmpty() && !more.linePaths.front().isEmpty())
        linePaths.back() = more.linePaths.front();
    text += more.text;
    linePaths += more.linePaths.mid(1);
}

ShownFolderResults ShowFolderMatches(const std::vector<FolderMatch>& matches, size_t patternLength, bool withHits)
{
    ShownFolderResults out;
    for (const FolderMatch& match : matches)
        AddMatch(out, match, FolderMatchText(match, patternLength, withHits), {});
    return out;
}

ShownFolderResults ShowFolderResult(const FolderSearchResult& result, size_t patternLength, const NameShower& show)
{
    ShownFolderResults out;
    const std::string& text = result.resultsText;
    size_t at = 0;
    // The matches stand in the text in their order, listed with their hits or without.
    for (const FolderMatch& match : result.matches) {
        const size_t start = text.find(match.path + "\n", at);
        if (start == std::string::npos)
            break;
        std::string listed = FolderMatchText(match, patternLength, true);
        if (text.compare(start, listed.size(), listed) != 0)
            listed = FolderMatchText(match, patternLength, false);
        if (text.compare(start, listed.size(), listed) != 0)
            break;
        AddPlain(out, text.substr(at, start - at));
        AddMatch(out, match, listed, show);
        at = start + listed.size();
    }
    // The files that could not be searched, "path: reason", one line each whatever the name holds.
    for (const std::string& problem : result.problems) {
        const size_t start = text.find(problem, at);
        if (start == std::string::npos)
            continue;
        AddPlain(out, text.substr(at, start - at));
        out.text += show ? show(problem) : Shown(problem);
        at = start + problem.size();
    }
    AddPlain(out, text.substr(at));
    return out;
}

}  // namespace orbvane
