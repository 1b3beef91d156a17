#pragma once
// YARA rule files compiled by libyara, ready for any number of scans (from any thread).
// Where the program was built without libyara, compiling fails with YaraMissingReason().
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

// Whether libyara is built in, and what to tell a user when it is not.
bool YaraAvailable();
std::string YaraMissingReason();

// One diagnostic of the compiler: file, line (0 when none) and text.
struct YaraDiagnostic {
    std::string path;
    int line = 0;
    std::string message;
    bool warning = false;
    // "path:line: message" ("warning: " before the message for warnings), the form compilers
    // and the output pane's links use.
    std::string Text() const;
};

class YaraRules {
public:
    ~YaraRules();
    YaraRules(const YaraRules&) = delete;
    YaraRules& operator=(const YaraRules&) = delete;

    // Compiles the files in order into one set of rules, each in the default namespace as
    // the yara tool does. Null when a file cannot be read or holds an error: every file is
    // still checked, so that one run reports every file's errors. Warnings go to
    // diagnostics too, with compiled rules.
    static std::shared_ptr<YaraRules> Compile(const std::vector<std::string>& paths,
                                              std::vector<YaraDiagnostic>& diagnostics);
    // The same from rule text, named by path in diagnostics (scripts and tests).
    static std::shared_ptr<YaraRules> CompileText(const std::string& text, const std::string& path,
                                                  std::vector<YaraDiagnostic>& diagnostics);

    // The libyara rules (a YR_RULES*), for the scanner.
    void* Handle() const { return rules_; }
    int RuleCount() const { return ruleCount_; }

private:
    friend struct YaraRulesMaker;
    explicit YaraRules(void* rules, int ruleCount) : rules_(rules), ruleCount_(ruleCount) {}
    void* rules_;
    int ruleCount_;
};

}  // namespace orbvane
