#pragma once
// The peer tools the analysis subcommands are compared with (the yara tool, Capstone's
// cstool), found on PATH as a user's shell finds them.
#include <cstdint>
#include <set>
#include <string>
#include <tuple>

namespace orbvane {

// The tool's full path, or empty when PATH holds none.
std::string FindPeerTool(const std::string& name);

// One match as `yara -s` prints it: rule, path, offset, string id (a rule that matched without
// string lines: offset 0 and an empty id).
using YaraToolHit = std::tuple<std::string, std::string, uint64_t, std::string>;

// The yara tool's -s output: "RULE PATH" lines, each followed by "0x1a:$id: data" lines.
std::set<YaraToolHit> ParseYaraToolOutput(const std::string& out);

}  // namespace orbvane
