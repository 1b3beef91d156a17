/*
 * Compiles YARA rule files or text into a shared YaraRules and reports libyara's errors and
 * warnings as YaraDiagnostic entries. Without ORBVANE_HAVE_YARA each compile adds one diagnostic
 * with the missing reason and returns null. With it, each compile first makes sure libyara is
 * initialised; a Compiler then wraps one libyara compiler whose callback feeds a CompilerSink, and
 * errors are found by comparing the sink's count before and after each addition. Finish takes the
 * compiled rules and counts them, and the YaraRules destroys them when it goes.
 */
#include "analysis/YaraRules.h"

#include "analysis/YaraLibrary.h"

#ifdef ORBVANE_HAVE_YARA
#include "document/RegularFile.h"

#include <yara.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orbvane {

std::string YaraDiagnostic::Text() const
{
    std::string text = path;
    // A line of 0 adds no number: e.g. "a.yar:3: warning: x" with a line, "a.yar: x" without.
    if (line > 0)
        text += ":" + std::to_string(line);
    return text + ": " + (warning ? "warning: " : "") + message;
}

YaraRules::~YaraRules()
{
#ifdef ORBVANE_HAVE_YARA
    if (rules_)
        yr_rules_destroy(static_cast<YR_RULES*>(rules_));
#endif
}

#ifndef ORBVANE_HAVE_YARA

bool YaraAvailable() { return false; }
std::string YaraMissingReason() { return "YARA rules are not available: this build has no libyara (libyara-dev)"; }
bool InitialiseYara() { return false; }

std::shared_ptr<YaraRules> YaraRules::Compile(const std::vector<std::string>& paths,
                                              std::vector<YaraDiagnostic>& diagnostics)
{
    diagnostics.push_back({paths.empty() ? std::string() : paths.front(), 0, YaraMissingReason(), false});
    return nullptr;
}

std::shared_ptr<YaraRules> YaraRules::CompileText(const std::string&, const std::string& path,
                                                  std::vector<YaraDiagnostic>& diagnostics)
{
    diagnostics.push_back({path, 0, YaraMissingReason(), false});
    return nullptr;
}

#else

bool YaraAvailable() { return true; }
std::string YaraMissingReason() { return {}; }

bool InitialiseYara()
{
    // Static state with call_once: yr_initialize runs once whichever threads call, and a failure
    // is remembered, never retried.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = yr_initialize() == ERROR_SUCCESS; });
    return ok;
}

struct YaraRulesMaker {
    // Wraps the compiled rules and their count in a shared YaraRules, which then owns them.
    static std::shared_ptr<YaraRules> Make(YR_RULES* rules, int count)
    {
        return std::shared_ptr<YaraRules>(new YaraRules(rules, count));
    }
};

namespace {

struct CompilerSink {
    std::vector<YaraDiagnostic>* diagnostics;
    std::string path;  // the file being added, for messages libyara gives without one
    int errors = 0;
};

void OnCompilerMessage(int level, const char* fileName, int line, const YR_RULE*, const char* message, void* user)
{
    auto* sink = static_cast<CompilerSink*>(user);
    const bool warning = level == YARA_ERROR_LEVEL_WARNING;
    if (!warning)
        ++sink->errors;
    // A missing or empty file name falls back to the file being added; a null message becomes
    // "error".
    sink->diagnostics->push_back({fileName && *fileName ? fileName : sink->path, line, message ? message : "error",
                                  warning});
}

struct Compiler {
    YR_COMPILER* handle = nullptr;
    CompilerSink sink;
    explicit Compiler(std::vector<YaraDiagnostic>& diagnostics)
    {
        sink.diagnostics = &diagnostics;
        // On failure handle stays null, which each caller checks before use.
        if (yr_compiler_create(&handle) != ERROR_SUCCESS)
            handle = nullptr;
        else
            yr_compiler_set_callback(handle, OnCompilerMessage, &sink);
    }
    ~Compiler()
    {
        if (handle)
            yr_compiler_destroy(handle);
    }
    // False when the file cannot be read or does not compile; the compiler is then spent.
    bool AddFile(const std::string& path)
    {
        sink.path = path;
        struct stat info {};
        std::string error;
        const int fd = OpenRegularFile(path, info, error);
        if (fd < 0) {
            sink.diagnostics->push_back({path, 0, "cannot read the rules: " + error, false});
            return false;
        }
        const int before = sink.errors;
        // The return value is not read: errors are found from the sink's count, which the callback
        // raises.
        yr_compiler_add_fd(handle, fd, nullptr, path.c_str());
        ::close(fd);
        // True only when this file added no error; warnings do not count.
        return sink.errors == before;
    }
};

std::shared_ptr<YaraRules> Finish(Compiler& compiler, std::vector<YaraDiagnostic>& diagnostics)
{
    YR_RULES* rules = nullptr;
    // Any failure here is reported as out of memory, against the last file added.
    if (yr_compiler_get_rules(compiler.handle, &rules) != ERROR_SUCCESS || !rules) {
        diagnostics.push_back({compiler.sink.path, 0, "out of memory while compiling the rules", false});
        return nullptr;
    }
    int count = 0;
    const YR_RULE* rule;
    // yr_rules_foreach expands to a loop, and the statement after it counts each rule.
    yr_rules_foreach(rules, rule)++ count;
    return YaraRulesMaker::Make(rules, count);
}

bool Ready(std::vector<YaraDiagnostic>& diagnostics, const std::string& path)
{
    if (InitialiseYara())
        return true;
    diagnostics.push_back({path, 0, "libyara could not start (out of memory)", false});
    return false;
}

}  // namespace

std::shared_ptr<YaraRules> YaraRules::Compile(const std::vector<std::string>& paths,
                                              std::vector<YaraDiagnostic>& diagnostics)
{
    // The first path names the diagnostic when libyara cannot start.
    if (!Ready(diagnostics, paths.empty() ? std::string() : paths.front()))
        return nullptr;
    if (paths.empty()) {
        diagnostics.push_back({std::string(), 0, "no rule files", false});
        return nullptr;
    }
    Compiler compiler(diagnostics);
    if (!compiler.handle)
        return nullptr;
    bool ok = true;
    for (const std::string& path : paths) {
        if (ok) {
            ok = compiler.AddFile(path);
        } else {
            // libyara cannot take more rules after an error: the rest are checked each on
            // its own compiler, only for their diagnostics.
            Compiler check(diagnostics);
            if (check.handle)
                check.AddFile(path);
        }
    }
    // Rules are returned only when every file compiled on the one compiler.
    return ok ? Finish(compiler, diagnostics) : nullptr;
}

std::shared_ptr<YaraRules> YaraRules::CompileText(const std::string& text, const std::string& path,
                                                  std::vector<YaraDiagnostic>& diagnostics)
{
    if (!Ready(diagnostics, path))
        return nullptr;
    Compiler compiler(diagnostics);
    if (!compiler.handle)
        return nullptr;
    // Messages that carry no file name are put against path.
    compiler.sink.path = path;
    const int before = compiler.sink.errors;
    // A null namespace puts the rules in libyara's default namespace.
    yr_compiler_add_string(compiler.handle, text.c_str(), nullptr);
    if (compiler.sink.errors != before)
        return nullptr;
    return Finish(compiler, diagnostics);
}

#endif

}  // namespace orbvane
