#include "headers/HeaderPreprocessor.h"

#include "headers/HeaderPreprocessorDirective.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace orbvane {

namespace {

// Nesting of includes beyond any real header, and the files and bytes one run
// may read; together with the open-file check they keep a hostile set of
// headers from recursing or multiplying without end.
// The bytes bound the memory of the whole run too: the extractor needs about a hundred times
// the text it reads (measured: 0.5 MiB of structures took 200 MB), so 8 MiB of headers, far
// more than any real set, stays near a gigabyte.
constexpr std::size_t kMaxIncludeDepth = 64;
constexpr int kMaxFilesPerRun = 10000;
constexpr std::size_t kMaxBytesPerRun = std::size_t(8) << 20;
// Longest joined include path that is tried.
constexpr std::size_t kMaxIncludePath = 4096;
// Macros that expand into macros: nesting and growth beyond any real header end the
// substitution, so that "#define A B B" chains cannot multiply a line without end.
constexpr int kMaxExpansionDepth = 64;
constexpr std::size_t kMaxExpandedLine = std::size_t(1) << 20;
constexpr std::size_t kMaxExpandedTokens = 100000;

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string CanonicalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// Reads the whole file; a read error keeps what was read before it.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size < (std::uintmax_t(1) << 32))
        text.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    return true;
}

// One #if group of a file: whether the enclosing text is taken, whether a
// branch of the group was taken already, and whether the current one is.
struct ConditionalGroup {
    bool parentActive;
    bool anyTaken;
    bool active;
};

// The "#line" marker that tells the lexer which file and line the next line is.
std::string LineMarker(int line, const std::string& path)
{
    std::string quoted;
    for (char c : path) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += (c == '\n' || c == '\r') ? '?' : c;
    }
    return "#line " + std::to_string(line) + " \"" + quoted + "\"\n";
}

// The text with comments removed and every run of white space made one space.
std::string NormalisedText(const std::string& text)
{
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
            break;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 1;
            space = true;
            continue;
        }
        if (c == '"' || c == '\'') {
            if (space && !out.empty())
                out += ' ';
            space = false;
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c)
                j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, text.size());
            out.append(text, i, j - i);
            i = j - 1;
            continue;
        }
        if (IsLineSpace(c) || c == '\v') {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

}  // namespace

void HeaderPreprocessor::AddIncludeFolder(const std::string& folder) { includeFolders_.push_back(folder); }

void HeaderPreprocessor::Define(const std::string& name, const std::string& text)
{
    macros_[name] = Macro{NormalisedText(text), false};
}

const std::string* HeaderPreprocessor::MacroText(const std::string& name) const
{
    const auto entry = macros_.find(name);
    return entry == macros_.end() ? nullptr : &entry->second.text;
}

bool HeaderPreprocessor::LookupMacro(const std::string& name, uint32_t& value) const
{
    if (name.empty())
        return false;
    int64_t result = 0;
    std::string error;
    value = macros_.count(name) && Evaluate(name, result, error) ? uint32_t(result) : 0;
    return true;
}

void HeaderPreprocessor::Preprocess(const std::string& path, std::string& output)
{
    if (!IsRegularFile(path))  // devices and pipes could be read for ever
        return;
    const std::string canonical = CanonicalPath(path);
    if (std::find(openFiles_.begin(), openFiles_.end(), canonical) != openFiles_.end())
        return;  // an include guard's work, done for headers without one: not a limit
    if (openFiles_.size() >= kMaxIncludeDepth) {
        NoteLimit("includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep", path);
        return;
    }
    if (filesRead_ >= kMaxFilesPerRun) {
        NoteLimit("more than " + std::to_string(kMaxFilesPerRun) + " files read", path);
        return;
    }
    if (bytesRead_ >= kMaxBytesPerRun) {
        NoteLimit("more than " + std::to_string(kMaxBytesPerRun >> 20) + " MiB of headers read", path);
        return;
    }
    std::string text;
    if (!ReadFile(path, text))
        return;
    ++filesRead_;
    bytesRead_ += text.size();
    openFiles_.push_back(canonical);
    output.reserve(output.size() + text.size());
    PreprocessText(path, text, output);
    openFiles_.pop_back();
}

void HeaderPreprocessor::NoteLimit(const std::string& what, const std::string& path)
{
    if (!limitReached_.empty())
        return;  // the first says where it began; the rest follow from it
    limitReached_ = "stopped including at '" + path + "' (" + what + ")";
    for (auto it = openFiles_.rbegin(); it != openFiles_.rend(); ++it)
        limitReached_ += ", included from '" + *it + "'";
    limitReached_ += ": the structures of the files not read are missing";
}

