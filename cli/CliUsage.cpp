#include "cli/CliUsage.h"

#include "cli/CliCommand.h"
#include "cli/CliText.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace orbvane {

bool WantsHelp(const std::vector<std::string>& args, size_t end)
{
    for (size_t i = 0; i < args.size() && i < end; ++i) {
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
            return UsageError(command, "unknown option '" + arg + "'");
        else
            files.push_back(arg);
    }
    return files.empty() ? UsageError(command, "missing FILE") : int(CliOk);
}

int ParseJsonAndOneFile(const std::string& command, const std::vector<std::string>& args, bool& json,
                        std::string& path)
{
    json = false;
    bool operandsOnly = false;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (!operandsOnly && arg == "--")
            operandsOnly = true;
        else if (!operandsOnly && arg == "--json")
            json = true;
        else if (!operandsOnly && arg.size() > 1 && arg[0] == '-')
            return UsageError(command, "unknown option '" + arg + "'");
        else
            files.push_back(arg);
    }
    if (files.empty())
        return UsageError(command, "missing FILE");
    if (files.size() > 1)
        return UsageError(command, "one FILE at a time ('" + files[1] + "' is one too many)");
    path = files[0];
    return CliOk;
}

int UsageError(const std::string& name, const std::string& message)
{
    std::fprintf(stderr, "orbvane-cli %s: %s\n", name.c_str(), message.c_str());
    if (const CliCommand* command = FindCliCommand(name)) {
        PrintUsageLine(stderr, *command);
        std::fprintf(stderr, "Try 'orbvane-cli %s --help' for the options and examples.\n", name.c_str());
    }
    return CliUsage;
}

int InputError(const std::string& name, const std::string& message)
{
    std::fprintf(stderr, "orbvane-cli %s: %s\n", name.c_str(), message.c_str());
    return CliUsage;
}

std::string CannotRead(const std::string& path, const std::string& reason)
{
    return "cannot read '" + ShownName(path) + "': " + reason;
}

std::string ShownName(const std::string& path)
{
    // A name may hold any byte but '/' and NUL: control bytes and invalid UTF-8 are shown as
    // escapes, so a message never carries a line break or garbage a terminal acts on.
    const std::string valid = ValidUtf8(path);
    if (valid == path) {
        bool plain = true;
        for (unsigned char c : path)
            plain = plain && c >= 0x20 && c != 0x7F && c != '\\';
        if (plain)
            return path;
    }
    std::string shown;
    size_t i = 0;
    while (i < path.size()) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        size_t length = 1;
        if (c >= 0x80) {
            // Kept when it starts a valid sequence; ValidUtf8 tells by leaving it alone.
            length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            const std::string piece = path.substr(i, length);
            if (length > 1 && piece.size() == length && ValidUtf8(piece) == piece) {
                shown += piece;
                i += length;
                continue;
            }
            length = 1;
        }
        char escaped[8];
        if (c == '\\')
            shown += "\\\\";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else
            shown += char(c);
        i += length;
    }
    return shown;
}

bool NameFromBytes(const std::string& path, QString& name)
{
    name = QFile::decodeName(QByteArray::fromStdString(path));
    return QFile::encodeName(name).toStdString() == path;
}

bool ParseByteOffset(const std::string& text, int64_t& offset)
{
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
        if (value > (uint64_t(INT64_MAX) - digit) / base)
            return false;
        value = value * base + digit;
    }
    offset = int64_t(value);
    return true;
}

}  // namespace orbvane
