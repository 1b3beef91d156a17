// orbvane-cli headers: the structures and unions that the given headers deliver, with their
// layout, as the structure pane receives them.
#include "cli/CliCommand.h"
#include "cli/CliHeaders.h"
#include "cli/CliSupport.h"
#include "headers/StructItemBuilder.h"
#include "headers/StructureNames.h"
#include "headers/StructLayout.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace orbvane {

using namespace CodeAnalyzer;

namespace {

// The command name, used for help, for error prefixes and for the registration below.
const char kName[] = "headers";

// One member's facts, flattened for both the text and the JSON output: count 0 means not an array,
// bitWidth -1 means not a bit-field, and offset, size and bitOffset hold something only when
// hasLayout is true.
struct MemberInfo {
    std::string name;
    std::string type;
    int32_t count = 0;
    bool pointer = false;
    bool isUnsigned = false;
    bool hasLayout = false;
    int64_t offset = 0;
    int64_t size = 0;
    int32_t bitOffset = -1;
    int32_t bitWidth = -1;
};

// Walks the structure's objects, skips those that are not members, and pairs the n-th member with
// layout.members[n]; index counts members only, so other objects do not shift the pairing.
std::vector<MemberInfo> Members(const StructureCollector::Entry& entry, LayoutEngine& engine)
{
    std::vector<MemberInfo> members;
    const Struct& s = *entry.structure;
    const RecordLayout& layout = engine.Layout(s);
    size_t index = 0;
    for (const auto& object : s.members) {
        if (object->GetKind() != StructObject::MemberKind)
            continue;
        const auto& member = static_cast<const Member&>(*object);
        MemberInfo info;
        info.name = MemberCaption(member);
        // The type name comes from member.type; a member whose ctype is a pointer takes the
        // ctype's name instead.
        info.type = member.type ? member.type->name : std::string();
        if (member.ctype && member.ctype->kind == CodeAnalyzer::CType::Pointer)
            info.type = member.ctype->name;
        // A non-array member gets count 0 whatever its count field holds.
        info.count = member.isArray ? member.count : 0;
        info.pointer = member.type && member.type->pointer;
        info.isUnsigned = member.isUnsigned;
        info.bitWidth = member.bitWidth;
        // Members after one that has no layout (an unknown type) have none either.
        if (index < layout.members.size()) {
            // With five members and three layouts, members 0 to 2 get offsets and sizes, while
            // members 3 and 4 keep hasLayout false.
            const MemberLayout& placed = layout.members[index];
            info.hasLayout = true;
            info.offset = placed.offset;
            info.size = placed.size;
            info.bitOffset = placed.bitOffset;
        }
        ++index;
        members.push_back(info);
    }
    return members;
}

// Union entries are called "union"; every other kind is called "struct".
const char* KindName(const Struct& s)
{
    return s.GetKind() == StructObject::UnionKind ? "union" : "struct";
}

// Header texts are 8-bit: every byte is the Latin-1 character of its number.
nlohmann::ordered_json TypeJson(const StructureCollector::Entry& entry, LayoutEngine& engine,
                                const StructureNames* others)
{
    // Builds one JSON object per member from Members, then the type object with its names, kind,
    // size and align; the keys keep their insertion order because ordered_json is used.
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (const MemberInfo& info : Members(entry, engine)) {
        nlohmann::ordered_json m = {{"name", Latin1ToUtf8Text(info.name)},
                                    {"type", Latin1ToUtf8Text(info.type)},
                                    {"count", info.count},
                                    {"pointer", info.pointer},
                                    {"unsigned", info.isUnsigned}};
        // A member without layout gets JSON null for offset and size, not 0, so it cannot be
        // mistaken for a member at offset 0.
        m["offset"] = info.hasLayout ? nlohmann::ordered_json(info.offset) : nlohmann::ordered_json();
        m["size"] = info.hasLayout ? nlohmann::ordered_json(info.size) : nlohmann::ordered_json();
        // The bits and bit_offset keys appear only for bit-fields, since bitWidth is -1 for other
        // members.
        if (info.bitWidth >= 0) {
            m["bits"] = info.bitWidth;
            m["bit_offset"] = info.hasLayout ? nlohmann::ordered_json(info.bitOffset) : nlohmann::ordered_json();
        }
        members.push_back(m);
    }
    const RecordLayout& layout = engine.Layout(*entry.structure);
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    nlohmann::ordered_json pointerNames = nlohmann::ordered_json::array();
    // With no names known for the structure, others is null and both alias arrays stay empty.
    if (others) {
        for (const std::string& alias : others->aliases)
            names.push_back(Latin1ToUtf8Text(alias));
        for (const std::string& alias : others->pointerAliases)
            pointerNames.push_back(Latin1ToUtf8Text(alias));
    }
    // Size and align are null when the layout reported an error; the type and its members are
    // still listed.
    return {{"name", Latin1ToUtf8Text(entry.structure->name)},
            {"aliases", names},
            {"pointer_aliases", pointerNames},
            {"kind", KindName(*entry.structure)},
            {"size", layout.error.empty() ? nlohmann::ordered_json(layout.size) : nlohmann::ordered_json()},
            {"align", layout.error.empty() ? nlohmann::ordered_json(layout.align) : nlohmann::ordered_json()},
            {"members", members}};
}

// Appends one heading line, "struct NAME (SIZE bytes)" with "?" when the layout failed, then one
// line per member with its offset, size, type, name, array count and bit width.
void AppendText(std::string& out, const StructureCollector::Entry& entry, LayoutEngine& engine)
{
    const RecordLayout& layout = engine.Layout(*entry.structure);
    out += std::string(KindName(*entry.structure)) + " " + entry.structure->name + " (" +
           (layout.error.empty() ? std::to_string(layout.size) : std::string("?")) + " bytes)\n";
    for (const MemberInfo& m : Members(entry, engine)) {
        // A bit-field's place is "offset.bit", so a member at byte 4 starting at bit 3 shows as
        // "4.3"; without layout both columns show "?".
        std::string where = m.hasLayout ? std::to_string(m.offset) : "?";
        if (m.hasLayout && m.bitWidth >= 0)
            where += "." + std::to_string(m.bitOffset);
        const std::string size = m.hasLayout ? std::to_string(m.size) : "?";
        const std::string& type = m.type;
        const std::string count = (m.count ? "[" + std::to_string(m.count) + "]" : "") +
                                  (m.bitWidth >= 0 ? " : " + std::to_string(m.bitWidth) : "");
        char columns[48];
        // Each column is right-aligned to at least five characters: offset 8 and size 16 give "
        // 8    16  ", then for instance "BYTE name[16]".
        std::snprintf(columns, sizeof columns, "  %5s %5s  ", where.c_str(), size.c_str());
        out += columns + type + " " + m.name + count + "\n";
    }
}

// Parses the options, reads the headers through RunCliHeaders, lays out each named structure for
// the chosen target, writes text or JSON, and picks the exit status from the diagnostics and from
// how many types were shown.
int RunHeaders(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    bool json = false;
    bool withTypes = true;
    bool operandsOnly = false;
    // Without --target, layouts follow 32-bit Windows.
    LayoutTarget target = LayoutTarget::Win32;
    CliFrontEnd frontEnd;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string optionError;
        // The front-end options are offered first; when TakeFrontEndOption claims an argument, a
        // non-empty optionError is a usage error and nothing else looks at that argument.
        if (!operandsOnly && TakeFrontEndOption(args, i, args.size(), frontEnd, optionError)) {
            if (!optionError.empty())
                return UsageError(kName, optionError);
        } else if (!operandsOnly && arg == "--")
            operandsOnly = true;
        else if (!operandsOnly && (arg == "--target" || arg.compare(0, 9, "--target=") == 0)) {
            std::string value;
            if (arg == "--target") {
                if (i + 1 >= args.size())
                    return UsageError(kName, "--target needs win32, win64 or host");
                value = args[++i];
            } else {
                value = arg.substr(9);
            }
            if (!ParseLayoutTarget(value, target))
                return UsageError(kName, "bad --target '" + value + "': win32, win64 or host");
        } else if (!operandsOnly && arg == "--json")
            json = true;
        else if (!operandsOnly && arg == "--no-types")
            withTypes = false;
        else if (!operandsOnly && arg.size() > 1 && arg[0] == '-')
            return UsageError(kName, "unknown option '" + ShownName(arg) + "'");
        else
            files.push_back(arg);
    }
    if (files.empty())
        return UsageError(kName, "missing FILE.h");
    // The front end and target are checked together before any header is read, so a bad mix fails
    // with status 2 at once.
    const std::string problem = FrontEndProblem(frontEnd, target);
    if (!problem.empty())
        return UsageError(kName, problem);
    // CheckHeaderFiles reports its own messages; only the exit status is set here.
    if (!CheckHeaderFiles(kName, files))
        return CliUsage;

