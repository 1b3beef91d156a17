// orbvane-cli headers: the structures and unions that the given headers deliver, with their
// layout, as the structure pane receives them.
#include "cli/CliCommand.h"
#include "cli/CliHeaders.h"
#include "cli/CliSupport.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace orbvane {

using namespace CodeAnalyzer;

namespace {

const char kName[] = "headers";

struct MemberInfo {
    std::string name;
    std::string type;
    int32_t count = 0;
    bool pointer = false;
    bool isUnsigned = false;
    bool hasLayout = false;
    int32_t offset = 0;
    uint32_t size = 0;
};

MemberInfo DescribeMember(const StructObject& object)
{
    MemberInfo info;
    if (object.GetKind() == StructObject::MemberKind) {
        const auto& member = static_cast<const Member&>(object);
        info.name = member.name;
        info.type = member.type ? member.type->name : std::string();
        info.count = member.isArray ? member.count : 0;
        info.pointer = member.type && member.type->pointer;
        info.isUnsigned = member.isUnsigned;
    } else {
        const auto& nested = static_cast<const Struct&>(object);
        info.name = nested.name;
        info.type = (object.GetKind() == StructObject::UnionKind ? "union " : "struct ") + nested.name;
    }
    return info;
}

std::vector<MemberInfo> Members(const StructureCollector::Entry& entry)
{
    std::vector<MemberInfo> members;
    const Struct& s = *entry.structure;
    const auto& rows = entry.row->Children();
    for (size_t i = 0; i < s.members.size(); ++i) {
        MemberInfo info = DescribeMember(*s.members[i]);
        // Members after a type the pane cannot show have no row, hence no layout.
        if (i < rows.size()) {
            info.hasLayout = true;
            info.offset = rows[i]->GetOffset();
            info.size = rows[i]->GetSize();
        }
        members.push_back(info);
    }
    return members;
}

const char* KindName(const Struct& s)
{
    return s.GetKind() == StructObject::UnionKind ? "union" : "struct";
}

// Header texts are 8-bit: every byte is the Latin-1 character of its number.
nlohmann::ordered_json TypeJson(const StructureCollector::Entry& entry)
{
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (const MemberInfo& info : Members(entry)) {
        nlohmann::ordered_json m = {{"name", Latin1ToUtf8Text(info.name)},
                                    {"type", Latin1ToUtf8Text(info.type)},
                                    {"count", info.count},
                                    {"pointer", info.pointer},
                                    {"unsigned", info.isUnsigned}};
        m["offset"] = info.hasLayout ? nlohmann::ordered_json(info.offset) : nlohmann::ordered_json();
        m["size"] = info.hasLayout ? nlohmann::ordered_json(info.size) : nlohmann::ordered_json();
        members.push_back(m);
    }
    return {{"name", Latin1ToUtf8Text(entry.structure->name)},
            {"kind", KindName(*entry.structure)},
            {"size", entry.row->GetSize()},
            {"members", members}};
}

void AppendText(std::string& out, const StructureCollector::Entry& entry)
{
    out += std::string(KindName(*entry.structure)) + " " + entry.structure->name + " (" +
           std::to_string(entry.row->GetSize()) + " bytes)\n";
    for (const MemberInfo& m : Members(entry)) {
        const std::string where = m.hasLayout ? std::to_string(m.offset) : "?";
        const std::string size = m.hasLayout ? std::to_string(m.size) : "?";
        const std::string type = (m.isUnsigned ? "unsigned " : "") + m.type + (m.pointer ? " *" : "");
        const std::string count = m.count ? "[" + std::to_string(m.count) + "]" : "";
        char columns[32];
        std::snprintf(columns, sizeof columns, "  %5s %5s  ", where.c_str(), size.c_str());
        out += columns + type + " " + m.name + count + "\n";
    }
}

int RunHeaders(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    bool json = false;
    bool withTypes = true;
    bool operandsOnly = false;
    std::vector<std::string> files;
    for (const auto& arg : args) {
        if (!operandsOnly && arg == "--")
            operandsOnly = true;
        else if (!operandsOnly && arg == "--json")
            json = true;
        else if (!operandsOnly && arg == "--no-types")
            withTypes = false;
        else if (!operandsOnly && arg.size() > 1 && arg[0] == '-')
            return UsageError(kName, "unknown option '" + arg + "'");
        else
            files.push_back(arg);
    }
    if (files.empty())
        return UsageError(kName, "missing FILE.h");
    if (!CheckHeaderFiles(kName, files))
        return CliUsage;

    CliHeaderRun run;
    RunCliHeaders(kName, files, withTypes, run);
    const StructureCollector& collector = run.collector;
    size_t shown = 0;
    std::string out;
    if (json) {
        nlohmann::ordered_json result = {{"types", nlohmann::ordered_json::array()},
                                         {"errors", nlohmann::ordered_json::array()}};
        for (const auto& entry : collector.Entries()) {
            if (run.Named(entry)) {
                result["types"].push_back(TypeJson(entry));
                ++shown;
            }
        }
        for (const auto& d : collector.Diagnostics())
            result["errors"].push_back({{"file", ValidUtf8(d.path)}, {"message", Latin1ToUtf8Text(d.message)}});
        out = result.dump(2) + "\n";
    } else {
        for (const auto& entry : collector.Entries()) {
            if (run.Named(entry)) {
                AppendText(out, entry);
                ++shown;
            }
        }
        for (const auto& d : collector.Diagnostics())
            std::fprintf(stderr, "%s: %s\n", d.path.c_str(), d.message.c_str());
    }
    if (!WriteStandardOutput(kName, out))
        return CliUsage;
    if (!collector.Diagnostics().empty())
        return CliNothing;
    if (shown == 0) {
        std::fprintf(stderr, "orbvane-cli headers: the headers define no structure or union\n");
        return CliNothing;
    }
    return CliOk;
}

const CliRegistration registration(
    kName, "[--json] [--no-types] [--] FILE.h...",
    "Prints the structures and unions the headers define, with the offset and size of every member.",
    "The shipped Types.h (structs/Types.h in the program folder) is read first, as the program\n"
    "does at start-up, so that its scalar names (BYTE, WORD, DWORD, ...) serve the headers; the\n"
    "headers are then read in the order given, each one's names serving those after it.\n"
    "Errors in the headers go to standard error (in the JSON form, to \"errors\").\n"
    "\n"
    "Options:\n"
    "  --json       JSON: types (name, kind, size, members with name, type, count, pointer,\n"
    "               unsigned, offset, size) and errors (file, message); header bytes as Latin-1\n"
    "  --no-types   do not read the shipped Types.h first\n"
    "  --           the arguments after it are headers, even when they start with '-'\n"
    "  -h, --help   this help\n"
    "\n"
    "Exit status: 0 structures were found and the headers read without error; 1 the headers had\n"
    "errors or define nothing; 2 bad arguments, or a header that is missing, unreadable or not\n"
    "a regular file.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli headers structs/PortableExecutable.h\n"
    "  orbvane-cli headers --json --no-types my_types.h my_structs.h\n",
    RunHeaders);

} // namespace

}  // namespace orbvane
