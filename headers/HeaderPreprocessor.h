#pragma once

#include "headers/CExpression.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orbvane {

// Turns a header into the text the header lexer reads: acts on conditional directives with
// C's rules, substitutes object-like macros, inserts included headers, passes "#pragma" lines
// on and blanks every other directive line. Every line of a file keeps its number: lines that
// are dropped leave an empty line, and an inserted header is framed by "#line" markers that
// name the file and line that follow. One preprocessor serves one header run: the header and
// everything it includes share the include folders and the macro table.
class HeaderPreprocessor {
public:
    struct Diagnostic {
        std::string path;
        int line = 0;
        std::string message;
    };

    void AddIncludeFolder(const std::string& folder);
    // Defines a macro as "#define name text" would.
    void Define(const std::string& name, const std::string& text);

    // Appends the preprocessed text of the file at path to output; never throws.
    // A file that cannot be opened adds nothing; a read error ends the input.
    void Preprocess(const std::string& path, std::string& output);

    // The text stored for a macro (white space runs made one space, comments removed), or
    // nullptr when it is not defined. Function-like macros store their parameter list too.
    const std::string* MacroText(const std::string& name) const;

    // The value a condition sees for the name: the macro's text substituted and evaluated;
    // 0 when it is undefined or its text is no expression. Fails only for an empty name.
    bool LookupMacro(const std::string& name, uint32_t& value) const;

    // What a condition could not evaluate, with file and line; the run goes on.
    const std::vector<Diagnostic>& Diagnostics() const { return diagnostics_; }

    // Object-like macros substituted into one line of text; inBlockComment carries a
    // comment that runs over several lines.
    std::string SubstituteLine(const std::string& line, bool& inBlockComment) const;

    // Empty, or which bound of the run was reached and where, with the include chain: the
    // includes it stopped are missing from the output, and the caller must say so.
    const std::string& LimitReached() const { return limitReached_; }

private:
    struct Macro {
        std::string text;
        bool functionLike = false;
    };

    void PreprocessText(const std::string& path, const std::string& text, std::string& output);
    void DefineDirective(const std::string& argument);
    void Undefine(const std::string& argument);
    void Include(const std::string& argument, std::string& output);
    bool ConditionHolds(const std::string& argument, const std::string& path, int line);
    bool IsDefinedName(const std::string& argument) const;
    bool Evaluate(const std::string& text, int64_t& value, std::string& error) const;
    void Expand(const std::vector<ExprToken>& tokens, std::vector<ExprToken>& out,
                std::unordered_set<std::string>& active, int depth, bool& truncated) const;
    void SubstituteText(const std::string& text, std::string& out, std::unordered_set<std::string>& active,
                        int depth, bool& inBlockComment) const;

    std::vector<std::string> includeFolders_;
    std::unordered_map<std::string, Macro> macros_;
    std::vector<Diagnostic> diagnostics_;
    // Canonical paths of the files being read, outermost first: an include of
    // one of them would never end.
    std::vector<std::string> openFiles_;
    // Files and bytes read so far in this run; they bound the work a header can
    // ask for by including the same files over and over.
    int filesRead_ = 0;
    std::size_t bytesRead_ = 0;
    std::string limitReached_;
    void NoteLimit(const std::string& what, const std::string& path);
};

}  // namespace orbvane
