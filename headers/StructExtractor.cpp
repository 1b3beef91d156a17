#include "headers/StructExtractor.h"

#include "headers/CExpression.h"
#include "headers/ZqException.h"

#include <cstring>

namespace orbvane {

namespace CodeAnalyzer {

namespace {

// Declarations nest (structures in structures, declarators in parentheses) far less deeply
// than this in any real header; deeper input is refused instead of exhausting the stack.
constexpr int kMaxNesting = 100;

// Carries only the message: Report takes the position from pos_ at the moment the error is caught,
// not from where it was thrown.
struct ReadError {
    std::string message;
};

// Exact, case-sensitive comparison against each word in turn.
bool IsOneOf(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text == word)
            return true;
    return false;
}

// Words of the base types; several combine ("unsigned long long int").
bool IsBaseWord(const std::string& text)
{
    return IsOneOf(text, {"void", "char", "short", "int", "long", "float", "double", "bool", "_Bool", "wchar_t",
                          "__wchar_t", "__int8", "__int16", "__int32", "__int64", "__int"});
}

// Words that change nothing of a layout: qualifiers, storage classes, calling conventions.
bool IsIgnoredWord(const std::string& text)
{
    return IsOneOf(text, {"restrict", "__restrict", "__restrict__", "__unaligned", "__ptr32", "__ptr64", "register",
                          "__inline", "__inline__", "__forceinline", "_Noreturn", "__w64", "__const", "__volatile__",
                          "__extension__", "WINAPI", "CALLBACK", "APIENTRY", "NTAPI", "STDMETHODCALLTYPE",
                          "__sptr", "__uptr", "auto", "_Thread_local", "__thread", "thread_local"});
}

// These keywords are dropped by ReadSpecifiers and by ReadDeclarator. After a '(' they make
// IsNestedDeclarator treat the parentheses as a declarator.
bool IsCallingConvention(TokenType type)
{
    return type == TokenType::Cdecl || type == TokenType::Stdcall || type == TokenType::Fastcall ||
           type == TokenType::Thiscall;
}

// name is the display text, which can be the words as written ("unsigned long"), a typedef name or
// "enum T", not one canonical spelling.
CTypePtr MakeScalar(int32_t builtin, const std::string& name)
{
    auto type = std::make_shared<CType>();
    type->kind = CType::Scalar;
    type->builtin = builtin;
    type->name = name;
    return type;
}

// Builds the display name, e.g. "int" gives "int *", "char *" gives "char **", and a function
// returning int gives "int (*)()" through the function's element (its return type). A null target,
// which ResolveName uses for registry pointer names, gives "void *".
CTypePtr PointerTo(const CTypePtr& target)
{
    auto type = std::make_shared<CType>();
    type->kind = CType::Pointer;
    type->element = target;
    const std::string pointee = target ? target->name : std::string("void");
    type->name = target && target->kind == CType::Function ? target->element->name + " (*)()"
               : !pointee.empty() && pointee.back() == '*' ? pointee + "*"
                                                           : pointee + " *";
    return type;
}

// The name is the element's name with no brackets. count is -1 for an unsized "[]".
CTypePtr ArrayOf(const CTypePtr& element, int64_t count)
{
    auto type = std::make_shared<CType>();
    type->kind = CType::Array;
    type->element = element;
    type->count = count;
    type->name = element->name;
    return type;
}

// Copies the CType, so record and element pointers stay shared with the source and only the name
// differs.
CTypePtr Renamed(const CTypePtr& type, const std::string& name)
{
    auto copy = std::make_shared<CType>(*type);
    copy->name = name;
    return copy;
}

} // namespace

class StructExtractor::Reader {
public:
    explicit Reader(StructExtractor& owner)
        : owner_(owner), registry_(owner.registry_), tokens_(owner.lexer_.Tokens()), pragmas_(owner.lexer_.Pragmas())
    {
    }

    // Each failing top-level declaration is reported and skipped from its first token. If neither
    // reading nor skipping moved, one token is passed so that input such as a stray top-level '}'
    // cannot loop forever.
    void Run()
    {
        while (pos_ < tokens_.size()) {
            const size_t start = pos_;
            try {
                ExternalDeclaration();
            } catch (const ReadError& e) {
                Report(e, start);
                SkipDeclaration(start);
            }
            if (pos_ == start)
                ++pos_;  // every round moves on
        }
        ApplyPragmas(true);
    }

private:
    // defined is set only when these specifiers contain a structure body, not a mere reference. It
    // lets a typedef name an anonymous structure, and lets a trailing packed attribute mark it.
    struct Specifiers {
        bool isTypedef = false;
        CTypePtr type;
        std::shared_ptr<Struct> defined;
    };

