// orbvane-cli summary [--json] FILE: the navigation tree of a file, as the pane shows it.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"

#include "document/ByteSnapshot.h"
#include "formats/NavigationBuilder.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace orbvane {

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

// The item's value; one taken from the file reads only the item's own bytes.
std::string ValueText(const NavigationItem& item, const ByteSnapshot& data)
{
    if (!item.valueFromDocument || item.offset < 0 || item.length <= 0 || item.offset >= data.Length())
        return ItemValueText(item, nullptr, 0);
    NavigationItem shown;  // not a copy: that would copy every child too
    shown.valueFromDocument = true;
    shown.valueEncoding = item.valueEncoding;
    shown.hasRange = true;
    shown.length = std::min<int64_t>(item.length, data.Length() - item.offset);
    std::vector<uint8_t> window(size_t(shown.length));
    window.resize(size_t(data.Read(item.offset, shown.length, window.data())));
    return ItemValueText(shown, window.data(), window.size());
}

void AppendText(OutputBuffer& out, const NavigationItem& item, const ByteSnapshot& data, int depth)
{
    std::string line(size_t(depth) * 2, ' ');
    line += item.label;
    const std::string value = ValueText(item, data);
    if (!value.empty())
        line += "  " + OneLine(value);
    if (item.hasRange)
        line += "  [" + std::to_string(item.offset) + ", " + std::to_string(item.length) + "]";
    if (item.muted)
        line += "  (muted)";
    line += '\n';
    out << line;
    for (const NavigationItem& child : item.children)
        AppendText(out, child, data, depth + 1);
}

// The tree's texts are UTF-8 by intent, but the root's label is the file name and element
// names come straight from the file: both may hold any byte.
std::string JsonString(const std::string& text)
{
    return nlohmann::json(ValidUtf8(text)).dump();
}

std::string JsonNumberOrNull(bool present, int64_t value)
{
    return present ? std::to_string(value) : std::string("null");
}

// Written item by item as it goes, rather than built whole first: a large page has millions
// of items. The layout is that of a JSON document dumped with an indent of two, keys sorted.
void AppendJson(OutputBuffer& out, const NavigationItem& item, const ByteSnapshot& data, size_t indent)
{
    const std::string pad(indent, ' ');
    const std::string inner = pad + "  ";
    out << "{\n" << inner << "\"bold\": " << (item.bold ? "true" : "false") << ",\n" << inner << "\"children\": ";
    if (item.children.empty()) {
        out << "[]";
    } else {
        out << "[\n";
        for (size_t i = 0; i < item.children.size(); ++i) {
            out << inner << "  ";
            AppendJson(out, item.children[i], data, indent + 4);
            out << (i + 1 < item.children.size() ? ",\n" : "\n");
        }
        out << inner << "]";
    }
    out << ",\n" << inner << "\"icon\": " << std::to_string(item.icon);
    out << ",\n" << inner << "\"kind\": " << JsonNumberOrNull(item.hasRange, static_cast<int>(item.kind));
    out << ",\n" << inner << "\"label\": " << JsonString(item.label);
    out << ",\n" << inner << "\"length\": " << JsonNumberOrNull(item.hasRange, item.length);
    out << ",\n" << inner << "\"muted\": " << (item.muted ? "true" : "false");
    out << ",\n" << inner << "\"offset\": " << JsonNumberOrNull(item.hasRange, item.offset);
    out << ",\n" << inner << "\"value\": " << JsonString(ValueText(item, data));
    out << "\n" << pad << "}";
}

int RunSummary(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    bool json = false;
    std::string path;
    if (const int status = ParseJsonAndOneFile(kName, args, json, path); status != CliOk)
        return status;

    MappedFile file;
    NavigationResult result;
    std::string error;
    bool loaded;
    {
        ProgressLine progress(kName);  // gone before anything else is written
        progress.Set("reading " + ShownName(path));
        loaded = file.Open(path, error);
        if (loaded) {
            progress.Set("building the tree of " + ShownName(path) + " (" + ByteCountText(uint64_t(file.Bytes().Length())) + ")");
            result = BuildNavigationTree(ShownName(BaseName(path)), file.Bytes());
        }
    }
    if (!loaded)
        return InputError(kName, CannotRead(path, error));
    if (file.CutShort())
        return InputError(kName, "'" + ShownName(path) + "' was cut short by another program while it was read");
    const ByteSnapshot& data = file.Bytes();

    OutputBuffer out(kName);
    if (json) {
        out << "{\n  \"format\": " << JsonString(FormatKindName(result.format)) << ",\n  \"items\": ";
        if (result.tree.roots.empty()) {
            out << "[]";
        } else {
            out << "[\n";
            for (size_t i = 0; i < result.tree.roots.size(); ++i) {
                out << "    ";
                AppendJson(out, result.tree.roots[i], data, 4);
                out << (i + 1 < result.tree.roots.size() ? ",\n" : "\n");
            }
            out << "  ]";
        }
        out << "\n}\n";
    } else {
        for (const NavigationItem& root : result.tree.roots)
            AppendText(out, root, data, 0);
    }
    const bool finished = out.Finish();
    if (file.CutShort())  // while the values were read: what was written may hold zeros
        return InputError(kName, "'" + ShownName(path) + "' was cut short by another program while it was read");
    return finished ? CliOk : CliUsage;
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
    "The file is read where it lies, in windows: a file of any size costs what the tree needs.\n"
    "\n"
    "Exit status: 0 the tree was written; 2 bad arguments, or the file is missing, unreadable,\n"
    "not a regular file, or cut short by another program while it was read.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli summary sample.exe\n"
    "  orbvane-cli summary --json page.html\n",
    RunSummary);

} // namespace

}  // namespace orbvane
