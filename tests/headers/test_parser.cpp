// The declaration parser: tree shapes of accepted declarations and the texts of rejections.
#include "headers/CodeParser.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbvane;

using namespace CodeAnalyzer;

namespace {

// Kinds of the nodes in prefix order, terminals as their text in quotes.
void Dump(const Rule* node, std::string& out)
{
    // A node that carries a token prints only its quoted text; none of its children are printed.
    if (const Token* token = node->GetToken()) {
        out += "'" + token->text + "'";
        return;
    }
    // A node without children prints its bare kind, as in "Declarator(Identifier)" or the lone
    // "DeclDef". The recursion is as deep as the tree.
    out += RuleTypeName(node->Kind());
    if (node->Children().empty())
        return;
    out += "(";
    for (size_t i = 0; i < node->Children().size(); ++i) {
        if (i)
            out += " ";
        Dump(node->Children()[i], out);
    }
    out += ")";
}

struct ParseResult {
    std::string tree;
    std::string error;
};

// On an exception only the error is filled, and the tree stays empty; otherwise the top-level
// nodes are joined by spaces.
ParseResult ParseText(const std::string& text)
{
    CodeParser parser;
    parser.SetInput(text.data(), text.size());
    ParseResult result;
    try {
        parser.Parse();
    } catch (const CZqException& e) {
        result.error = e.GetMessage();
        return result;
    }
    for (const Rule* child : parser.Root()->Children()) {
        if (!result.tree.empty())
            result.tree += " ";
        Dump(child, result.tree);
    }
    return result;
}

// Only the first line of a message; the token dump is checked on its own.
std::string FirstLines(const std::string& message, int lines)
{
    size_t at = 0;
    for (int i = 0; i < lines && at != std::string::npos; ++i)
        at = message.find('\n', at + (i ? 1 : 0));
    return message.substr(0, at);
}

TEST(DeclarationParser, AcceptedShapes)
{
    // "unsigned" is parsed as a StorageClass attribute wrapping a block, "long long" as two
    // Identifiers, and in the bit-field case x lands in the Type while the Declarator stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"struct A { int x; char y[16]; };",
         "DeclDef(StructDeclaration('struct' AggregateIdentifier(Identifier('A')) StructBody('{' "
         "DeclDefs(DeclDef(Declaration(Type(IdentifierSequence(IdentifierList(Identifier('int')))) "
         "Declarator(Identifier('x')) ';')) DeclDef(Declaration(Type(IdentifierSequence(IdentifierList("
         "Identifier('char')))) Declarator(Identifier('y') TypeSuffixes(ArrayExpr('[' '16' ']'))) ';'))) '}' ';')))"},
        {"typedef struct { int a; } T, *PT;",
         "DeclDef(Typedef('typedef' DeclDef(StructDeclaration('struct' StructBody('{' DeclDefs(DeclDef("
         "Declaration(Type(IdentifierSequence(IdentifierList(Identifier('int')))) Declarator(Identifier('a')) "
         "';'))) '}' AliasIdentifierList(AliasIdentifier(Identifier('T')) ',' AliasIdentifier(PointerExpr('*') "
         "Identifier('PT'))) ';')))))"},
        {"unsigned long x;",
         "DeclDef(AttributeDeclaration(Attribute(StorageClass('unsigned')) DeclDefBlock(DeclDef(Declaration("
         "Type(IdentifierSequence(IdentifierList(Identifier('long')))) Declarator(Identifier('x')) ';')))))"},
        {"long long v;",
         "DeclDef(Declaration(Type(IdentifierSequence(IdentifierList(Identifier('long') Identifier('long')))) "
         "Declarator(Identifier('v')) ';'))"},
        {"typedef void (*PFN)(int a);",
         "DeclDef(FunctionTypedef('typedef' Type(IdentifierSequence(IdentifierList(Identifier('void')))) '(' "
         "PointerExpr('*') Identifier('PFN') ')' Parameters(FunctionParameters('(' FunctionParameterList("
         "FunctionParameter(Type(IdentifierSequence(IdentifierList(Identifier('int')))) Declarator(Identifier('a')))) "
         "')')) ';'))"},
        {"extern \"C\" { int a; }",
         "DeclDef(AttributeDeclaration(Attribute(LinkageAttribute('extern' LinkageType('\"C\"'))) DeclDefBlock('{' "
         "DeclDefs(DeclDef(Declaration(Type(IdentifierSequence(IdentifierList(Identifier('int')))) "
         "Declarator(Identifier('a')) ';'))) '}')))"},
        {"unsigned x : 3;",
         "DeclDef(AttributeDeclaration(Attribute(StorageClass('unsigned')) DeclDefBlock(DeclDef(Declaration("
         "Type(IdentifierSequence(IdentifierList(Identifier('x')))) Declarator(Identifier) "
         "BitFieldExpr(':' ConstantExpr('3')) ';')))))"},
        // The function returning a structure ends its DeclDef; the rest reads as a declaration.
        {"struct P *Make(int a);",
         "DeclDef DeclDef(Declaration(Type(IdentifierSequence(IdentifierList(Identifier('P'))) TypeSuffixes("
         "PointerExpr('*'))) Declarator(Identifier('Make')) Parameters(FunctionParameters('(' FunctionParameterList("
         "FunctionParameter(Type(IdentifierSequence(IdentifierList(Identifier('int')))) Declarator(Identifier('a')))) "
         "')')) ';'))"},
    };
    for (const auto& c : cases) {
        ParseResult r = ParseText(c.first);
        EXPECT_EQ(r.error, "") << c.first;
        EXPECT_EQ(r.tree, c.second) << c.first;
    }
}