    // --- tokens -----------------------------------------------------------------------
    const Token* At(size_t k = 0) const { return pos_ + k < tokens_.size() ? tokens_[pos_ + k] : nullptr; }
    // False past the end, so look-ahead never needs a bounds check.
    bool Is(TokenType type, size_t k = 0) const { return At(k) && At(k)->type == type; }
    bool IsWord(const char* word, size_t k = 0) const
    {
        return Is(TokenType::Identifier, k) && At(k)->text == word;
    }
    [[noreturn]] void Fail(const std::string& message) const { throw ReadError{message}; }
    // Invalid tokens are shown as their first byte in two hex digits; other tokens are shown
    // quoted and cut to 40 characters.
    std::string Describe(const Token* token) const
    {
        if (!token)
            return "the end of the header";
        if (token->type == TokenType::Invalid) {
            char code[16];
            std::snprintf(code, sizeof code, "%02X", unsigned(static_cast<unsigned char>(token->text[0])));
            return std::string("the byte ") + code + "h";
        }
        return "'" + token->text.substr(0, 40) + "'";
    }
    [[noreturn]] void Unexpected(const char* expected) const
    {
        Fail(Describe(At()) + " where " + expected + " was expected");
    }
    // Consumes the token only when it matches; otherwise it throws and leaves pos_ where it was.
    void Expect(TokenType type, const char* expected)
    {
        if (!Is(type))
            Unexpected(expected);
        ++pos_;
    }

    // Points at the token where reading stopped, or at the last token when it ran off the end. It
    // also quotes the declaration's first token when that is a different token. With no tokens at
    // all, the diagnostic has no file or line.
    void Report(const ReadError& e, size_t start)
    {
        const Token* token = At() ? At() : (tokens_.empty() ? nullptr : tokens_.back());
        const Token* first = start < tokens_.size() ? tokens_[start] : token;
        ExtractDiagnostic d;
        if (token) {
            d.line = token->line;
            d.file = owner_.lexer_.Files().at(size_t(token->file));
        }
        d.message = "declaration not understood" +
                    (first && first != token ? " (it starts with '" + first->text.substr(0, 40) + "')" : "") +
                    ": " + e.message;
        owner_.diagnostics_.push_back(std::move(d));
    }

    // After an error: on at the next ';' or after the '}' that closes what the declaration
    // opened. A '}' that closes an enclosing body is left for it.
    void SkipDeclaration(size_t start)
    {
        // Skipping never starts before the declaration's first token.
        if (pos_ < start)
            pos_ = start;
        int depth = 0;
        while (pos_ < tokens_.size()) {
            const TokenType type = At()->type;
            if (type == TokenType::LeftCurly || type == TokenType::LeftParenthesis || type == TokenType::LeftBracket) {
                ++depth;
            } else if (type == TokenType::RightCurly || type == TokenType::RightParenthesis ||
                       type == TokenType::RightBracket) {
                // An unmatched '}' belongs to the enclosing record body or extern block, so
                // skipping stops in front of it. An unmatched ')' or ']' is simply passed.
                if (depth == 0) {
                    if (type == TokenType::RightCurly)
                        return;
                } else if (--depth == 0 && type == TokenType::RightCurly) {
                    ++pos_;
                    if (Is(TokenType::Semicolon))
                        ++pos_;
                    return;
                }
            } else if (type == TokenType::Semicolon && depth == 0) {
                ++pos_;
                return;
            }
            ++pos_;
        }
    }

    // Passes a bracketed group from its opening token to after its closing one.
    void SkipBalanced()
    {
        // Brackets of every kind are counted on one depth. The call starts on an opening token;
        // reaching the end while still inside throws.
        int depth = 0;
        do {
            if (!At())
                Fail("a bracket is never closed");
            const TokenType type = At()->type;
            if (type == TokenType::LeftCurly || type == TokenType::LeftParenthesis || type == TokenType::LeftBracket)
                ++depth;
            else if (type == TokenType::RightCurly || type == TokenType::RightParenthesis ||
                     type == TokenType::RightBracket)
                --depth;
            ++pos_;
        } while (depth > 0);
    }

    // --- #pragma pack ---------------------------------------------------------------
    void ApplyPragmas(bool all = false)
    {
        while (nextPragma_ < pragmas_.size() && (all || pragmas_[nextPragma_].index <= pos_))
            ApplyPragma(pragmas_[nextPragma_++]);
    }

