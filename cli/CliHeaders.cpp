#include "cli/CliHeaders.h"

#include "cli/CliSupport.h"
#include "document/RegularFile.h"
#include "headers/ClangFrontEnd.h"

#include <algorithm>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

} // namespace

bool ParseLayoutTarget(const std::string& text, CodeAnalyzer::LayoutTarget& target)
{
    if (text == "win32")
        target = CodeAnalyzer::LayoutTarget::Win32;
    else if (text == "win64")
        target = CodeAnalyzer::LayoutTarget::Win64;
    else if (text == "host")
        target = CodeAnalyzer::LayoutTarget::Host;
    else
        return false;
    return true;
}

bool TakeFrontEndOption(const std::vector<std::string>& args, size_t& i, size_t end, CliFrontEnd& frontEnd,
                        std::string& error)
{
    const std::string& arg = args[i];
    if (arg == "--compiler") {
        frontEnd.compiler = true;
        return true;
    }
    if (arg.compare(0, 2, "-I") != 0)
        return false;
    std::string folder = arg.substr(2);
    if (folder.empty()) {
        if (i + 1 >= end || args[i + 1].empty()) {
            error = "-I needs a folder";
            return true;
        }
        folder = args[++i];
    }
    frontEnd.includeFolders.push_back(folder);
    return true;
}

std::string FrontEndProblem(const CliFrontEnd& frontEnd, CodeAnalyzer::LayoutTarget target)
{
    if (frontEnd.compiler && !CompilerFrontEndAvailable())
        return CompilerFrontEndMissingReason();
    if (!frontEnd.compiler && !frontEnd.includeFolders.empty())
        return "-I serves the compiler front end: add --compiler";
    if (!frontEnd.compiler && target == CodeAnalyzer::LayoutTarget::Host)
        return "--target host needs the compiler front end: add --compiler";
    return std::string();
}

void PrintHeaderDiagnostic(const StructureCollector::Diagnostic& d)
{
    if (d.line > 0)
        std::fprintf(stderr, "%s:%d: %s\n", ShownName(d.path).c_str(), d.line, d.message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", ShownName(d.path).c_str(), d.message.c_str());
}

bool CheckHeaderFiles(const std::string& command, const std::vector<std::string>& headers)
{
    for (const std::string& path : headers) {
        struct stat info {};
        std::string error;
        const int fd = OpenRegularFile(path, info, error);
        if (fd < 0) {
            InputError(command, CannotRead(path, error));
            return false;
        }
        ::close(fd);
    }
    return true;
}

void RunCliHeaders(const std::string& command, const std::vector<std::string>& headers, bool withTypes,
                   CliHeaderRun& run, const CliFrontEnd& frontEnd)
{
    if (frontEnd.compiler) {
        CompilerSettings settings;
        settings.target = run.registry.Target();
        settings.includeFolders = frontEnd.includeFolders;
        const std::string structs = ProgramFolder() + "/structs";
        struct stat info {};
        if (::stat(structs.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            settings.structsFolder = structs;
        run.registry.FillBuiltinTypes();
        for (const std::string& path : headers)
            RunHeaderWithCompiler(path, settings, run.registry, run.collector);
        return;
    }
    std::vector<std::string> paths;
    if (withTypes) {
        std::string lookedAt;
        const std::string types = ShippedTypesHeader(lookedAt);
        if (types.empty()) {
            std::fprintf(stderr,
                         "orbvane-cli %s: warning: no %s beside the program; names such as DWORD stay unknown "
                         "(--no-types leaves it out without this warning)\n",
                         command.c_str(), lookedAt.c_str());
        } else {
            const std::string real = RealPath(types);
            bool named = false;
            for (const std::string& path : headers)
                named = named || RealPath(path) == real;
            if (!named) {
                run.typesHeader = types;
                paths.push_back(types);
            }
        }
    }
    paths.insert(paths.end(), headers.begin(), headers.end());
    RunHeadersInOrder(paths, run.registry, run.collector);
}

}  // namespace orbvane