    CliHeaderRun run;
    // The registry gets the same target that the LayoutEngine below uses, before any header is
    // read into it.
    run.registry.SetTarget(target);
    RunCliHeaders(kName, files, withTypes, run, frontEnd);
    const StructureCollector& collector = run.collector;
    LayoutEngine engine(target, &run.registry);
    size_t shown = 0;
    std::string out;
    if (json) {
        nlohmann::ordered_json result = {{"types", nlohmann::ordered_json::array()},
                                         {"errors", nlohmann::ordered_json::array()}};
        // Typedef names are looked up by structure pointer; a structure missing from the map gets
        // empty alias arrays.
        const auto aliases = NamesOfStructures(run.registry);
        for (const auto& entry : collector.Entries()) {
            // Only entries that run.Named accepts are printed and counted in shown.
            if (run.Named(entry)) {
                const auto found = aliases.find(entry.structure.get());
                result["types"].push_back(TypeJson(entry, engine, found == aliases.end() ? nullptr : &found->second));
                ++shown;
            }
        }
        for (const auto& d : collector.Diagnostics())
            result["errors"].push_back({{"file", ShownName(d.path)},
                                        {"line", d.line > 0 ? nlohmann::ordered_json(d.line) : nlohmann::ordered_json()},
                                        {"message", Latin1ToUtf8Text(d.message)}});
        // The JSON is indented by two spaces and ends with a newline.
        out = result.dump(2) + "\n";
    } else {
        for (const auto& entry : collector.Entries()) {
            if (run.Named(entry)) {
                AppendText(out, entry, engine);
                ++shown;
            }
        }
        // In text mode the diagnostics are printed one by one, while out holds only the types.
        for (const auto& d : collector.Diagnostics())
            PrintHeaderDiagnostic(d);
    }
    // The output is written before the exit status is chosen, so types are printed even when the
    // run then reports errors.
    if (!WriteStandardOutput(kName, out))
        return CliUsage;
    // The compiler's warnings are shown but fail nothing.
    for (const auto& d : collector.Diagnostics()) {
        // Any diagnostic not starting with the nine characters "warning: ", such as "error: ...",
        // makes the exit status 1.
        if (d.message.compare(0, 9, "warning: ") != 0)
            return CliNothing;
    }
    // Headers that read cleanly but define nothing shown still give exit status 1, with a note.
    if (shown == 0) {
        std::fprintf(stderr, "orbvane-cli headers: the headers define no structure or union\n");
        return CliNothing;
    }
    return CliOk;
}