    void ApplyPragma(const CodeLexer::Pragma& pragma)
    {
        const std::string& text = pragma.text;
        size_t at = text.find("pack");
        // "pack" must be the first non-blank text from offset 7 on.
        if (at == std::string::npos || text.find_first_not_of(" \t", 7) != at)
            return;
        const size_t open = text.find('(', at);
        const size_t close = text.find(')', at);
        if (open == std::string::npos || close == std::string::npos || close < open) {
            PragmaProblem(pragma);
            return;
        }
        std::vector<std::string> args;
        std::string current;
        for (size_t i = open + 1; i <= close; ++i) {
            const char c = text[i];
            if (c == ',' || c == ')') {
                args.push_back(current);
                current.clear();
            } else if (c != ' ' && c != '\t') {
                current += c;
            }
        }
        // The ')' always adds a last argument, so args is never empty here.
        if (args.size() == 1 && args[0].empty()) {
            pack_ = 0;
            return;
        }
        int64_t value = 0;
        auto number = [&value](const std::string& arg) {
            // Only 1, 2, 4, 8 and 16 are accepted. In "push, 3" the push still happens but the
            // packing stays unchanged.
            return ParseCNumber(arg, value) && (value == 1 || value == 2 || value == 4 || value == 8 || value == 16);
        };
        if (args[0] == "push") {
            packStack_.push_back(pack_);
            // args.back() is used, so in "push, name, 4" the identifier is passed over and 4
            // applies.
            if (args.size() > 1 && number(args.back()))
                pack_ = int32_t(value);
        } else if (args[0] == "pop") {
            if (!packStack_.empty()) {
                pack_ = packStack_.back();
                packStack_.pop_back();
            }
            if (args.size() > 1 && number(args.back()))
                pack_ = int32_t(value);
        } else if (args[0] == "show") {
        } else if (number(args[0])) {
            pack_ = int32_t(value);
        } else {
            PragmaProblem(pragma);
        }
    }

    // A packing of 0 is reported as "natural".
    void PragmaProblem(const CodeLexer::Pragma& pragma)
    {
        owner_.diagnostics_.push_back({owner_.lexer_.Files().at(size_t(pragma.file)), pragma.line,
                                       "'" + pragma.text.substr(0, 60) + "' not understood; the packing stays " +
                                           (pack_ ? std::to_string(pack_) : std::string("natural"))});
    }

    // --- declarations ---------------------------------------------------------------
    void ExternalDeclaration()
    {
        ApplyPragmas();
        if (Is(TokenType::Semicolon)) {
            ++pos_;
            return;
        }
        // A '}' at top level is valid only when it closes an open extern "C" { block.
        if (Is(TokenType::RightCurly)) {
            if (externBlocks_ == 0)
                Unexpected("a declaration");
            --externBlocks_;
            ++pos_;
            return;
        }
        // extern "C" without a brace falls through, and the declaration after the string is read
        // as usual.
        if (Is(TokenType::Extern) && Is(TokenType::CString, 1)) {
            pos_ += 2;
            if (Is(TokenType::LeftCurly)) {
                ++externBlocks_;
                ++pos_;
                return;
            }
        }
        Specifiers spec = ReadSpecifiers(0);
        bool first = true;
        // For "struct S { ... };" the specifiers are followed directly by ';', so no declarator is
        // read.
        while (!Is(TokenType::Semicolon)) {
            std::string name;
            CTypePtr type = ReadDeclarator(spec.type, name, 0);
            SkipAttributes();
            // A function definition ends at its body, with no ';' to expect.
            if (type->kind == CType::Function && Is(TokenType::LeftCurly)) {
                SkipBalanced();  // a function's body: nothing of it is a type
                return;
            }
            if (Is(TokenType::Assign)) {
                // Initializers are passed over up to the ',' or ';' of this declarator. Bracketed
                // groups are taken whole, so commas inside "{1, 2}" do not end them.
                while (At() && !Is(TokenType::Comma) && !Is(TokenType::Semicolon)) {
                    if (Is(TokenType::LeftCurly) || Is(TokenType::LeftParenthesis) || Is(TokenType::LeftBracket))
                        SkipBalanced();
                    else
                        ++pos_;
                }
            }
            // Only typedefs are registered. Other declarators are read just for their syntax;
            // records defined in their specifiers are already stored.
            if (spec.isTypedef)
                DefineTypedef(name, type, spec, first);
            first = false;
            if (!Is(TokenType::Comma))
                break;
            ++pos_;
        }
        Expect(TokenType::Semicolon, "';'");
    }

    // For "typedef struct { int x; } POINT, *PPOINT;" the anonymous record is called POINT and
    // registered as a struct, and PPOINT is registered as a pointer name. An empty name (an
    // abstract declarator) registers nothing.
    void DefineTypedef(const std::string& name, const CTypePtr& type, const Specifiers& spec, bool first)
    {
        if (name.empty())
            return;
        // first limits the renaming to the first declarator, and only an untagged record defined
        // right here is renamed.
        if (type->kind == CType::Record && type->record && type->record == spec.defined && first &&
            spec.defined->name.empty()) {
            spec.defined->name = name;  // typedef struct { ... } NAME: the structure is called NAME
        }
        registry_.SetTypedef(name, Renamed(type, name));
        switch (type->kind) {
        case CType::Scalar: registry_.SetBuiltin(name, type->builtin); break;
        case CType::Pointer: registry_.AddPointer(name); break;
        case CType::Record:
            if (type->record)
                registry_.SetStruct(name, type->record);
            break;
        default: break;
        }
    }

