#pragma once
// Subcommands of orbvane-cli register themselves here: one file per subcommand,
// each holding a static CliRegistration.
#include <string>
#include <vector>

namespace orbvane {

using CliRunFunction = int (*)(const std::vector<std::string>& args);

struct CliCommand {
    std::string name;
    std::string synopsis;  // one line: the arguments after the subcommand's name
    std::string summary;   // one line: what it does, for the list of subcommands
    std::string details;   // options, exit statuses and examples, for COMMAND --help
    CliRunFunction run;
};

std::vector<CliCommand>& CliCommands();
const CliCommand* FindCliCommand(const std::string& name);

struct CliRegistration {
    CliRegistration(std::string name, std::string synopsis, std::string summary, std::string details,
                    CliRunFunction run)
    {
        CliCommands().push_back({std::move(name), std::move(synopsis), std::move(summary), std::move(details), run});
    }
};

// Exit statuses shared by every subcommand.
enum CliStatus {
    CliOk = 0,
    CliNothing = 1,  // ran, but produced or found nothing (or the headers had errors)
    CliUsage = 2,    // bad arguments, or an input that cannot be read or an output that cannot be written
};

}  // namespace orbvane
