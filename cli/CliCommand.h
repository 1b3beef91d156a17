#pragma once
// Subcommands of orbvane-cli register themselves here: one file per subcommand,
// each holding a static CliRegistration.
#include <string>
#include <vector>

using CliRunFunction = int (*)(const std::vector<std::string>& args);

struct CliCommand {
    std::string name;
    std::string usage;   // one line: arguments after the subcommand's name
    CliRunFunction run;
};

std::vector<CliCommand>& CliCommands();

struct CliRegistration {
    CliRegistration(std::string name, std::string usage, CliRunFunction run)
    {
        CliCommands().push_back({std::move(name), std::move(usage), run});
    }
};

// Exit statuses shared by every subcommand.
enum CliStatus { CliOk = 0, CliNothing = 1, CliUsage = 2 };
