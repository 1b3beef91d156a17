// orbvane-cli yara: YARA rules over files and folders, one line per string match.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"

#include "analysis/YaraPathScan.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace orbvane {

namespace {

// The command's name, the prefix of every message and the name of the output buffer.
const char kName[] = "yara";

// Lowercase hexadecimal with a 0x prefix, as in 26 giving "0x1a". The 24-byte buffer holds the
// longest result: "0x", 16 digits and the terminator, 19 bytes.
std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", (unsigned long long)value);
    return text;
}

// Two lowercase digits per byte, high half first, so the bytes 0x41 0x42 give "4142". Reading each
// byte as unsigned char keeps bytes at 0x80 and above from turning negative and indexing before
// digits.
std::string HexBytes(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Collects the results of one scan. Text lines go into out_ as each file reports; JSON is built up
// and written once. ScanPaths is called before Finish, and Finish once.
class YaraRun {
public:
    YaraRun(const YaraRules& rules, bool json) : rules_(rules), json_(json), out_(kName) {}

    // The paths named on the command line, files or folders walked below (the walk the Find
    // in Folders window uses too).
    void ScanPaths(const std::vector<std::string>& paths)
    {
        // cancel_ is never set, so the walk always runs to its end; Report is called once per
        // scanned path.
        ScanPathsWithYara(rules_, paths, cancel_,
                          [this](const std::string& path, const YaraScanResult& result) { Report(path, result); });
    }

    // Precedence of the exit status: a failed output write, then any path that could not be
    // scanned, then whether any rule matched.
    int Finish()
    {
        if (json_) {
            // The JSON document is written only here, after every path has been scanned, with
            // matches before errors.
            nlohmann::ordered_json document = {{"matches", matchesJson_}, {"errors", errorsJson_}};
            out_ << document.dump(2) << '\n';
        }
        if (!out_.Finish())
            return CliUsage;
        if (failed_)
            return CliUsage;
        return matched_ ? CliOk : CliNothing;
    }

private:
    // Any single unreadable path makes the whole run end in CliUsage, though later paths are still
    // scanned and listed.
    void Error(const std::string& path, const std::string& reason)
    {
        failed_ = true;
        std::fprintf(stderr, "orbvane-cli %s: %s\n", kName, CannotRead(path, reason).c_str());
        if (json_)
            errorsJson_.push_back({{"path", ShownName(path)}, {"message", ValidUtf8(reason)}});
    }

    // Warnings go to standard error whatever the status. A status other than Done reports an error
    // and skips the matches. matched_ is set by any matching rule, even one without string
    // matches.
    void Report(const std::string& path, const YaraScanResult& result)
    {
        for (const std::string& warning : result.warnings)
            std::fprintf(stderr, "orbvane-cli %s: %s: %s\n", kName, ShownName(path).c_str(), warning.c_str());
        if (result.status != YaraScanStatus::Done) {
            Error(path, result.error);
            return;
        }
        for (const YaraRuleMatch& match : result.matches) {
            matched_ = true;
            if (json_) {
                nlohmann::ordered_json strings = nlohmann::ordered_json::array();
                for (const YaraStringMatch& s : match.strings)
                    strings.push_back({{"id", s.id}, {"offset", s.offset}, {"length", s.length},
                                       {"data", HexBytes(s.data)}});
                matchesJson_.push_back({{"path", ShownName(path)}, {"rule", match.rule},
                                        {"namespace", match.ruleNamespace}, {"tags", match.tags},
                                        {"strings", strings}});
                continue;
            }
            // A rule that matched without string matches gives one line, "RULE PATH".
            if (match.strings.empty()) {
                out_ << match.rule << ' ' << ShownName(path) << '\n';
                continue;
            }
            // One line per string match, such as "packer sample.exe:0x1a:$a".
            for (const YaraStringMatch& s : match.strings)
                out_ << match.rule << ' ' << ShownName(path) << ':' << Hex(s.offset) << ':' << s.id << '\n';
        }
    }

    // A reference, so the compiled rules must outlive the run; RunYara keeps them alive in its
    // shared_ptr for the run's whole length.
    const YaraRules& rules_;
    const bool json_;
    OutputBuffer out_;
    const std::atomic<bool> cancel_{false};
    nlohmann::ordered_json matchesJson_ = nlohmann::ordered_json::array();
    nlohmann::ordered_json errorsJson_ = nlohmann::ordered_json::array();
    bool matched_ = false;
    bool failed_ = false;
};

int RunYara(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    bool json = false;
    std::vector<std::string> before, after;
    bool split = false;
    // After "--", every argument goes to after, even "--json" or names starting with '-'.
    for (const std::string& a : args) {
        if (split)
            after.push_back(a);
        else if (a == "--")
            split = true;
        else if (a == "--json")
            json = true;
        else if (a.size() > 1 && a[0] == '-')
            return UsageError(kName, "unknown option '" + ShownName(a) + "'");
        else
            before.push_back(a);
    }
    // Without "--", the last plain argument is the one path: "a.yar b.yar x.exe" gives rules a.yar
    // and b.yar and path x.exe. A single argument leaves rules empty, so "missing RULES" follows.
    std::vector<std::string> rules = before, paths = after;
    if (!split) {
        if (!before.empty()) {
            paths.assign(1, before.back());
            rules.pop_back();
        }
    }
    if (rules.empty())
        return UsageError(kName, "missing RULES");
    if (paths.empty())
        return UsageError(kName, "missing PATH after the rules");
    // Checked after the argument errors, so bad arguments are reported as such even in a build
    // without libyara.
    if (!YaraAvailable())
        return InputError(kName, YaraMissingReason());

    std::vector<YaraDiagnostic> diagnostics;
    // Diagnostics are printed whether or not compiling succeeded; a null result means the rules
    // did not compile.
    const std::shared_ptr<YaraRules> compiled = YaraRules::Compile(rules, diagnostics);
    for (const YaraDiagnostic& d : diagnostics)
        std::fprintf(stderr, "%s\n", d.Text().c_str());
    if (!compiled)
        return InputError(kName, "the rules did not compile");

    YaraRun run(*compiled, json);
    run.ScanPaths(paths);
    return run.Finish();
}

const CliRegistration registration(
    kName, "[--json] RULES... [--] PATH...",
    "Scans files, and every file below folders, with YARA rules; one line per string match.",
    "RULES are YARA rule files, compiled together. Without '--' the last argument is the one\n"
    "PATH; with '--' every argument before it is a rule file and every one after it a PATH.\n"
    "A PATH that is a folder is walked below, names in byte order (links to folders are not\n"
    "followed). Each file is scanned whole, as the yara tool scans it.\n"
    "\n"
    "Each string match of a matching rule is printed as\n"
    "  RULE PATH:OFFSET:STRING-ID     (OFFSET in hexadecimal, 0x1a, as yara -s prints it)\n"
    "and a rule that matched without string matches as 'RULE PATH'. Compile errors and\n"
    "warnings go to standard error as 'path:line: message'.\n"
    "\n"
    "Options:\n"
    "  --json       one JSON document: {\"matches\": [{path, rule, namespace, tags, strings:\n"
    "               [{id, offset, length, data (hex, at most the first 512 bytes)}]}],\n"
    "               \"errors\": [{path, message}]}\n"
    "  --           ends the rule files; the arguments after it are PATHs\n"
    "  -h, --help   this help\n"
    "\n"
    "Exit status: 0 a rule matched; 1 no rule matched; 2 bad arguments, rules that do not\n"
    "compile, or a PATH or a file below it that could not be scanned (the others are still\n"
    "scanned and listed), or a build without libyara.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli yara packers.yar sample.exe\n"
    "  orbvane-cli yara --json packers.yar loaders.yar -- ~/samples sample.exe\n",
    RunYara);

}  // namespace

}  // namespace orbvane
