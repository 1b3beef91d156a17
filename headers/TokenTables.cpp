/*
 * Holds the lexer's three lookup tables as function-local statics, each built on its first call
 * and then shared by reference. OperatorTable and KeywordTable map exact spellings to token kinds.
 * TokenTypeName maps kinds back to display text and falls back to one shared empty string for
 * kinds it lacks.
 */
#include "headers/TokenTables.h"

#include <map>

namespace orbvane {

namespace CodeAnalyzer {

// Keys are string_views over string literals, which have static storage, so the views stay valid
// for the program's lifetime. Operators are listed together with their prefixes ("<", "<=", "<<"),
// and a lookup only answers for the exact string it is given.
const std::unordered_map<std::string_view, TokenType>& OperatorTable()
{
    // A function-local static is initialised once; C++ makes that first call thread-safe, and the
    // map is only read after it.
    static const std::unordered_map<std::string_view, TokenType> table = {
        {"(", TokenType::LeftParenthesis}, {")", TokenType::RightParenthesis}, {"[", TokenType::LeftBracket}, {"]", TokenType::RightBracket},
        {"{", TokenType::LeftCurly}, {"}", TokenType::RightCurly}, {":", TokenType::Colon}, {";", TokenType::Semicolon},
        {"<", TokenType::Less}, {">", TokenType::Greater}, {"<=", TokenType::LessOrEqual}, {">=", TokenType::GreaterOrEqual},
        {"==", TokenType::Equal}, {"!=", TokenType::NotEqual}, {"+", TokenType::Add}, {"-", TokenType::Sub}, {"-=", TokenType::SubAssign},
        {"+=", TokenType::AddAssign}, {"*", TokenType::Multiplicate}, {"*=", TokenType::MulAssign}, {"/", TokenType::Division},
        {"/=", TokenType::DivAssign}, {"%", TokenType::Modulo}, {"%=", TokenType::ModuloAssign}, {"&", TokenType::And}, {"|", TokenType::Or},
        {"^", TokenType::XOr}, {"&=", TokenType::AndAssign}, {"|=", TokenType::OrAssign}, {"^=", TokenType::XOrAssign}, {"=", TokenType::Assign},
        {"!", TokenType::Not}, {"~", TokenType::Tilde}, {"++", TokenType::PlusPlus}, {"--", TokenType::MinusMinus}, {"<<", TokenType::ShiftLeft},
        {">>", TokenType::ShiftRight}, {".", TokenType::Dot}, {"...", TokenType::Ellipsis}, {",", TokenType::Comma}, {"?", TokenType::Question},
        {"&&", TokenType::AndAnd}, {"||", TokenType::OrOr},
    };
    // Callers get a reference to the one shared map, not a copy.
    return table;
}

// Lookups are case-sensitive; "CONST" has its own entry mapping to Const, just like "const".
// Directives are stored with their leading '#', so "#define" is one key and only that exact
// spelling matches it.
const std::unordered_map<std::string_view, TokenType>& KeywordTable()
{
    // Built-in type names such as int and char have no entry, so a lookup of them finds nothing
    // here.
    static const std::unordered_map<std::string_view, TokenType> table = {
        {"throw", TokenType::Throw}, {"struct", TokenType::Struct}, {"class", TokenType::Class}, {"union", TokenType::Union},
        {"enum", TokenType::Enum}, {"typedef", TokenType::Typedef}, {"private", TokenType::Private}, {"protected", TokenType::Protected},
        {"public", TokenType::Public}, {"static", TokenType::Static}, {"const", TokenType::Const}, {"CONST", TokenType::Const},
        {"volatile", TokenType::Volatile}, {"extern", TokenType::Extern}, {"signed", TokenType::Signed},
        {"unsigned", TokenType::Unsigned}, {"inline", TokenType::Inline}, {"__cdecl", TokenType::Cdecl},
        {"__stdcall", TokenType::Stdcall}, {"__fastcall", TokenType::Fastcall}, {"__thiscall", TokenType::Thiscall},
        {"const_cast", TokenType::ConstCast}, {"static_cast", TokenType::StaticCast},
        {"reinterpret_cast", TokenType::ReinterpretCast}, {"if", TokenType::If}, {"else", TokenType::Else}, {"while", TokenType::While},
        {"for", TokenType::For}, {"do", TokenType::Do}, {"switch", TokenType::Switch}, {"case", TokenType::Case}, {"default", TokenType::Default},
        {"break", TokenType::Break}, {"continue", TokenType::Continue}, {"return", TokenType::Return}, {"goto", TokenType::Goto},
        {"try", TokenType::Try}, {"catch", TokenType::Catch}, {"asm", TokenType::Asm}, {"#if", TokenType::HashIf},
        {"#include", TokenType::HashInclude}, {"#error", TokenType::HashError}, {"#pragma", TokenType::HashPragma},
        {"#define", TokenType::HashDefine}, {"#ifdef", TokenType::HashIfdef}, {"#ifndef", TokenType::HashIfndef},
        {"defined", TokenType::Defined}, {"#else", TokenType::HashElse}, {"#elif", TokenType::HashElif},
        {"#endif", TokenType::HashEndif}, {"scheme", TokenType::Scheme},
    };
    return table;
}

// Names come from a std::map keyed by the enum, looked up in logarithmic time.
const std::string& TokenTypeName(TokenType type)
{
    // Some names are spelled as source text ("inline", "__cdecl", "#if") and others as the kind's
    // name ("Struct", "If").
    static const std::map<TokenType, std::string> names = {
        {TokenType::Invalid, "Invalid"}, {TokenType::Whitespace, "Whitespace"}, {TokenType::NewLine, "NewLine"},
        {TokenType::LineComment, "LineComment"}, {TokenType::BlockComment, "BlockComment"},
        {TokenType::LeftParenthesis, "LeftParenthesis"}, {TokenType::RightParenthesis, "RightParenthesis"},
        {TokenType::LeftBracket, "LeftBracket"}, {TokenType::RightBracket, "RightBracket"},
        {TokenType::LeftCurly, "LeftCurly"}, {TokenType::RightCurly, "RightCurly"}, {TokenType::Colon, "Colon"},
        {TokenType::Semicolon, "Semicolon"}, {TokenType::Negative, "Negative"}, {TokenType::True, "True"}, {TokenType::False, "False"},
        {TokenType::Throw, "Throw"}, {TokenType::New, "New"}, {TokenType::Delete, "Delete"}, {TokenType::Template, "Template"},
        {TokenType::Less, "Less"}, {TokenType::Greater, "Greater"}, {TokenType::LessOrEqual, "LessOrEqual"},
        {TokenType::GreaterOrEqual, "GreaterOrEqual"}, {TokenType::Equal, "Equal"}, {TokenType::NotEqual, "NotEqual"},
        {TokenType::Add, "Add"}, {TokenType::Sub, "Sub"}, {TokenType::SubAssign, "SubAssign"}, {TokenType::AddAssign, "AddAssign"},
        {TokenType::Multiplicate, "Multiplicate"}, {TokenType::MulAssign, "MulAssign"}, {TokenType::Division, "Division"},
        {TokenType::DivAssign, "DivAssign"}, {TokenType::Modulo, "Modulo"}, {TokenType::ModuloAssign, "ModuloAssign"},
        {TokenType::And, "And"}, {TokenType::Or, "Or"}, {TokenType::XOr, "XOr"}, {TokenType::AndAssign, "AndAssign"},
        {TokenType::OrAssign, "OrAssign"}, {TokenType::XOrAssign, "XOrAssign"}, {TokenType::Assign, "Assign"}, {TokenType::Not, "Not"},
        {TokenType::Tilde, "Tilde"}, {TokenType::PlusPlus, "PlusPlus"}, {TokenType::MinusMinus, "MinusMinus"}, {TokenType::Dot, "Dot"},
        {TokenType::Comma, "Comma"}, {TokenType::Question, "Question"}, {TokenType::AndAnd, "AndAnd"}, {TokenType::OrOr, "OrOr"},
        {TokenType::CharConstant, "CharConstant"}, {TokenType::Escaped, "Escaped"}, {TokenType::Number, "Number"},
        {TokenType::Identifier, "Identifier"}, {TokenType::CString, "CString"}, {TokenType::Struct, "Struct"},
        {TokenType::Class, "Class"}, {TokenType::Union, "Union"}, {TokenType::Enum, "Enum"}, {TokenType::Typedef, "Typedef"},
        {TokenType::Private, "Private"}, {TokenType::Protected, "Protected"}, {TokenType::Public, "Public"},
        {TokenType::Static, "Static"}, {TokenType::Const, "Const"}, {TokenType::Volatile, "Volatile"}, {TokenType::Extern, "Extern"},
        {TokenType::Inline, "inline"}, {TokenType::Cdecl, "__cdecl"}, {TokenType::ConstCast, "const_cast"},
        {TokenType::StaticCast, "static_cast"}, {TokenType::ReinterpretCast, "reinterpret_cast"}, {TokenType::If, "If"},
        {TokenType::Else, "Else"}, {TokenType::While, "While"}, {TokenType::For, "For"}, {TokenType::Do, "Do"}, {TokenType::Switch, "Switch"},
        {TokenType::Case, "Case"}, {TokenType::Default, "Default"}, {TokenType::Break, "Break"}, {TokenType::Continue, "Continue"},
        {TokenType::Return, "Return"}, {TokenType::Goto, "Goto"}, {TokenType::Try, "Try"}, {TokenType::Catch, "Catch"}, {TokenType::Asm, "Asm"},
        {TokenType::HashIf, "#if"}, {TokenType::HashInclude, "#include"}, {TokenType::HashError, "#error"},
        {TokenType::HashPragma, "#pragma"}, {TokenType::HashDefine, "#define"}, {TokenType::HashIfdef, "#ifdef"},
        {TokenType::HashIfndef, "#ifndef"}, {TokenType::Defined, "defined"}, {TokenType::HashElse, "#else"},
        {TokenType::HashElif, "#elif"}, {TokenType::HashEndif, "#endif"}, {TokenType::Scheme, "scheme"},
    };
    // A static empty string lets the function return a reference that stays valid. Kinds with no
    // entry, such as Stdcall, ShiftLeft or Ellipsis, get this string.
    static const std::string none;
    auto it = names.find(type);
    // find is used because the map is const, and operator[] would need to insert a missing key.
    return it == names.end() ? none : it->second;
}

} // namespace CodeAnalyzer

}  // namespace orbvane
