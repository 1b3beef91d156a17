// orbvane-cli headers: the structures and unions that the given headers deliver, with their
// layout, as the structure pane receives them.
#include "CliCommand.h"

#include "StructureCollector.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

using namespace CodeAnalyzer;

namespace {

struct MemberInfo {
    std::string name;
    std::string type;
    int32_t count = 0;
    bool pointer = false;
    bool isUnsigned = false;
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

nlohmann::ordered_json TypeJson(const StructureCollector::Entry& entry)
{
    const Struct& s = *entry.structure;
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    const auto& rows = entry.row->Children();
    for (size_t i = 0; i < s.members.size(); ++i) {
        MemberInfo info = DescribeMember(*s.members[i]);
        nlohmann::ordered_json m = {{"name", info.name}, {"type", info.type}, {"count", info.count},
                            {"pointer", info.pointer}, {"unsigned", info.isUnsigned}};
        // Members after a type the pane cannot show have no row, hence no layout.
        m["offset"] = i < rows.size() ? nlohmann::ordered_json(rows[i]->GetOffset()) : nlohmann::ordered_json();
        m["size"] = i < rows.size() ? nlohmann::ordered_json(rows[i]->GetSize()) : nlohmann::ordered_json();
        members.push_back(m);
    }
    return {{"name", s.name},
            {"kind", s.GetKind() == StructObject::UnionKind ? "union" : "struct"},
            {"size", entry.row->GetSize()},
            {"members", members}};
}

void PrintText(const StructureCollector::Entry& entry)
{
    nlohmann::ordered_json type = TypeJson(entry);
    std::printf("%s %s (%u bytes)\n", type["kind"].get<std::string>().c_str(), entry.structure->name.c_str(),
                entry.row->GetSize());
    for (const auto& m : type["members"]) {
        std::string where = m["offset"].is_null() ? "    ?" : std::to_string(m["offset"].get<int>());
        std::string size = m["size"].is_null() ? "?" : std::to_string(m["size"].get<unsigned>());
        std::string type = (m["unsigned"].get<bool>() ? "unsigned " : "") + m["type"].get<std::string>() +
                           (m["pointer"].get<bool>() ? " *" : "");
        std::string count = m["count"].get<int>() ? "[" + std::to_string(m["count"].get<int>()) + "]" : "";
        std::printf("  %5s %5s  %s %s%s\n", where.c_str(), size.c_str(), type.c_str(),
                    m["name"].get<std::string>().c_str(), count.c_str());
    }
}

int RunHeaders(const std::vector<std::string>& args)
{
    bool json = false;
    std::vector<std::string> files;
    for (const auto& arg : args) {
        if (arg == "--json")
            json = true;
        else if (!arg.empty() && arg[0] == '-')
            return CliUsage;
        else
            files.push_back(arg);
    }
    if (files.empty())
        return CliUsage;

    TypeRegistry registry;
    StructureCollector collector(registry);
    RunHeadersInOrder(files, registry, collector);

    if (json) {
        nlohmann::ordered_json out = {{"types", nlohmann::ordered_json::array()}, {"errors", nlohmann::ordered_json::array()}};
        for (const auto& entry : collector.Entries())
            out["types"].push_back(TypeJson(entry));
        for (const auto& d : collector.Diagnostics())
            out["errors"].push_back({{"file", d.path}, {"message", d.message}});
        std::cout << out.dump(2) << "\n";
    } else {
        for (const auto& entry : collector.Entries())
            PrintText(entry);
        for (const auto& d : collector.Diagnostics())
            std::fprintf(stderr, "%s: %s\n", d.path.c_str(), d.message.c_str());
    }
    return collector.Diagnostics().empty() ? CliOk : CliNothing;
}

CliRegistration registration("headers", "[--json] FILE.h...", RunHeaders);

} // namespace