void HeaderPreprocessor::PreprocessText(const std::string& path, const std::string& text, std::string& output)
{
    std::vector<ConditionalGroup> groups;
    const auto active = [&groups] { return groups.empty() || groups.back().active; };
    bool inBlockComment = false;

    std::size_t lineStart = 0;
    int lineNumber = 0;
    while (lineStart < text.size()) {
        ++lineNumber;
        const std::size_t lineFeed = text.find('\n', lineStart);
        const std::size_t next = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
        std::size_t lineEnd = lineFeed == std::string::npos ? text.size() : lineFeed;
        if (lineFeed != std::string::npos && lineEnd > lineStart && text[lineEnd - 1] == '\r')
            --lineEnd;
        const std::size_t begin = lineStart;
        lineStart = next;

        std::size_t first = begin;
        while (first < lineEnd && IsLineSpace(text[first]))
            ++first;
        if (inBlockComment || first == lineEnd || text[first] != '#') {
            if (active())
                output += SubstituteLine(text.substr(begin, lineEnd - begin), inBlockComment);
            output.push_back('\n');
            continue;
        }

        // A directive's comment may run on: the lines it covers stay comment.
        std::string directiveLine = text.substr(first, lineEnd - first);
        for (std::size_t at = directiveLine.find("/*"); at != std::string::npos;) {
            const std::size_t close = directiveLine.find("*/", at + 2);
            if (close == std::string::npos) {
                inBlockComment = true;
                directiveLine.erase(at);
                break;
            }
            at = directiveLine.find("/*", close + 2);
        }

        const HeaderDirective directive = ClassifyDirective(directiveLine.data(), directiveLine.size());
        bool keepLine = false;
        switch (directive.kind) {
        case DirectiveKind::If:
        case DirectiveKind::Ifdef:
        case DirectiveKind::Ifndef: {
            const bool parentActive = active();
            bool holds = false;
            if (parentActive) {
                if (directive.kind == DirectiveKind::If)
                    holds = ConditionHolds(directive.argument, path, lineNumber);
                else
                    holds = IsDefinedName(directive.argument) == (directive.kind == DirectiveKind::Ifdef);
            }
            groups.push_back({parentActive, holds, holds});
            break;
        }
        case DirectiveKind::Elif:
            if (!groups.empty()) {
                ConditionalGroup& group = groups.back();
                group.active = group.parentActive && !group.anyTaken &&
                               ConditionHolds(directive.argument, path, lineNumber);
                group.anyTaken = group.anyTaken || group.active;
            }
            break;
        case DirectiveKind::Else:
            if (!groups.empty()) {
                ConditionalGroup& group = groups.back();
                group.active = group.parentActive && !group.anyTaken;
                group.anyTaken = group.anyTaken || group.active;
            }
            break;
        case DirectiveKind::Endif:
            if (!groups.empty())
                groups.pop_back();
            break;
        case DirectiveKind::Define:
            if (active())
                DefineDirective(directive.argument);
            break;
        case DirectiveKind::Undef:
            if (active())
                Undefine(directive.argument);
            break;
        case DirectiveKind::Include:
            if (active()) {
                std::string included;
                Include(directive.argument, included);
                if (!included.empty()) {
                    output += included;
                    output += LineMarker(lineNumber + 1, path);
                    continue;
                }
            }
            break;
        case DirectiveKind::Pragma:
            // "#pragma pack" decides layouts: the declaration reader needs it where it stands.
            keepLine = active();
            break;
        case DirectiveKind::None:
            break;
        }
        if (keepLine)
            output += "#pragma" + directive.argument;
        output.push_back('\n');
    }
}

bool HeaderPreprocessor::IsDefinedName(const std::string& argument) const
{
    std::size_t i = 0;
    while (i < argument.size() && IsLineSpace(argument[i]))
        ++i;
    std::size_t end = i;
    while (end < argument.size() && IsNameChar(argument[end]))
        ++end;
    return end > i && macros_.count(argument.substr(i, end - i)) != 0;
}

bool HeaderPreprocessor::ConditionHolds(const std::string& argument, const std::string& path, int line)
{
    int64_t value = 0;
    std::string error;
    if (!Evaluate(argument, value, error)) {
        // C makes this an error; the group is not taken and the user is told why.
        diagnostics_.push_back({path, line, "the condition '" + NormalisedText(argument) +
                                                "' cannot be evaluated (" + error + "); its lines are left out"});
        return false;
    }
    return value != 0;
}

bool HeaderPreprocessor::Evaluate(const std::string& text, int64_t& value, std::string& error) const
{
    std::vector<ExprToken> tokens;
    if (!TokenizeExpression(text, tokens, error))
        return false;
    // "defined X" and "defined(X)" are answered before any substitution.
    std::vector<ExprToken> resolved;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != ExprToken::Name || tokens[i].text != "defined") {
            resolved.push_back(tokens[i]);
            continue;
        }
        std::size_t j = i + 1;
        const bool parenthesised = j < tokens.size() && tokens[j].text == "(";
        if (parenthesised)
            ++j;
        if (j >= tokens.size() || tokens[j].kind != ExprToken::Name) {
            error = "'defined' without a name";
            return false;
        }
        const bool defined = macros_.count(tokens[j].text) != 0;
        if (parenthesised) {
            if (j + 1 >= tokens.size() || tokens[j + 1].text != ")") {
                error = "')' expected after 'defined(" + tokens[j].text + "'";
                return false;
            }
            ++j;
        }
        resolved.push_back({ExprToken::Number, defined ? "1" : "0"});
        i = j;
    }
    std::vector<ExprToken> expanded;
    std::unordered_set<std::string> activeNames;
    bool truncated = false;
    Expand(resolved, expanded, activeNames, 0, truncated);
    if (truncated) {
        error = "its macros expand without end";
        return false;
    }
    // Names left after substitution are 0, as in C.
    return EvaluateWholeExpression(
        expanded,
        [](const std::string&, int64_t& v) {
            v = 0;
            return true;
        },
        value, error);
}