    // Gathers specifier words until a token cannot belong to them. Sign, "long" count and the base
    // word are kept apart and combined by BaseType. For "unsigned long long int" that is
    // signedness 2, longs 2 and "int", giving an unsigned 64-bit type.
    Specifiers ReadSpecifiers(int depth)
    {
        Specifiers spec;
        int signedness = 0;  // 1 signed, 2 unsigned
        int longs = 0;
        std::string words;   // the base words as written
        std::string baseWord;
        bool anyBase = false;
        auto addWord = [&words](const std::string& word) { words += (words.empty() ? "" : " ") + word; };
        for (;;) {
            const Token* t = At();
            if (!t)
                break;
            const TokenType type = t->type;
            if (type == TokenType::Typedef) {
                spec.isTypedef = true;
            } else if (type == TokenType::Extern || type == TokenType::Static || type == TokenType::Inline ||
                       type == TokenType::Const || type == TokenType::Volatile || IsCallingConvention(type)) {
            } else if (type == TokenType::Signed || type == TokenType::Unsigned) {
                // Once a type is set, a sign word ends the specifiers and is left for the
                // declarator to reject.
                if (spec.type)
                    break;
                signedness = type == TokenType::Signed ? 1 : 2;
                addWord(t->text);
            } else if (type == TokenType::Struct || type == TokenType::Union || type == TokenType::Class) {
                if (spec.type || anyBase || signedness)
                    break;
                spec.type = ReadRecordSpecifier(type == TokenType::Union, depth, spec);
                // The record reader has already moved pos_ past what it consumed, so the shared
                // ++pos_ is skipped.
                continue;
            } else if (type == TokenType::Enum) {
                if (spec.type || anyBase || signedness)
                    break;
                spec.type = ReadEnumSpecifier();
                continue;
            } else if (type == TokenType::Identifier) {
                const std::string& text = t->text;
                if (text == "__attribute__" || text == "__attribute" || text == "__declspec" || text == "_Alignas" ||
                    text == "__pragma") {
                    // Attributes after a body mark that record packed, as in "struct { ... }
                    // __attribute__((packed)) X".
                    const bool packed = SkipAttributes();
                    if (packed && spec.defined)
                        spec.defined->attributePacked = true;
                    continue;
                }
                if (IsIgnoredWord(text)) {
                } else if (IsBaseWord(text)) {
                    if (spec.type)
                        break;
                    anyBase = true;
                    // "long" only counts; "int" or "__int" can be refined by a later word ("int
                    // short" becomes short). Two other different words, such as "char double",
                    // fail.
                    if (text == "long")
                        ++longs;
                    else if (baseWord.empty() || baseWord == "int" || baseWord == "__int")
                        baseWord = text;
                    else if (text != "int")
                        Fail("'" + baseWord + "' and '" + text + "' do not go together");
                    addWord(text);
                } else if (!spec.type && !anyBase && !signedness) {
                    // Names are looked up only before any other type word. In "unsigned count;"
                    // the signedness is already set, so "count" ends the specifiers and becomes
                    // the declarator's name.
                    if (CTypePtr named = ResolveName(text)) {
                        spec.type = named;
                    } else if (Is(TokenType::Identifier, 1) || Is(TokenType::Multiplicate, 1) ||
                               Is(TokenType::And, 1) || IsCallingConvention(At(1) ? At(1)->type : TokenType::Invalid) ||
                               (Is(TokenType::LeftParenthesis, 1) && Is(TokenType::Multiplicate, 2))) {
                        auto unknown = std::make_shared<CType>();
                        unknown->kind = CType::Unknown;
                        unknown->name = text;
                        spec.type = unknown;
                    } else {
                        break;
                    }
                } else {
                    break;
                }
            } else {
                break;
            }
            ++pos_;
        }
        if (!spec.type) {
            // A lone "unsigned" or "signed" is enough: BaseType then falls through to the 32-bit
            // int.
            if (!anyBase && !signedness)
                Unexpected("a type");
            spec.type = BaseType(baseWord, longs, signedness, words);
        }
        return spec;
    }

