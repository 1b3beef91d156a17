// orbvane-cli: the program's analysis capabilities without a display.
#include "CliCommand.h"
#include "CliSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

std::vector<CliCommand>& CliCommands()
{
    static std::vector<CliCommand> commands;
    return commands;
}

const CliCommand* FindCliCommand(const std::string& name)
{
    for (const auto& c : CliCommands()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

static void printUsage(FILE* out)
{
    auto commands = CliCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    std::fprintf(out, "usage: orbvane-cli COMMAND [ARGS...]\n"
                      "       orbvane-cli COMMAND --help\n\ncommands:\n");
    for (const auto& c : commands)
        std::fprintf(out, "  %s %s\n      %s\n", c.name.c_str(), c.synopsis.c_str(), c.summary.c_str());
    std::fprintf(out, "\nExit status: 0 done; 1 nothing produced or found; 2 bad arguments, or an input that\n"
                      "cannot be read or an output that cannot be written (the reason on standard error).\n"
                      "Example: orbvane-cli summary --json sample.exe\n");
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "orbvane-cli: missing COMMAND\n");
        printUsage(stderr);
        return CliUsage;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help") {
        printUsage(stdout);
        return CliOk;
    }
    if (name == "help") {
        if (argc == 2) {
            printUsage(stdout);
            return CliOk;
        }
        if (FindCliCommand(argv[2]))
            return PrintCommandHelp(argv[2]);
        std::fprintf(stderr, "orbvane-cli: unknown command '%s'\n", argv[2]);
        printUsage(stderr);
        return CliUsage;
    }
    const CliCommand* command = FindCliCommand(name);
    if (!command) {
        std::fprintf(stderr, "orbvane-cli: unknown command '%s'\n", name.c_str());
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
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "orbvane-cli %s: standard output: %s\n", name.c_str(),
                     errno ? std::strerror(errno) : "write error");
        return CliUsage;
    }
    return status;
}
