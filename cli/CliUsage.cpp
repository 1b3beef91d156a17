/*
 * Reads subcommand arguments and reports errors in them. Help and usage lines come from the
 * CliCommand registry, and each option walk treats "--" as the end of options. Every message or
 * name goes through the document layer's escaping before it reaches a terminal. ParseByteOffset
 * checks each digit against the signed 64-bit limit before it adds it.
 */
#include "cli/CliUsage.h"

#include "cli/CliCommand.h"
#include "cli/CliText.h"

#include "document/PathBytes.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace orbvane {

bool WantsHelp(const std::vector<std::string>& args, size_t end)
{
    for (size_t i = 0; i < args.size() && i < end; ++i) {
        // A "--" ends the search, so a "-h" after it is a file operand, not a request for help.
        if (args[i] == "--")
            return false;
        if (args[i] == "--help" || args[i] == "-h")
            return true;
    }
    return false;
}

namespace {

void PrintUsageLine(FILE* out, const CliCommand& command)
{
    std::fprintf(out, "usage: orbvane-cli %s %s\n", command.name.c_str(), command.synopsis.c_str());
}

} // namespace

int PrintCommandHelp(const std::string& name)
{
    const CliCommand* command = FindCliCommand(name);
    // An unregistered name prints nothing and yields CliUsage.
    if (!command)
        return CliUsage;
    PrintUsageLine(stdout, *command);
    std::printf("\n%s\n\n%s", command->summary.c_str(), command->details.c_str());
    return CliOk;
}

int CollectFileOperands(const std::string& command, const std::vector<std::string>& args,
                        std::vector<std::string>& files)
{
    bool operandsOnly = false;
    for (const std::string& arg : args) {
        if (!operandsOnly && arg == "--")
            operandsOnly = true;
        else if (!operandsOnly && arg.size() > 1 && arg[0] == '-')
            return UsageError(command, "unknown option '" + ShownName(arg) + "'");
        else
            files.push_back(arg);
    }
    // CliOk is cast to int so both branches of the conditional have one type; no file at all gives
    // the usage error.
    return files.empty() ? UsageError(command, "missing FILE") : int(CliOk);
}

int ParseJsonAndOneFile(const std::string& command, const std::vector<std::string>& args, bool& json,
                        std::string& path)
{
    // json is reset first, so a value the caller held before never survives; a "--json" after "--"
    // counts as a file.
    json = false;
    bool operandsOnly = false;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (!operandsOnly && arg == "--")
            operandsOnly = true;
        else if (!operandsOnly && arg == "--json")
            json = true;
        else if (!operandsOnly && arg.size() > 1 && arg[0] == '-')
            return UsageError(command, "unknown option '" + ShownName(arg) + "'");
        else
            files.push_back(arg);
    }
    if (files.empty())
        return UsageError(command, "missing FILE");
    if (files.size() > 1)
        return UsageError(command, "one FILE at a time ('" + ShownName(files[1]) + "' is one too many)");
    // Reached only with exactly one operand; a second one is named in the error above.
    path = files[0];
    return CliOk;
}

int UsageError(const std::string& name, const std::string& message)
{
    // Words of the command line quoted in the message are escaped: a name holding an escape
    // sequence must not act on the terminal.
    const std::string shown = TextForTerminal(PathFromBytes(QByteArray::fromStdString(message))).toStdString();
    std::fprintf(stderr, "orbvane-cli %s: %s\n", name.c_str(), shown.c_str());
    // Only a registered command gets the usage line and the hint; the status is CliUsage either
    // way.
    if (const CliCommand* command = FindCliCommand(name)) {
        PrintUsageLine(stderr, *command);
        std::fprintf(stderr, "Try 'orbvane-cli %s --help' for the options and examples.\n", name.c_str());
    }
    return CliUsage;
}

int InputError(const std::string& name, const std::string& message)
{
    // Same escaping as UsageError but no usage line, for errors in the input rather than in the
    // command line.
    const std::string shown = TextForTerminal(PathFromBytes(QByteArray::fromStdString(message))).toStdString();
    std::fprintf(stderr, "orbvane-cli %s: %s\n", name.c_str(), shown.c_str());
    return CliUsage;
}

std::string CannotRead(const std::string& path, const std::string& reason)
{
    return "cannot read '" + ShownName(path) + "': " + reason;
}

std::string ShownName(const std::string& path)
{
    // A name may hold any byte but '/' and NUL. Shown as the program shows names everywhere
    // (PathForDisplay: bytes that are not UTF-8, control and invisible format characters
    // escaped, a backslash doubled), so a message never carries a line break or anything a
    // terminal acts on, and no two names read alike.
    return PathForDisplay(PathFromBytes(QByteArray::fromStdString(path))).toStdString();
}

bool ParseByteOffset(const std::string& text, int64_t& offset)
{
    // Hex needs at least one character after the prefix: "0x" alone is read as decimal and fails
    // at 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t start = hex ? 2 : 0;
    if (text.size() <= start)
        return false;
    const uint64_t base = hex ? 16 : 10;
    uint64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = uint64_t(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = uint64_t(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = uint64_t(c - 'A' + 10);
        else
            return false;
        // The test comes before the multiplication, so value*base+digit never exceeds INT64_MAX:
        // "9223372036854775807" passes and "9223372036854775808" fails.
        if (value > (uint64_t(INT64_MAX) - digit) / base)
            return false;
        value = value * base + digit;
    }
    offset = int64_t(value);
    return true;
}

}  // namespace orbvane
