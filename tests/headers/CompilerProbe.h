#pragma once
// Asks the clang executable itself (not libclang) what a header's layouts are: compiles a
// probe that stores sizeof/offsetof values in globals, and reads them from the emitted IR;
// bit positions come from the compiler's own record-layout dump. Tests compare the compiler
// front end with this, an independent run of the compiler.
#include "tests/support/ScratchDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace orbvane::test {

using ScratchFolder = orbvane::ScratchDir;

// The clang executable on PATH, or empty.
inline std::string ClangExecutable()
{
    for (const char* name : {"clang", "clang-14", "clang-15", "clang-16"}) {
        const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            return name;
    }
    return std::string();
}

inline std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

struct ProbeResult {
    bool ok = false;
    std::string log;
    std::map<std::string, long long> values;      // probe name -> value
    std::map<std::string, long long> bitPositions;  // "Record.member" -> bit from the record's start
};

// compilerArgs: target and flags as the front end's; probes: name -> constant C expression.
inline ProbeResult ProbeLayouts(const ScratchFolder& dir, const std::string& header, const std::string& compilerArgs,
                                const std::vector<std::pair<std::string, std::string>>& probes)
{
    ProbeResult result;
    std::string source = "#include \"" + header + "\"\n#include <stddef.h>\n";
    for (const auto& [name, expression] : probes)
        source += "unsigned long long probe_" + name + " = (unsigned long long)(" + expression + ");\n";
    const std::string probe = dir.write("probe.c", source);
    const std::string ir = dir.file("probe.ll");
    int status = 0;
    result.log = RunCommand(ClangExecutable() + " " + compilerArgs + " -w -S -emit-llvm -o '" + ir + "' '" + probe +
                                "' -Xclang -fdump-record-layouts 2>&1",
                            status);
    if (status != 0)
        return result;
    std::ifstream in(ir);
    std::stringstream text;
    text << in.rdbuf();
    const std::string irText = text.str();
    const std::regex global(R"(@probe_(\w+) = [^\n]*global i64 (-?\d+))");
    for (auto it = std::sregex_iterator(irText.begin(), irText.end(), global); it != std::sregex_iterator(); ++it)
        result.values[(*it)[1]] = std::stoll((*it)[2]);
    // "*** Dumping AST Record Layout" blocks: "0 | struct NAME", then "BYTE:FIRST-LAST | TYPE NAME"
    // for each bit-field of that record (nested records are indented further and skipped).
    std::istringstream dump(result.log);
    std::string line, record;
    const std::regex head(R"(^\s+0 \| (?:struct|union) (\w+)$)");
    const std::regex bits(R"(^\s+(\d+):(\d+)-(\d+) \|   \S.* (\w+)$)");
    std::smatch m;
    while (std::getline(dump, line)) {
        if (std::regex_match(line, m, head))
            record = m[1];
        else if (!record.empty() && std::regex_match(line, m, bits))
            result.bitPositions[record + "." + std::string(m[4])] = std::stoll(m[1]) * 8 + std::stoll(m[2]);
    }
    result.ok = true;
    return result;
}

}  // namespace orbvane::test