// A namespace-scope object that registers the command's name, usage line, one-line summary, help
// text and runner.
const CliRegistration registration(
    kName, "[--json] [--no-types] [--compiler [-I DIR]...] [--target win32|win64|host] [--] FILE.h...",
    "Prints the structures and unions the headers define, with the offset and size of every member.",
    "The shipped Types.h (structs/Types.h in the program folder) is read first, as the program\n"
    "does at start-up, so that its scalar names (BYTE, WORD, DWORD, ...) serve the headers; the\n"
    "headers are then read in the order given, each one's names serving those after it.\n"
    "Structures are laid out as the target's compiler lays them out: natural alignment,\n"
    "#pragma pack and __attribute__((packed)), bit-fields in units of their type.\n"
    "A declaration that cannot be read is reported with its file and line and left out;\n"
    "the rest of the header is read. Errors go to standard error (in the JSON form, to \"errors\").\n"
    "\n"
    "With --compiler the headers are read by the C compiler (libclang) instead: each one on its\n"
    "own, with everything it includes, for the target's Windows ABI (mingw-w64 flavour, Microsoft\n"
    "bit-fields) or the host's; sizes, offsets and bit positions are the compiler's. Its include\n"
    "folders are the -I folders in order, then the shipped structs folder. A header that includes\n"
    "<windows.h> needs mingw-w64's headers: -I /usr/share/mingw-w64/include (Debian's\n"
    "mingw-w64-common). Every structure of the header and of what it includes is listed.\n"
    "\n"
    "Options:\n"
    "  --json       JSON: types (name, aliases (its typedef names), pointer_aliases (typedef names\n"
    "               of a pointer to it, such as PIMAGE_NT_HEADERS64: not the structure itself),\n"
    "               kind, size, align, members with name, type, count, pointer,\n"
    "               unsigned, offset, size, and bits and bit_offset for bit-fields) and errors\n"
    "               (file, line, message); header bytes as Latin-1\n"
    "  --target T   win32 (the default: 32-bit Windows) or win64 (64-bit Windows); with\n"
    "               --compiler also host (this machine)\n"
    "  --compiler   read the headers with the C compiler (needs a build with libclang)\n"
    "  -I DIR       with --compiler: search DIR for included headers (also -IDIR; repeatable)\n"
    "  --no-types   do not read the shipped Types.h first\n"
    "  --           the arguments after it are headers, even when they start with '-'\n"
    "  -h, --help   this help\n"
    "\n"
    "Exit status: 0 structures were found and the headers read without error; 1 the headers had\n"
    "errors or define nothing; 2 bad arguments, a header that is missing, unreadable or not\n"
    "a regular file, or --compiler in a build without the compiler front end.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli headers structs/PortableExecutable.h\n"
    "  orbvane-cli headers --json --no-types my_types.h my_structs.h\n"
    "  orbvane-cli headers --compiler --target win64 --json -I /usr/share/mingw-w64/include pe.h\n",
    RunHeaders);

} // namespace

}  // namespace orbvane
