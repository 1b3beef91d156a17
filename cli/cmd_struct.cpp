// orbvane-cli struct: the rows of one structure laid over a file at an offset, as the
// structure pane shows them.
#include "CliCommand.h"

#include "StructureCollector.h"
#include "StructureGrid.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

using namespace CodeAnalyzer;

namespace {

nlohmann::ordered_json RowJson(const CZqPropertyGridItemBase& row)
{
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const auto& child : row.Children())
        children.push_back(RowJson(*child));
    return {{"caption", row.GetCaption()},
            {"value", row.GetValue()},
            {"description", row.GetDescription()},
            {"children", children}};
}

void PrintRow(const CZqPropertyGridItemBase& row, int depth)
{
    std::printf("%*s%s = %s", depth * 2, "", row.GetCaption().c_str(), row.GetValue().c_str());
    if (!row.GetDescription().empty())
        std::printf("    [%s]", row.GetDescription().c_str());
    std::printf("\n");
    for (const auto& child : row.Children())
        PrintRow(*child, depth + 1);
}

bool ParseOffset(const std::string& text, int64_t& offset)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    offset = std::strtoll(text.c_str(), &end, 0);
    return *end == 0 && offset >= 0;
}

// The bytes the pane reads at the caret: up to one window from offset.
std::vector<uint8_t> ReadWindow(const std::string& path, int64_t offset, bool& ok)
{
    std::ifstream file(path, std::ios::binary);
    ok = bool(file);
    std::vector<uint8_t> bytes;
    if (!ok)
        return bytes;
    file.seekg(0, std::ios::end);
    int64_t length = file.tellg();
    if (offset >= length)
        return bytes;
    bytes.resize(size_t(std::min<int64_t>(StructureWindowSize, length - offset)));
    file.seekg(offset);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(file.gcount()));
    return bytes;
}

int RunStruct(const std::vector<std::string>& args)
{
    bool json = false;
    ValueDisplayOptions options;
    std::string typeName;
    std::vector<std::string> headers;
    size_t i = 0;
    for (; i < args.size() && args[i] != "--"; ++i) {
        const std::string& arg = args[i];
        if (arg == "--json")
            json = true;
        else if (arg == "--big-endian")
            options.bigEndian = true;
        else if (arg == "--hex")
            options.hexadecimal = true;
        else if (arg == "--type" && i + 1 < args.size())
            typeName = args[++i];
        else if (!arg.empty() && arg[0] == '-')
            return CliUsage;
        else
            headers.push_back(arg);
    }
    int64_t offset = 0;
    if (typeName.empty() || headers.empty() || i + 3 != args.size() || !ParseOffset(args[i + 2], offset))
        return CliUsage;
    const std::string& dataPath = args[i + 1];

    TypeRegistry registry;
    StructureCollector collector(registry);
    RunHeadersInOrder(headers, registry, collector);
    for (const auto& d : collector.Diagnostics())
        std::fprintf(stderr, "%s: %s\n", d.path.c_str(), d.message.c_str());

    CZqPropertyGridItemStruct* row = nullptr;
    for (const auto& entry : collector.Entries())
        if (!row && entry.structure->name == typeName)
            row = entry.row.get();
    if (!row) {
        std::fprintf(stderr, "orbvane-cli struct: no structure or union named %s\n", typeName.c_str());
        return CliNothing;
    }
    bool ok = false;
    std::vector<uint8_t> bytes = ReadWindow(dataPath, offset, ok);
    if (!ok) {
        std::fprintf(stderr, "orbvane-cli struct: cannot open %s\n", dataPath.c_str());
        return CliNothing;
    }
    auto& shown = *row;
    if (!bytes.empty()) {  // past the end the pane keeps the values it had
        const uint8_t* cursor = bytes.data();
        shown.Update(cursor, bytes.data() + bytes.size(), options);
    }
    if (json)
        std::cout << RowJson(shown).dump(2) << "\n";
    else
        PrintRow(shown, 0);
    return collector.Diagnostics().empty() ? CliOk : CliNothing;
}

CliRegistration registration("struct", "[--json] [--big-endian] [--hex] --type NAME FILE.h... -- DATAFILE OFFSET",
                             RunStruct);

} // namespace
