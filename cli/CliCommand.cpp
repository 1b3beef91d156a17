#include "cli/CliCommand.h"

namespace orbvane {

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

}  // namespace orbvane
