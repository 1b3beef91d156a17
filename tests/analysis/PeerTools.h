#pragma once
// The peer tools the analysis subcommands are compared with (the yara tool, Capstone's
// cstool), found on PATH as a user's shell finds them.
#include <string>

namespace orbvane {

// The tool's full path, or empty when PATH holds none.
std::string FindPeerTool(const std::string& name);

}  // namespace orbvane
