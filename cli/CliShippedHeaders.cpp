/*
 * Finds this executable's folder through /proc/self/exe and hands it to ProgramFolderFor to get
 * the program folder. The shipped structs/Types.h is then looked for under that folder.
 */
#include "cli/CliShippedHeaders.h"

#include "document/PathBytes.h"
#include "settings/SettingsStore.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbvane {

namespace {

std::string ExecutableFolder()
{
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
    // A result that fills the whole buffer may be cut short, so it counts as not found.
    if (n <= 0 || size_t(n) >= target.size())
        return std::string();
    const std::string path(target.data(), size_t(n));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string ProgramFolder()
{
    const std::string executable = ExecutableFolder();
    if (executable.empty())
        return executable;
    return PathToBytes(ProgramFolderFor(PathFromBytes(QByteArray::fromStdString(executable)))).toStdString();
}

std::string ShippedTypesHeader(std::string& lookedAt)
{
    const std::string folder = ProgramFolder();
    // lookedAt is set even when nothing is found, so the caller can name the path in its message.
    lookedAt = (folder.empty() ? std::string(".") : folder) + "/structs/Types.h";
    struct stat info {};
    if (folder.empty() || ::stat(lookedAt.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    return lookedAt;
}

}  // namespace orbvane