    // An empty word and a lone "long" both reach the final 32-bit case, while two or more longs
    // give 64 bits. "unsigned" maps the signed type through UnsignedCounterpart.
    CTypePtr BaseType(const std::string& word, int longs, int signedness, const std::string& words) const
    {
        const bool isUnsigned = signedness == 2;
        auto integer = [&](int32_t signedType) {
            return MakeScalar(isUnsigned ? UnsignedCounterpart(signedType) : signedType, words);
        };
        if (word == "void") {
            auto type = std::make_shared<CType>();
            type->kind = CType::Void;
            type->name = "void";
            return type;
        }
        if (word == "double")
            return MakeScalar(Float64Type, words);  // long double is double to these compilers
        // A sign word is rejected on types that have no signedness, so "unsigned float" fails
        // here.
        if (signedness && (word == "float" || word == "bool" || word == "_Bool" || word == "wchar_t" ||
                           word == "__wchar_t"))
            Fail("'" + words + "' is no type");
        if (word == "float")
            return MakeScalar(longs ? Float64Type : Float32Type, words);
        if (word == "bool" || word == "_Bool")
            return MakeScalar(BooleanType, words);
        if (word == "wchar_t" || word == "__wchar_t")
            return MakeScalar(WideCharacterType, words);
        // Plain "char" keeps its own character type; "signed char" and "unsigned char" are 8-bit
        // integers.
        if (word == "char")
            return signedness == 0 ? MakeScalar(CharacterType, words) : integer(Signed8Type);
        if (word == "__int8")
            return integer(Signed8Type);
        if (word == "short" || word == "__int16")
            return integer(Signed16Type);
        if (word == "__int64" || longs >= 2)
            return integer(Signed64Type);
        return integer(Signed32Type);
    }

    // A name given by an earlier declaration: a typedef, a structure's tag, or a name the
    // registry was filled with.
    CTypePtr ResolveName(const std::string& name) const
    {
        // Lookup order is typedef first, then structure tag, pointer name and built-in name; the
        // first match wins.
        if (CTypePtr type = registry_.FindTypedef(name))
            return type;
        if (auto record = registry_.FindStruct(name)) {
            auto type = std::make_shared<CType>();
            type->kind = CType::Record;
            type->record = record;
            type->isUnion = record->GetKind() == StructObject::UnionKind;
            type->tag = name;
            type->name = name;
            return type;
        }
        if (registry_.IsPointer(name))
            return Renamed(PointerTo(nullptr), name);
        int32_t builtin = 0;
        // A name registered with NoBuiltinType counts as unknown.
        if (registry_.FindBuiltin(name, builtin) && builtin != NoBuiltinType)
            return MakeScalar(builtin, name);
        return nullptr;
    }

    // __attribute__((...)), __declspec(...), _Alignas(...); true when one of them says packed.
    bool SkipAttributes()
    {
        bool packed = false;
        while (IsWord("__attribute__") || IsWord("__attribute") || IsWord("__declspec") || IsWord("_Alignas") ||
               IsWord("__pragma") || IsWord("__asm__") || IsWord("__asm")) {
            ++pos_;
            // Each of these words must be followed by a parenthesized group.
            if (!Is(TokenType::LeftParenthesis))
                Unexpected("'('");
            const size_t open = pos_;
            SkipBalanced();
            for (size_t i = open; i < pos_; ++i)
                if (tokens_[i]->text == "packed" || tokens_[i]->text == "__packed__")
                    packed = true;
        }
        return packed;
    }

    // Entered on the struct, union or class token. Without a body it yields a reference, whose
    // record may be null when the tag is not registered yet. With a body a new record is made.
    // depth counts structure nesting, since ReadMember passes depth + 1.
    CTypePtr ReadRecordSpecifier(bool isUnion, int depth, Specifiers& spec)
    {
        if (depth > kMaxNesting)
            Fail("structures are nested too deeply");
        const int32_t line = At()->line;
        ++pos_;
        bool packed = SkipAttributes();
        std::string tag;
        if (Is(TokenType::Identifier)) {
            tag = At()->text;
            ++pos_;
        }
        packed = SkipAttributes() || packed;
        if (Is(TokenType::Colon))
            Fail("base classes are C++, not C");
        auto type = std::make_shared<CType>();
        type->kind = CType::Record;
        type->isUnion = isUnion;
        type->tag = tag;
        type->name = tag.empty() ? std::string(isUnion ? "union" : "struct") : tag;
        // An untagged structure must have a body, because there is nothing to refer to.
        if (!Is(TokenType::LeftCurly)) {
            if (tag.empty())
                Unexpected("a name or '{'");
            type->record = registry_.FindStruct(tag);
            return type;
        }
        ApplyPragmas();
        std::shared_ptr<Struct> record = isUnion ? std::make_shared<Union>() : std::make_shared<Struct>();
        record->name = tag;
        record->packAlign = pack_;
        record->attributePacked = packed;
        record->line = line;
        type->record = record;
        spec.defined = record;
        // Top-level records are pushed to the front and so end up in reverse order of the text.
        // The record is stored before its body is read, so it stays even when reading the body
        // fails.
        if (depth == 0)
            owner_.topLevel_.push_front(record);
        else
            owner_.nested_.push_back(record);
        ReadRecordBody(*record, depth);
        // After the body, a union tag always replaces an earlier entry, while a struct tag is
        // stored only if that name is still free.
        if (!tag.empty() && (isUnion || !registry_.HasStruct(tag)))
            registry_.SetStruct(tag, record);
        return type;
    }

