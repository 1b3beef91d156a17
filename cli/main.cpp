// orbvane-cli: the program's analysis capabilities without a display.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

using namespace orbvane;

static void printUsage(FILE* out)
{
    auto commands = CliCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    std::fprintf(out, "usage: orbvane-cli COMMAND [ARGS...]\n"
                      "       orbvane-cli COMMAND --help\n"
                      "       orbvane-cli --version\n\ncommands:\n");
    for (const auto& c : commands)
        std::fprintf(out, "  %s %s\n      %s\n", c.name.c_str(), c.synopsis.c_str(), c.summary.c_str());
    std::fprintf(out, "\nExit status: 0 done; 1 nothing produced or found; 2 bad arguments, or an input that\n"
                      "cannot be read or an output that cannot be written (the reason on standard error).\n"
                      "Example: orbvane-cli summary --json sample.exe\n");
}

// Everything on standard output is written by now; a failure to write it is an error too.
static int Finish(const std::string& name, int status)
{
    // A subcommand that failed (status 2) has said why already, a failed write included.
    errno = 0;  // a stale one would be printed as the reason
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status != CliUsage) {
        std::fprintf(stderr, "orbvane-cli%s%s: standard output: %s\n", name.empty() ? "" : " ", name.c_str(),
                     errno ? std::strerror(errno) : "write error");
        return CliUsage;
    }
    return std::ferror(stdout) ? CliUsage : status;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "orbvane-cli: missing COMMAND\n");
        printUsage(stderr);
        return CliUsage;
    }
    const std::string name = argv[1];
    if (name == "--version" || name == "-V") {
        std::printf("orbvane-cli %s\n", ORBVANE_VERSION);
        return Finish(std::string(), CliOk);
    }
    if (name == "-h" || name == "--help" || (name == "help" && argc == 2)) {
        printUsage(stdout);
        return Finish(std::string(), CliOk);
    }
    if (name == "help") {
        if (FindCliCommand(argv[2]))
            return Finish(argv[2], PrintCommandHelp(argv[2]));
        std::fprintf(stderr, "orbvane-cli: unknown command '%s'\n", ShownName(argv[2]).c_str());
        printUsage(stderr);
        return CliUsage;
    }
    const CliCommand* command = FindCliCommand(name);
    if (!command) {
        std::fprintf(stderr, "orbvane-cli: unknown command '%s'\n", ShownName(name).c_str());
        printUsage(stderr);
        return CliUsage;
    }
    int status;
    try {
        status = command->run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "orbvane-cli %s: out of memory\n", name.c_str());
        return CliUsage;
    } catch (const std::exception& e) {
        // Nothing should get here; if something does, it is reported rather than aborting.
        std::fprintf(stderr, "orbvane-cli %s: %s\n", name.c_str(), e.what());
        return CliUsage;
    }
    return Finish(name, status);
}
