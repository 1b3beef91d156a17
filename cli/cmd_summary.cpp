// orbvane-cli summary [--json] FILE: the navigation tree of a file, as the pane shows it.
#include "CliCommand.h"

#include "NavigationBuilder.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t kValueColumns = 80;   // longer values are cut in the text form

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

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

void PrintText(const NavigationItem& item, const std::vector<uint8_t>& data, int depth)
{
    std::string line(size_t(depth) * 2, ' ');
    line += item.label;
    std::string value = ItemValueText(item, data.data(), data.size());
    if (!value.empty())
        line += "  " + OneLine(value);
    if (item.hasRange)
        line += "  [" + std::to_string(item.offset) + ", " + std::to_string(item.length) + "]";
    if (item.muted)
        line += "  (muted)";
    std::printf("%s\n", line.c_str());
    for (const NavigationItem& child : item.children)
        PrintText(child, data, depth + 1);
}

nlohmann::json ToJson(const NavigationItem& item, const std::vector<uint8_t>& data)
{
    nlohmann::json j;
    j["label"] = item.label;
    j["value"] = ItemValueText(item, data.data(), data.size());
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
    bool json = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a == "--json")
            json = true;
        else
            files.push_back(a);
    }
    if (files.size() != 1) {
        std::fprintf(stderr, "usage: orbvane-cli summary [--json] FILE\n");
        return CliUsage;
    }
    const std::string& path = files[0];
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, data)) {
        std::fprintf(stderr, "orbvane-cli summary: cannot read '%s'\n", path.c_str());
        return CliNothing;
    }
    NavigationResult result = BuildNavigationTree(BaseName(path), data.data(), data.size());
    if (json) {
        nlohmann::json out;
        out["format"] = FormatKindName(result.format);
        out["items"] = nlohmann::json::array();
        for (const NavigationItem& root : result.tree.roots)
            out["items"].push_back(ToJson(root, data));
        std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    } else {
        for (const NavigationItem& root : result.tree.roots)
            PrintText(root, data, 0);
    }
    return CliOk;
}

CliRegistration registration("summary", "[--json] FILE", RunSummary);

} // namespace