    // Errors in one member are reported and skipped inside the body. Only running out of tokens
    // throws out of it, to the enclosing declaration.
    void ReadRecordBody(Struct& record, int depth)
    {
        Expect(TokenType::LeftCurly, "'{'");
        for (;;) {
            if (!At())
                Fail("the body of '" + (record.name.empty() ? std::string("struct") : record.name) +
                     "' does not end: '}' expected");
            if (Is(TokenType::RightCurly)) {
                ++pos_;
                break;
            }
            if (Is(TokenType::Semicolon)) {
                ++pos_;
                continue;
            }
            // C++ access labels ("public:") are passed over.
            if ((Is(TokenType::Public) || Is(TokenType::Private) || Is(TokenType::Protected)) &&
                Is(TokenType::Colon, 1)) {
                pos_ += 2;
                continue;
            }
            const size_t start = pos_;
            try {
                ReadMember(record, depth);
            } catch (const ReadError& e) {
                Report(e, start);
                SkipDeclaration(start);
                // A failed member that did not move is passed by one token, unless that token is
                // the closing '}' the loop needs.
                if (pos_ == start && !Is(TokenType::RightCurly))
                    ++pos_;
            }
        }
    }

    void ReadMember(Struct& record, int depth)
    {
        // depth + 1 makes a structure defined in a member count one level deeper.
        Specifiers spec = ReadSpecifiers(depth + 1);
        if (Is(TokenType::Semicolon)) {
            // Only a structure or union without a tag becomes a member without a name.
            if (spec.defined && spec.type->tag.empty())
                AddMember(record, spec.type, std::string(), -1);
            ++pos_;
            return;
        }
        for (;;) {
            std::string name;
            CTypePtr type = ReadDeclarator(spec.type, name, 0);
            int32_t width = -1;
            if (Is(TokenType::Colon)) {
                ++pos_;
                const int64_t value = ConstantExpression();
                // Widths from 0 to 64 are accepted. A name may be missing, as in "int : 3;", which
                // is still added.
                if (value < 0 || value > 64)
                    Fail("the bit-field width " + std::to_string(value) + " is out of range");
                width = int32_t(value);
            }
            SkipAttributes();
            // Function declarators (methods) add no member. A trailing const and a body are passed
            // over.
            if (type->kind == CType::Function) {
                // A method (C++) defines no storage: read past it, with its body if it has one.
                if (Is(TokenType::Const))
                    ++pos_;
                if (Is(TokenType::LeftCurly)) {
                    SkipBalanced();
                    return;
                }
                if (!Is(TokenType::Comma))
                    break;
                ++pos_;
                continue;
            }
            if (name.empty() && width < 0)
                Unexpected("a member name");
            AddMember(record, type, name, width);
            if (!Is(TokenType::Comma))
                break;
            ++pos_;
        }
        Expect(TokenType::Semicolon, "';'");
    }

    // The line comes from the token after the declarator, usually the ',' or ';'.
    void AddMember(Struct& record, const CTypePtr& type, const std::string& name, int32_t width)
    {
        auto member = std::make_shared<Member>();
        member->name = name;
        member->ctype = type;
        member->bitWidth = width;
        member->line = At() ? At()->line : 0;
        // The short form: the type's name, whether it is a pointer, an array's outer count.
        member->type = std::make_shared<MemberType>();
        const CType* base = type.get();
        // For "char *names[4][8]" the member is an array of count 4, named "char *" and marked as
        // a pointer. count takes only the outer size, clamped to 0..INT32_MAX, so an unsized "[]"
        // (-1) gives 0. The inner loop walks to the element type.
        if (base->kind == CType::Array) {
            member->isArray = true;
            member->count = int32_t(std::max<int64_t>(0, std::min<int64_t>(base->count, INT32_MAX)));
            while (base->kind == CType::Array && base->element)
                base = base->element.get();
        }
        member->type->pointer = base->kind == CType::Pointer;
        member->type->name = base->name;
        // Only scalar types with one of the four unsigned built-ins count as unsigned, including
        // typedef names that resolve to them.
        member->isUnsigned = base->kind == CType::Scalar &&
                             (base->builtin == Unsigned8Type || base->builtin == Unsigned16Type ||
                              base->builtin == Unsigned32Type || base->builtin == Unsigned64Type);
        record.members.push_back(member);
    }

