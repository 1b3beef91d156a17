#pragma once
// How every subcommand of orbvane-cli reads its arguments and reports their faults: help,
// usage errors, file operands, byte offsets, and file names as messages show them.
#include <cstdint>
#include <string>
#include <vector>

class QString;

namespace orbvane {

// Whether "--help" or "-h" stands among args[0, end).
bool WantsHelp(const std::vector<std::string>& args, size_t end = size_t(-1));
// The subcommand's usage, options and examples on standard output; CliOk.
int PrintCommandHelp(const std::string& command);
// "orbvane-cli COMMAND: message" and the usage on standard error; CliUsage.
int UsageError(const std::string& command, const std::string& message);
// "orbvane-cli COMMAND: message" on standard error; CliUsage.
int InputError(const std::string& command, const std::string& message);
// The FILE operands of a subcommand that takes no options: every argument, "--" ending
// the options; CliOk, or the usage error for an unknown option or no file at all.
int CollectFileOperands(const std::string& command, const std::vector<std::string>& args,
                        std::vector<std::string>& files);
// The operands of a subcommand used as "[--json] [--] FILE"; CliOk, or the usage error.
int ParseJsonAndOneFile(const std::string& command, const std::vector<std::string>& args, bool& json,
                        std::string& path);
// "cannot read 'path': reason", the path as ShownName shows it.
std::string CannotRead(const std::string& path, const std::string& reason);
// A file name as messages (and JSON) show it: valid UTF-8 kept; a backslash, control bytes,
// bytes of no valid sequence and invisible format characters escaped (\\, \n, \t, \xff,
// \u202E). Valid UTF-8 always.
std::string ShownName(const std::string& path);

// A byte offset: decimal digits, or hexadecimal digits after "0x". Nothing else (no sign,
// no blanks), and no value beyond the signed 64-bit range.
bool ParseByteOffset(const std::string& text, int64_t& offset);

}  // namespace orbvane
