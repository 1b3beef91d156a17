#include "headers/HeaderPreprocessor.h"

#include "headers/ConditionDecimal.h"
#include "headers/ConditionEvaluator.h"
#include "headers/HeaderPreprocessorDirective.h"

#include <algorithm>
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

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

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

}  // namespace

void HeaderPreprocessor::AddIncludeFolder(const std::string& folder) { includeFolders_.push_back(folder); }

uint32_t HeaderPreprocessor::MacroKey(const std::string& name)
{
    uint32_t key = 382424;
    for (char c : name)
        key = key * static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) + 10;
    return key;
}

const std::string* HeaderPreprocessor::MacroText(const std::string& name) const
{
    const auto entry = macros_.find(MacroKey(name));
    return entry == macros_.end() ? nullptr : &entry->second;
}

bool HeaderPreprocessor::LookupMacro(const std::string& name, uint32_t& value) const
{
    if (name.empty())
        return false;
    const std::string* text = MacroText(name);
    value = text ? DecimalPrefixValue(text->data(), text->size()) : 0;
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
    PreprocessText(text, output);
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

void HeaderPreprocessor::PreprocessText(const std::string& text, std::string& output)
{
    std::vector<ConditionalGroup> groups;
    const auto active = [&groups] { return groups.empty() || groups.back().active; };

    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::size_t lineFeed = text.find('\n', lineStart);
        const std::size_t next = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
        std::size_t lineEnd = lineFeed == std::string::npos ? text.size() : lineFeed;
        if (lineFeed != std::string::npos && lineEnd > lineStart && text[lineEnd - 1] == '\r')
            --lineEnd;
        const std::size_t begin = lineStart;
        lineStart = next;
        if (lineEnd == begin)
            continue;

        std::size_t first = begin;
        while (first < lineEnd && IsLineSpace(text[first]))
            ++first;
        if (first == lineEnd || text[first] != '#') {
            if (active()) {
                output.append(text, begin, lineEnd - begin);
                output.push_back('\n');
            }
            continue;
        }

        const HeaderDirective directive = ClassifyDirective(text.data() + first, lineEnd - first);
        switch (directive.kind) {
        case DirectiveKind::If:
        case DirectiveKind::Ifdef:
        case DirectiveKind::Ifndef: {
            const bool parentActive = active();
            const bool holds =
                parentActive && ConditionHolds(directive.argument, directive.kind == DirectiveKind::Ifndef);
            groups.push_back({parentActive, holds, holds});
            break;
        }
        case DirectiveKind::Elif:
            if (!groups.empty()) {
                ConditionalGroup& group = groups.back();
                group.active = group.parentActive && !group.anyTaken && ConditionHolds(directive.argument, false);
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
                Define(directive.argument);
            break;
        case DirectiveKind::Undef:
            if (active())
                Undefine(directive.argument);
            break;
        case DirectiveKind::Include:
            if (active())
                Include(directive.argument, output);
            break;
        case DirectiveKind::None:
            break;
        }
    }
}

bool HeaderPreprocessor::ConditionHolds(const std::string& argument, bool holdsWhenZero) const
{
    const ConditionLookup lookup = [this](const std::string& name, uint32_t& value) {
        return LookupMacro(name, value);
    };
    uint32_t value = 0;
    // A condition that cannot be evaluated counts as holding.
    if (!EvaluateCondition(argument, lookup, value))
        return true;
    return holdsWhenZero ? value == 0 : value != 0;
}

namespace {

// The first name token of a directive argument, with the lexer left after it.
bool FindName(Lexer::CommonLexer& lexer, Lexer::CommonToken& name)
{
    while (lexer.Next(name)) {
        if (name.kind == Lexer::TokenName)
            return true;
    }
    return false;
}

}  // namespace

// The value is the text of the tokens after the name, joined without space:
// "#define A 1 + 2" stores "1+2". A name alone is defined as "1".
void HeaderPreprocessor::Define(const std::string& argument)
{
    Lexer::CommonLexer lexer(argument.data(), argument.data() + argument.size());
    lexer.SetSkipWhiteSpace(true);
    Lexer::CommonToken token;
    if (!FindName(lexer, token))
        return;
    std::string& value = macros_[MacroKey(token.Text())];
    value.clear();
    while (lexer.Next(token))
        value.append(token.text, token.length);
    if (value.empty())
        value = "1";
}

void HeaderPreprocessor::Undefine(const std::string& argument)
{
    Lexer::CommonLexer lexer(argument.data(), argument.data() + argument.size());
    lexer.SetSkipWhiteSpace(true);
    Lexer::CommonToken name;
    if (FindName(lexer, name))
        macros_.erase(MacroKey(name.Text()));
}

// The first include folder holding the file wins; a file found nowhere is
// passed over without a word.
void HeaderPreprocessor::Include(const std::string& argument, std::string& output)
{
    const std::string name = IncludeFileName(argument);
    for (const std::string& folder : includeFolders_) {
        const std::string path = folder + "/" + name;
        if (path.size() <= kMaxIncludePath && IsRegularFile(path)) {
            Preprocess(path, output);
            return;
        }
    }
}

}  // namespace orbvane