    // Called with pos_ on a '('. It decides between a parenthesized declarator and a parameter
    // list. "(*fp)" and "(x)", where x is not a type, are declarators. "(int)" and "()" are
    // parameter lists.
    bool IsNestedDeclarator() const
    {
        const Token* next = At(1);
        if (!next)
            return false;
        if (next->type == TokenType::Multiplicate || next->type == TokenType::And ||
            next->type == TokenType::XOr || next->type == TokenType::LeftParenthesis ||
            next->type == TokenType::LeftBracket || IsCallingConvention(next->type))
            return true;
        if (next->type != TokenType::Identifier)
            return false;
        return IsIgnoredWord(next->text) || (!IsBaseWord(next->text) && !ResolveName(next->text));
    }

    // One declarator over base: pointers, a name (or a declarator in parentheses), then
    // array sizes and parameter lists. C reads them inside out.
    CTypePtr ReadDeclarator(CTypePtr type, std::string& name, int depth)
    {
        if (depth > kMaxNesting)
            Fail("the declarator is nested too deeply");
        for (;;) {
            // '&' and '^' become pointers too, so references are read like pointers.
            if (Is(TokenType::Multiplicate) || Is(TokenType::And) || Is(TokenType::XOr)) {
                type = PointerTo(type);
            } else if (!(Is(TokenType::Const) || Is(TokenType::Volatile) ||
                         (At() && IsCallingConvention(At()->type)) ||
                         (Is(TokenType::Identifier) && IsIgnoredWord(At()->text)))) {
                break;
            }
            ++pos_;
        }
        SkipAttributes();
        size_t inner = 0;
        bool nested = false;
        // For a parenthesized declarator the group is passed over first: the suffixes after it
        // apply to the base type before the inner part is read. In "int (*fp)(void)", the "(void)"
        // makes a function returning int. The inner "*fp" then makes a pointer to it, named fp and
        // shown as "int (*)()".
        if (Is(TokenType::LeftParenthesis) && IsNestedDeclarator()) {
            nested = true;
            inner = pos_ + 1;
            SkipBalanced();
        } else if (Is(TokenType::Identifier) && name.empty()) {
            name = At()->text;
            ++pos_;
        }
        std::vector<int64_t> dims;
        bool function = false;
        for (;;) {
            if (Is(TokenType::LeftBracket)) {
                ++pos_;
                int64_t count = -1;
                if (!Is(TokenType::RightBracket)) {
                    count = ConstantExpression();
                    if (count < 0)
                        Fail("the array size " + std::to_string(count) + " is negative");
                }
                Expect(TokenType::RightBracket, "']'");
                dims.push_back(count);
            } else if (Is(TokenType::LeftParenthesis) && !function && dims.empty()) {
                SkipBalanced();
                function = true;
            } else {
                break;
            }
        }
        if (function) {
            auto f = std::make_shared<CType>();
            f->kind = CType::Function;
            f->element = type;
            f->name = type->name + " ()";
            type = f;
        }
        // Dimensions are applied last to first, so the first bracket is outermost: "int m[2][3]"
        // is 2 arrays of 3 ints.
        for (auto it = dims.rbegin(); it != dims.rend(); ++it)
            type = ArrayOf(type, *it);
        if (nested) {
            // The inner part is read with the fully suffixed type, then pos_ jumps back to after
            // the suffixes.
            const size_t after = pos_;
            pos_ = inner;
            type = ReadDeclarator(type, name, depth + 1);
            // The inner declarator must end exactly at its ')'.
            if (!Is(TokenType::RightParenthesis))
                Unexpected("')'");
            pos_ = after;
        }
        return type;
    }

    // An integer constant expression up to the ',', ';', ':', ']' or '}' that ends it.
    int64_t ConstantExpression()
    {
        // An unmatched ')' also ends the expression. Names are evaluated through the registry's
        // constants, which include enumerators read earlier.
        std::vector<ExprToken> expression;
        int depth = 0;
        const size_t start = pos_;
        while (At()) {
            const TokenType type = At()->type;
            // A ':' ends the expression only when no '?' is open, so in "[n > 4 ? 8 : 4]" the ':'
            // stays in.
            if (depth == 0 && (type == TokenType::Comma || type == TokenType::Semicolon ||
                               type == TokenType::RightBracket || type == TokenType::RightCurly ||
                               (type == TokenType::Colon && !HasOpenQuestion(expression))))
                break;
            if (type == TokenType::LeftParenthesis)
                ++depth;
            else if (type == TokenType::RightParenthesis && --depth < 0)
                break;
            ExprToken token;
            token.text = At()->text;
            token.kind = type == TokenType::Number || type == TokenType::CharConstant ? ExprToken::Number
                       : type == TokenType::Identifier                               ? ExprToken::Name
                                                                                      : ExprToken::Punct;
            if (type == TokenType::Invalid || type == TokenType::CString)
                Unexpected("a constant");
            expression.push_back(std::move(token));
            ++pos_;
        }
        // An empty expression, as in "int a[,]", fails.
        if (pos_ == start)
            Unexpected("a constant");
        int64_t value = 0;
        std::string error;
        const TypeRegistry& registry = registry_;
        if (!EvaluateWholeExpression(
                expression,
                [&registry](const std::string& n, int64_t& v) { return registry.FindConstant(n, v); }, value,
                error))
            Fail("the constant cannot be evaluated: " + error);
        return value;
    }