void HeaderPreprocessor::Expand(const std::vector<ExprToken>& tokens, std::vector<ExprToken>& out,
                                std::unordered_set<std::string>& active, int depth, bool& truncated) const
{
    for (const ExprToken& token : tokens) {
        if (out.size() > kMaxExpandedTokens || depth > kMaxExpansionDepth) {
            truncated = true;
            return;
        }
        const auto macro = token.kind == ExprToken::Name ? macros_.find(token.text) : macros_.end();
        if (macro == macros_.end() || macro->second.functionLike || active.count(token.text)) {
            out.push_back(token);
            continue;
        }
        std::vector<ExprToken> body;
        std::string ignored;
        if (!TokenizeExpression(macro->second.text, body, ignored)) {
            out.push_back({ExprToken::Punct, "#"});  // text no expression can hold fails the condition
            continue;
        }
        active.insert(token.text);
        Expand(body, out, active, depth + 1, truncated);
        active.erase(token.text);
    }
}

std::string HeaderPreprocessor::SubstituteLine(const std::string& line, bool& inBlockComment) const
{
    std::string out;
    std::unordered_set<std::string> activeNames;
    SubstituteText(line, out, activeNames, 0, inBlockComment);
    return out;
}

void HeaderPreprocessor::SubstituteText(const std::string& text, std::string& out,
                                        std::unordered_set<std::string>& active, int depth,
                                        bool& inBlockComment) const
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (inBlockComment) {
            const std::size_t close = text.find("*/", i);
            const std::size_t end = close == std::string::npos ? text.size() : close + 2;
            out.append(text, i, end - i);
            i = end;
            if (close != std::string::npos)
                inBlockComment = false;
            continue;
        }
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            out.append(text, i, std::string::npos);
            return;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            out += "/*";
            i += 2;
            inBlockComment = true;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c)
                j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, text.size());
            out.append(text, i, j - i);
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // A number's letters ("0x1F", "10UL") are no names.
            std::size_t j = i;
            while (j < text.size() && (IsNameChar(text[j]) || text[j] == '.'))
                ++j;
            out.append(text, i, j - i);
            i = j;
            continue;
        }
        if (!IsNameStart(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && IsNameChar(text[j]))
            ++j;
        const std::string name = text.substr(i, j - i);
        i = j;
        const auto macro = macros_.find(name);
        if (macro == macros_.end() || macro->second.functionLike || active.count(name) ||
            depth >= kMaxExpansionDepth || out.size() > kMaxExpandedLine) {
            out += name;
            continue;
        }
        active.insert(name);
        bool bodyComment = false;
        // Spaces around the body keep "unsigned LEN" from gluing into one name.
        out += ' ';
        SubstituteText(macro->second.text, out, active, depth + 1, bodyComment);
        out += ' ';
        active.erase(name);
    }
}

// "#define NAME text": the text with white space made single and comments removed.
// "#define F(x) ..." is function-like: it counts as defined and is never substituted.
void HeaderPreprocessor::DefineDirective(const std::string& argument)
{
    std::size_t i = 0;
    while (i < argument.size() && IsLineSpace(argument[i]))
        ++i;
    if (i >= argument.size() || !IsNameStart(argument[i]))
        return;
    std::size_t end = i;
    while (end < argument.size() && IsNameChar(argument[end]))
        ++end;
    Macro macro;
    macro.functionLike = end < argument.size() && argument[end] == '(';
    macro.text = NormalisedText(argument.substr(end));
    macros_[argument.substr(i, end - i)] = std::move(macro);
}

void HeaderPreprocessor::Undefine(const std::string& argument)
{
    std::size_t i = 0;
    while (i < argument.size() && IsLineSpace(argument[i]))
        ++i;
    std::size_t end = i;
    while (end < argument.size() && IsNameChar(argument[end]))
        ++end;
    if (end > i)
        macros_.erase(argument.substr(i, end - i));
}

// The first include folder holding the file wins; a file found nowhere is
// passed over without a word.
void HeaderPreprocessor::Include(const std::string& argument, std::string& output)
{
    const std::string name = IncludeFileName(argument);
    for (const std::string& folder : includeFolders_) {
        const std::string path = folder + "/" + name;
        if (path.size() <= kMaxIncludePath && IsRegularFile(path)) {
            std::string text;
            Preprocess(path, text);
            if (!text.empty())
                output = LineMarker(1, path) + text;
            return;
        }
    }
}

}  // namespace orbvane
