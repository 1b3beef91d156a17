/*
 * Locates peer tools by walking PATH the way a shell does, and turns the yara tool's -s output
 * into a set of (rule, path, offset, id) tuples that tests compare with the program's own hits.
 */
#include "tests/analysis/PeerTools.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace orbvane {

std::string FindPeerTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to a fixed list of system folders.
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // Looping while start <= size lets a trailing colon give one last empty entry, and any empty
    // entry means the current folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::set<YaraToolHit> ParseYaraToolOutput(const std::string& out)
{
    std::set<YaraToolHit> hits;
    std::istringstream lines(out);
    std::string line, rule, path;
    bool pending = false;
    while (std::getline(lines, line)) {
        // A line starting with 0x is a string hit under the last rule line: "0x1a:$id: data" gives
        // offset 26 and id "$id".
        if (line.rfind("0x", 0) == 0) {
            const size_t colon = line.find(':');
            const size_t second = line.find(':', colon + 1);
            hits.insert({rule, path, std::stoull(line.substr(0, colon), nullptr, 16),
                         line.substr(colon + 1, second - colon - 1)});
            pending = false;
            continue;
        }
        // Two rule lines in a row mean the earlier rule matched with no string lines, so it is
        // kept with offset 0 and an empty id.
        if (pending)
            hits.insert({rule, path, 0, ""});
        const size_t space = line.find(' ');
        rule = line.substr(0, space);
        path = line.substr(space + 1);
        pending = true;
    }
    if (pending)
        hits.insert({rule, path, 0, ""});
    return hits;
}

}  // namespace orbvane
