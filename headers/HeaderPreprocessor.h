#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace orbvane {

// Turns a header into the text the header lexer reads: acts on conditional
// directives, inserts included headers and drops every other directive line.
// Macros never replace text; they only decide conditions. One preprocessor
// serves one header run: the header and everything it includes share the
// include folders and the macro table.
class HeaderPreprocessor {
public:
    void AddIncludeFolder(const std::string& folder);

    // Appends the preprocessed text of the file at path to output; never throws.
    // A file that cannot be opened adds nothing; a read error ends the input.
    void Preprocess(const std::string& path, std::string& output);

    // The table key of a macro name. Names with equal keys are the same macro.
    static uint32_t MacroKey(const std::string& name);

    // The text stored for a macro, or nullptr when it is not defined.
    const std::string* MacroText(const std::string& name) const;

    // The value a condition sees: 0 when undefined, otherwise the decimal number
    // at the start of the definition ("1" is 1, "0x10" is 0, "2+3" is 2).
    // Fails only for an empty name.
    bool LookupMacro(const std::string& name, uint32_t& value) const;

    // Empty, or which bound of the run was reached and where, with the include chain: the
    // includes it stopped are missing from the output, and the caller must say so.
    const std::string& LimitReached() const { return limitReached_; }

private:
    void PreprocessText(const std::string& text, std::string& output);
    void Define(const std::string& argument);
    void Undefine(const std::string& argument);
    void Include(const std::string& argument, std::string& output);
    bool ConditionHolds(const std::string& argument, bool holdsWhenZero) const;

    std::vector<std::string> includeFolders_;
    std::unordered_map<uint32_t, std::string> macros_;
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
