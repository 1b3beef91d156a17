// orbvane-cli summary [--json] FILE: the navigation tree of a file, as the pane shows it.
#include "CliCommand.h"
#include "CliSupport.h"

#include "MappedFile.h"
#include "NavigationBuilder.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

const char kName[] = "summary";
constexpr size_t kValueColumns = 80;   // longer values are cut in the text form

std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One line per value: line breaks and tabs become blanks, long values are cut.
std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    if (text.size() > kValueColumns) {
        size_t cut = kValueColumns;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;   // not inside a UTF-8 sequence
        text = text.substr(0, cut) + "...";
    }
    return text;
}

void AppendText(std::string& out, const NavigationItem& item, const LoadedBytes& data, int depth)
{
    out.append(size_t(depth) * 2, ' ');
    out += item.label;
    const std::string value = ItemValueText(item, data.data(), data.size());
    if (!value.empty())
        out += "  " + OneLine(value);
    if (item.hasRange)
        out += "  [" + std::to_string(item.offset) + ", " + std::to_string(item.length) + "]";
    if (item.muted)
        out += "  (muted)";
    out += '\n';
    for (const NavigationItem& child : item.children)
        AppendText(out, child, data, depth + 1);
}

// The tree's texts are UTF-8 by intent, but the root's label is the file name and element
// names come straight from the file: both may hold any byte.
nlohmann::json ToJson(const NavigationItem& item, const LoadedBytes& data)
{
    nlohmann::json j;
    j["label"] = ValidUtf8(item.label);
    j["value"] = ValidUtf8(ItemValueText(item, data.data(), data.size()));
    j["offset"] = item.hasRange ? nlohmann::json(item.offset) : nlohmann::json(nullptr);
    j["length"] = item.hasRange ? nlohmann::json(item.length) : nlohmann::json(nullptr);
    j["kind"] = item.hasRange ? nlohmann::json(static_cast<int>(item.kind)) : nlohmann::json(nullptr);
    j["muted"] = item.muted;
    j["bold"] = item.bold;
    j["icon"] = item.icon;
    j["children"] = nlohmann::json::array();
    for (const NavigationItem& child : item.children)
        j["children"].push_back(ToJson(child, data));
    return j;
}

int RunSummary(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    bool json = false;
    bool operandsOnly = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (!operandsOnly && a == "--")
            operandsOnly = true;
        else if (!operandsOnly && a == "--json")
            json = true;
        else if (!operandsOnly && a.size() > 1 && a[0] == '-')
            return UsageError(kName, "unknown option '" + a + "'");
        else
            files.push_back(a);
    }
    if (files.empty())
        return UsageError(kName, "missing FILE");
    if (files.size() > 1)
        return UsageError(kName, "one FILE at a time ('" + files[1] + "' is one too many)");
    const std::string& path = files[0];

    std::string out, error;
    // The progress line is gone (its object ended) before anything else is written.
    const bool built = [&] {
        ProgressLine progress(kName);
        progress.Set("reading " + path);
        LoadedBytes data;
        if (!data.LoadFile(path, MaxDocumentSize, false, error))
            return false;
        progress.Set("building the tree of " + path + " (" + ByteCountText(data.size()) + ")");
        const NavigationResult result = BuildNavigationTree(BaseName(path), data.data(), data.size());
        progress.Set("writing the tree of " + path);
        if (json) {
            nlohmann::json tree;
            tree["format"] = FormatKindName(result.format);
            tree["items"] = nlohmann::json::array();
            for (const NavigationItem& root : result.tree.roots)
                tree["items"].push_back(ToJson(root, data));
            out = tree.dump(2) + "\n";
        } else {
            for (const NavigationItem& root : result.tree.roots)
                AppendText(out, root, data, 0);
        }
        return true;
    }();
    if (!built)
        return InputError(kName, CannotRead(path, error));
    return WriteStandardOutput(kName, out) ? CliOk : CliUsage;
}

const CliRegistration registration(
    kName, "[--json] [--] FILE",
    "Prints the navigation tree of a file (PE, OLE2, HTML, Flash), as the navigation pane shows it.",
    "Each line of the text form is an item: its label, its value, [offset, length] of the bytes\n"
    "it selects, and (muted) for greyed items; children are indented by two blanks.\n"
    "\n"
    "Options:\n"
    "  --json       the whole tree as JSON: format, and items with label, value, offset, length,\n"
    "               kind, muted, bold, icon and children (texts in UTF-8; other bytes as Latin-1)\n"
    "  --           the argument after it is the file, even when it starts with '-'\n"
    "  -h, --help   this help\n"
    "\n"
    "While a large file is being summarised, a progress line shows on standard error when it\n"
    "is a terminal.\n"
    "\n"
    "Exit status: 0 the tree was written; 2 bad arguments, or the file is missing, unreadable,\n"
    "not a regular file or larger than 2 GiB.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli summary sample.exe\n"
    "  orbvane-cli summary --json page.html\n",
    RunSummary);

} // namespace