TEST(DeclarationParser, AcceptsWithoutError)
{
    // Only the absence of an error is checked, not the tree shapes.
    const char* cases[] = {
        "enum E { A = 1 << 2, B, };",
        "enum E { A, B } e, *pe;",
        "class C : public Base, private Other int x;",
        "class D { public: int x; };",
        "inline int f(int a, ...) { if (a < 2) return a ? 1 : 0; else { a += 3; } for (;;) break; "
        "while (a) a--; do a++; while (a) switch (a) { case 1: default: continue; } goto end; "
        "try { throw a; } catch (E e) { } asm { mov eax, 1; } return static_cast<int>(a)[0]; }",
        "int g() { x = 'c' + \"s\" \"t\" * y.z; a[1](2); }",
        "struct S { union { int a; char b; } u; struct { int x; } pts[2]; };",
        "typedef unsigned long DWORD, *PDWORD;",
    };
    for (const char* c : cases)
        EXPECT_EQ(ParseText(c).error, "") << c;
}

TEST(DeclarationParser, Rejections)
{
    // Each message head ends with the expected token kind and its number, or with the rule that
    // ran out of cases.
    const std::pair<const char*, const char*> cases[] = {
        {"struct S { int **p; };", "Wrong TokenType!\nExpected: LeftParenthesis (5)"},
        {"struct S { char a[2][3]; };", "Wrong TokenType!\nExpected: LeftParenthesis (5)"},
        {"struct S { int scheme; };", "Wrong TokenType!\nExpected: LeftParenthesis (5)"},
        {"struct S { int a[N]; };", "Wrong TokenType!\nExpected: RightBracket (8)"},
        {"typedef int Fn(int);", "Wrong TokenType!\nExpected: LeftParenthesis (5)"},
        {"struct S { static int x; };", "Can't parse DeclDef!\nReached default case"},
        {"enum E { A = (1) };", "PrimaryExpression failed!\nReached default case"},
        {"int f() { 5; }", "Can't parse Statement!\nReached default case"},
        {"struct S { int a;", "Scanner is out of bounds!"},
        {"int f() { x = static_cast; }", "Wrong TokenType!\nExpected: Less (20)"},
    };
    for (const auto& c : cases) {
        ParseResult r = ParseText(c.first);
        // Messages with a second line are compared over two lines; the token dump that follows is
        // left out.
        int lines = std::string(c.second).find('\n') == std::string::npos ? 1 : 2;
        EXPECT_EQ(FirstLines(r.error, lines), c.second) << c.first << "\n" << r.error;
    }
}

TEST(DeclarationParser, WrongTokenMessageLayout)
{
    ParseResult r = ParseText("struct S {\n int **p; };");
    EXPECT_EQ(r.error,
              "Wrong TokenType!\nExpected: LeftParenthesis (5)\n\nToken:\n  Type: Multiplicate (30)\n"
              "  Text: *\n  Column: 17\n  Length: 1\n  Line: 2\n\nScanner:\n\tPosition: 5");
}

TEST(DeclarationParser, HostileNestingEndsWithAnError)
{
    // 100000 unary minuses must stop with a depth error instead of exhausting the stack; for the
    // 50000 braces, any error at all is enough.
    std::string deep = "int f() { x = " + std::string(100000, '-') + "1; }";
    EXPECT_NE(ParseText(deep).error.find("nested too deeply"), std::string::npos);
    std::string braces = "int f() " + std::string(50000, '{') + std::string(50000, '}');
    EXPECT_NE(ParseText(braces).error, "");
}

} // namespace