    // Counts each '?' collected so far, minus each ':' after it.
    static bool HasOpenQuestion(const std::vector<ExprToken>& expression)
    {
        int open = 0;
        for (const ExprToken& token : expression) {
            if (token.kind == ExprToken::Punct && token.text == "?")
                ++open;
            else if (token.kind == ExprToken::Punct && token.text == ":")
                --open;
        }
        return open > 0;
    }

    // Enumerations are 32-bit signed scalars unless an underlying type is given. "enum class" and
    // "enum struct" are read the same way.
    CTypePtr ReadEnumSpecifier()
    {
        ++pos_;
        SkipAttributes();
        if (Is(TokenType::Class) || Is(TokenType::Struct))
            ++pos_;
        std::string tag;
        if (Is(TokenType::Identifier)) {
            tag = At()->text;
            ++pos_;
        }
        CTypePtr type = MakeScalar(Signed32Type, tag.empty() ? std::string("enum") : "enum " + tag);
        // A reference to a known tag with no body or underlying type returns the type stored for
        // it. An unknown tag gives a new 32-bit type.
        if (!tag.empty() && !Is(TokenType::LeftCurly) && !Is(TokenType::Colon))
            if (CTypePtr known = registry_.FindTypedef("enum " + tag))
                return known;
        if (Is(TokenType::Colon)) {
            // An underlying type (C23, C++11) sets the size.
            ++pos_;
            Specifiers underlying = ReadSpecifiers(0);
            if (underlying.type->kind != CType::Scalar)
                Fail("an enumeration's underlying type must be an integer type");
            type = MakeScalar(underlying.type->builtin, type->name);
        }
        if (Is(TokenType::LeftCurly)) {
            ++pos_;
            int64_t value = 0;
            // A trailing comma is accepted, since the loop checks for '}' after each ','.
            while (!Is(TokenType::RightCurly)) {
                if (!Is(TokenType::Identifier))
                    Unexpected("an enumerator");
                const std::string name = At()->text;
                ++pos_;
                if (Is(TokenType::Assign)) {
                    ++pos_;
                    value = ConstantExpression();
                }
                registry_.SetConstant(name, value);
                // Each implicit value is the previous one plus 1: "enum { A, B = 5, C }" gives 0,
                // 5 and 6. The sum is made unsigned, so it wraps instead of overflowing a signed
                // value.
                value = int64_t(uint64_t(value) + 1);
                if (!Is(TokenType::Comma))
                    break;
                ++pos_;
            }
            Expect(TokenType::RightCurly, "'}'");
        }
        // The tag is stored as a built-in name, so a bare tag resolves later. "enum tag" is stored
        // as a typedef for later references.
        if (!tag.empty()) {
            registry_.SetBuiltin(tag, type->builtin);
            registry_.SetTypedef("enum " + tag, type);
        }
        return type;
    }

    StructExtractor& owner_;
    TypeRegistry& registry_;
    const std::pmr::vector<const Token*>& tokens_;
    const std::vector<CodeLexer::Pragma>& pragmas_;
    // Index into tokens_ of the next token to read.
    size_t pos_ = 0;
    size_t nextPragma_ = 0;
    // The packing in force; 0 means natural alignment.
    int32_t pack_ = 0;
    std::vector<int32_t> packStack_;
    // Number of extern "C" { blocks still open, so that their '}' is accepted.
    int externBlocks_ = 0;
};

// Recovering mode lets the lexer keep going past bad input, which then shows up as Invalid tokens.
// The result is the lexer's.
bool StructExtractor::SetInput(const char* text, size_t length)
{
    lexer_.SetRecovering(true);
    return lexer_.SetInput(text, length);
}

bool StructExtractor::Extract()
{
    topLevel_.clear();
    nested_.clear();
    diagnostics_.clear();
    try {
        lexer_.Tokenize();
    } catch (const CZqException& e) {
        // The tokens before the failure are read all the same.
        diagnostics_.push_back({std::string(), 0, "the text could not be cut into tokens: " + e.GetMessage()});
    }
    Reader reader(*this);
    reader.Run();
    for (const auto& record : topLevel_)
        if (record->name.empty())
            record->name = "anonymous";
    return diagnostics_.empty();
}

} // namespace CodeAnalyzer

}  // namespace orbvane
