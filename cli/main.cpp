// orbvane-cli: the program's analysis capabilities without a display.
#include "CliCommand.h"

#include <algorithm>
#include <cstdio>

std::vector<CliCommand>& CliCommands()
{
    static std::vector<CliCommand> commands;
    return commands;
}

static void printUsage(FILE* out)
{
    auto commands = CliCommands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    std::fprintf(out, "usage: orbvane-cli COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : commands)
        std::fprintf(out, "  %s %s\n", c.name.c_str(), c.usage.c_str());
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        printUsage(stderr);
        return CliUsage;
    }
    std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        printUsage(stdout);
        return CliOk;
    }
    for (const auto& c : CliCommands()) {
        if (c.name == name)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "orbvane-cli: unknown command '%s'\n", name.c_str());
    printUsage(stderr);
    return CliUsage;
}
