// Declarations, types and aggregate bodies of the header grammar.
#include "headers/Rules.h"

namespace orbvane {

namespace CodeAnalyzer {

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    // Compares only the first strlen(prefix) characters, so "lon" does not match "long", but any
    // longer word beginning with the prefix does.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

void DeclDefs::Parse()
{
    // Stops at a closing brace without taking it, leaving it to the enclosing body or block.
    while (!scanner_->AtEnd() && !Is(TokenType::RightCurly))
        AddChild<DeclDef>();
}

void DeclDef::ParseChoice()
{
    switch (CurrentType()) {
    case TokenType::Struct: {
        // Only "struct {" or "struct S {" is a structure definition; other uses, such as "struct S
        // *p;", fall through below.
        TokenType next = PeekType(1);
        if (next == TokenType::LeftCurly ||
            (next == TokenType::Identifier && PeekType(2) == TokenType::LeftCurly)) {
            AddChild<StructDeclaration>();
            return;
        }
        Skip();
        // A function returning a structure declares no type.
        if (PeekType(0) == TokenType::Identifier) {
            // Checks for "struct S f(" or "struct S *f(" after the keyword. In that case it
            // returns with only the keyword dropped, and the next DeclDef reads the rest from S.
            size_t name = PeekType(1) == TokenType::Multiplicate ? 2 : 1;
            if (PeekType(name) == TokenType::Identifier &&
                PeekType(name + 1) == TokenType::LeftParenthesis)
                return;
        }
        AddChild<Declaration>();
        return;
    }
    case TokenType::Dot:
    case TokenType::Identifier:
    case TokenType::Inline:
        AddChild<Declaration>();
        return;
    case TokenType::Class:
        AddChild<ClassDeclaration>();
        return;
    case TokenType::Union:
        AddChild<UnionDeclaration>();
        return;
    case TokenType::Enum:
        AddChild<EnumDeclaration>();
        return;
    case TokenType::Typedef: {
        bool function = false;
        if (PeekType(1) == TokenType::Identifier) {
            // "typedef int (*fp)(int);" and "typedef int f(int);" both count as function typedefs.
            // "typedef struct S T;" does not, because the token after typedef is not an
            // identifier.
            size_t after = PeekType(2) == TokenType::Multiplicate ? 3 : 2;
            function = PeekType(after) == TokenType::LeftParenthesis ||
                       (PeekType(after) == TokenType::Identifier &&
                        PeekType(after + 1) == TokenType::LeftParenthesis);
        }
        if (function)
            AddChild<FunctionTypedef>();
        else
            AddChild<Typedef>();
        return;
    }
    case TokenType::Private:
    case TokenType::Protected:
    case TokenType::Public:
    // These keywords open an attribute that applies to what follows, or that acts as a label such
    // as "public:".
    case TokenType::Const:
    case TokenType::Extern:
    case TokenType::Signed:
    case TokenType::Unsigned:
        AddChild<AttributeDeclaration>();
        return;
    default:
        Fail("Can't parse DeclDef!\nReached default case\n\n");
    }
}

void StructOnlyDeclDefs::Parse()
{
    while (!scanner_->AtEnd() && !Is(TokenType::RightCurly))
        AddChild<StructOnlyDeclDef>();
}

void StructOnlyDeclDef::Parse()
{
    // Runs to the end of the input rather than to a closing brace. It parses only struct, union,
    // enum and typedef declarations and passes over every other token.
    while (!scanner_->AtEnd()) {
        switch (CurrentType()) {
        case TokenType::Struct:
        case TokenType::Union:
        case TokenType::Enum:
        case TokenType::Typedef:
            ParseChoice();
            break;
        default:
            Skip();
        }
    }
}

void DeclDefBlock::Parse()
{
    if (!Is(TokenType::LeftCurly)) {
        AddChild<DeclDef>();
        return;
    }
    Take();
    // Empty braces "{}" are accepted and get no DeclDefs child.
    if (!Is(TokenType::RightCurly))
        AddChild<DeclDefs>();
    TakeExpected(TokenType::RightCurly);
}

void AttributeDeclaration::Parse()
{
    AddChild<Attribute>();
    // A colon makes the attribute a label like "public:"; otherwise the attribute applies to the
    // next declaration or brace group.
    if (Is(TokenType::Colon))
        Take();
    else
        AddChild<DeclDefBlock>();
}

void Attribute::Parse()
{
    switch (CurrentType()) {
    case TokenType::Private:
    case TokenType::Protected:
    case TokenType::Public:
        AddChild<ProtectionAttribute>();
        break;
    case TokenType::Extern:
        AddChild<LinkageAttribute>();
        break;
    case TokenType::Static:
    case TokenType::Const:
    case TokenType::Signed:
    case TokenType::Unsigned:
        AddChild<StorageClass>();
        break;
    default:
        // Any other token adds no child and is left for the caller.
        break;
    }
}

void ProtectionAttribute::Parse()
{
    if (!Is(TokenType::Private) && !Is(TokenType::Protected) && !Is(TokenType::Public))
        Fail("ProtectionAttribute expected!\n\n");
    Take();
}

void StorageClass::Parse()
{
    if (!Is(TokenType::Static) && !Is(TokenType::Const) && !Is(TokenType::Signed) &&
        !Is(TokenType::Unsigned))
        Fail("StorageClass expected!\n\n");
    Take();
}

void LinkageAttribute::Parse()
{
    TakeExpected(TokenType::Extern);
    // "extern int x" continues as a declaration, and "extern \"C\"" reads the string as the
    // linkage. With "extern {" nothing more is read here.
    if (Is(TokenType::Identifier))
        AddChild<Declaration>();
    else if (!Is(TokenType::LeftCurly))
        AddChild<LinkageType>();
}

void LinkageType::Parse()
{
    TakeExpected(TokenType::CString);
}

void Declaration::Parse()
{
    if (Is(TokenType::Inline))
        Skip();
    if (Is(TokenType::Const))
        Skip();
    AddChild<Type>();
    if (Is(TokenType::Cdecl) || Is(TokenType::Stdcall) || Is(TokenType::Fastcall) ||
        Is(TokenType::Thiscall))
        AddChild<CallingConvention>();
    if (Is(TokenType::Volatile))
        Skip();
    AddChild<Declarator>();
    if (Is(TokenType::Colon))
        AddChild<BitFieldExpr>();
    // A ';' ends a variable, and a ',' starts further names as in "int a, *b;". Anything else is
    // read as a function's parameters, followed by ';' for a prototype or by a body.
    if (Is(TokenType::Semicolon)) {
        Take();
    } else if (Is(TokenType::Comma)) {
        Take();
        AddChild<DeclIdentifierList>();
        TakeExpected(TokenType::Semicolon);
    } else {
        AddChild<Parameters>();
        if (Is(TokenType::Semicolon))
            Take();
        else
            AddChild<FunctionBody>();
    }
}

void CallingConvention::Parse()
{
    if (!Is(TokenType::Cdecl) && !Is(TokenType::Stdcall) && !Is(TokenType::Fastcall) &&
        !Is(TokenType::Thiscall))
        Fail("CallingConvention expected!\n\n");
    Take();
}

void Type::Parse()
{
    AddChild<IdentifierSequence>();
    // TypeSuffixes reads a single suffix, either one '*' or one bracket pair.
    if (Is(TokenType::Multiplicate) || Is(TokenType::LeftBracket))
        AddChild<TypeSuffixes>();
}

void TypeSuffixes::Parse()
{
    if (Is(TokenType::Multiplicate))
        AddChild<PointerExpr>();
    else if (Is(TokenType::LeftBracket))
        AddChild<ArrayExpr>();
}

void PointerExpr::Parse()
{
    TakeExpected(TokenType::Multiplicate);
}

void ArrayExpr::Parse()
{
    TakeExpected(TokenType::LeftBracket);
    // The size is optional and may only be one number token: "[]" or "[16]".
    if (Is(TokenType::Number))
        Take();
    TakeExpected(TokenType::RightBracket);
}

void Declarator::Parse()
{
    AddChild<Identifier>();
    if (Is(TokenType::LeftBracket))
        AddChild<TypeSuffixes>();
}

void BitFieldExpr::Parse()
{
    TakeExpected(TokenType::Colon);
    // The width must be a single number token, as in "flags : 3".
    AddChild<ConstantExpr>();
}

void ConstantExpr::Parse()
{
    TakeExpected(TokenType::Number);
}

void Number::Parse()
{
    TakeExpected(TokenType::Number);
}

void DeclIdentifierList::Parse()
{
    AddChild<DeclIdentifier>();
    while (Is(TokenType::Comma)) {
        Take();
        AddChild<DeclIdentifier>();
    }
}

void DeclIdentifier::Parse()
{
    if (Is(TokenType::Multiplicate))
        AddChild<PointerExpr>();
    AddChild<Identifier>();
    if (Is(TokenType::Assign))
        Take();
}

void IdentifierSequence::Parse()
{
    AddChild<IdentifierList>();
}

void IdentifierList::Parse()
{
    if (Is(TokenType::Dot))
        Take();
    AddChild<Identifier>();
    if (Is(TokenType::Identifier)) {
        const std::string& text = scanner_->Current()->text;
        // A second identifier joins the type only when it begins with "long" or "double", so "long
        // long" stays one type while in "int x" the name x is left for the declarator.
        if (StartsWith(text, "long") || StartsWith(text, "double"))
            AddChild<Identifier>();
    }
    // Dotted names such as "a.b.c" join into one list.
    while (Is(TokenType::Dot)) {
        Take();
        AddChild<Identifier>();
    }
}

void Identifier::Parse()
{
    // When the current token is not an identifier, nothing is read and no error is raised.
    if (Is(TokenType::Identifier))
        Take();
}

void Typedef::Parse()
{
    TakeExpected(TokenType::Typedef);
    // The aliased part is any DeclDef, so "typedef struct {...} T;" reaches StructDeclaration
    // through ParseChoice.
    AddChild<DeclDef>();
}

void FunctionTypedef::Parse()
{
    TakeExpected(TokenType::Typedef);
    AddChild<Type>();
    // The parenthesized pointer form needs '*', a name and ')' in that order, as in "(*fp)".
    if (Is(TokenType::LeftParenthesis)) {
        Take();
        AddChild<PointerExpr>();
        AddChild<Identifier>();
        TakeExpected(TokenType::RightParenthesis);
    }
    AddChild<Parameters>();
    TakeExpected(TokenType::Semicolon);
}

void Parameters::Parse()
{
    AddChild<FunctionParameters>();
}

void FunctionParameters::Parse()
{
    TakeExpected(TokenType::LeftParenthesis);
    if (!Is(TokenType::RightParenthesis))
        AddChild<FunctionParameterList>();
    TakeExpected(TokenType::RightParenthesis);
}

void FunctionParameterList::Parse()
{
    // A leading "struct", or any identifier beginning with "IN", is dropped before the parameter
    // is read.
    if (Is(TokenType::Struct) ||
        (Is(TokenType::Identifier) && StartsWith(scanner_->Current()->text, "IN")))
        Skip();
    // "..." ends the list, either alone or after a parameter; after a comma the rest of the list
    // is read by recursion.
    if (Is(TokenType::Ellipsis)) {
        Take();
        return;
    }
    AddChild<FunctionParameter>();
    if (Is(TokenType::Ellipsis)) {
        Take();
    } else if (Is(TokenType::Comma)) {
        Take();
        AddChild<FunctionParameterList>();
    }
}

void FunctionParameter::Parse()
{
    if (Is(TokenType::Const) || Is(TokenType::Signed) || Is(TokenType::Unsigned))
        AddChild<StorageClass>();
    AddChild<Type>();
    AddChild<Declarator>();
    // A parameter that is itself followed by a parameter list, as in "int f(int)", gets that list
    // as a child.
    if (Is(TokenType::LeftParenthesis))
        AddChild<FunctionParameters>();
}

void StructDeclaration::Parse()
{
    TakeExpected(TokenType::Struct);
    if (Is(TokenType::Identifier)) {
        AddChild<AggregateIdentifier>();
        // "struct S;" is a forward declaration and has no body.
        if (Is(TokenType::Semicolon)) {
            Take();
            return;
        }
    }
    AddChild<StructBody>();
}

void UnionDeclaration::Parse()
{
    TakeExpected(TokenType::Union);
    if (Is(TokenType::Identifier)) {
        AddChild<AggregateIdentifier>();
        if (Is(TokenType::Semicolon)) {
            Take();
            return;
        }
    }
    AddChild<UnionBody>();
}

void AggregateIdentifier::Parse()
{
    AddChild<Identifier>();
}

void StructBody::Parse()
{
    TakeExpected(TokenType::LeftCurly);
    if (!Is(TokenType::RightCurly))
        AddChild<DeclDefs>();
    TakeExpected(TokenType::RightCurly);
    // Names after the closing brace become aliases, as in "} S, *PS;".
    if (!Is(TokenType::Semicolon))
        AddChild<AliasIdentifierList>();
    TakeExpected(TokenType::Semicolon);
}

void AliasIdentifierList::Parse()
{
    AddChild<AliasIdentifier>();
    while (Is(TokenType::Comma)) {
        Take();
        AddChild<AliasIdentifier>();
    }
}

void AliasIdentifier::Parse()
{
    if (Is(TokenType::Multiplicate))
        AddChild<PointerExpr>();
    AddChild<Identifier>();
    if (Is(TokenType::LeftBracket))
        AddChild<ArrayExpr>();
}

void EnumDeclaration::Parse()
{
    TakeExpected(TokenType::Enum);
    if (Is(TokenType::Identifier))
        AddChild<Identifier>();
    // For "enum E x;" EnumBody finds no '{' and returns at once, so x is read as an alias before
    // the ';'.
    AddChild<EnumBody>();
    if (!Is(TokenType::Semicolon))
        AddChild<AliasIdentifierList>();
    TakeExpected(TokenType::Semicolon);
}

void EnumBody::Parse()
{
    if (!Is(TokenType::LeftCurly))
        return;
    Take();
    AddChild<EnumMembers>();
    TakeExpected(TokenType::RightCurly);
}

void EnumMembers::Parse()
{
    AddChild<EnumMember>();
    while (Is(TokenType::Comma)) {
        Take();
        // A comma that is not followed by a name ends the list.
        if (!Is(TokenType::Identifier))
            break;  // a trailing comma
        AddChild<EnumMember>();
    }
}

void EnumMember::Parse()
{
    AddChild<Identifier>();
    if (Is(TokenType::Assign)) {
        Take();
        AddChild<AssignExpression>();
    }
}

void ClassDeclaration::Parse()
{
    TakeExpected(TokenType::Class);
    AddChild<AggregateIdentifier>();
    // Three forms follow the name: "class C;", a colon with a base list, or a body.
    if (Is(TokenType::Semicolon))
        Take();
    else if (Is(TokenType::Colon)) {
        Take();
        AddChild<BaseClassList>();
    } else
        AddChild<ClassBody>();
}

void BaseClassList::Parse()
{
    AddChild<BaseClass>();
    while (Is(TokenType::Comma)) {
        Take();
        AddChild<BaseClass>();
    }
}

void BaseClass::Parse()
{
    if (Is(TokenType::Private) || Is(TokenType::Protected) || Is(TokenType::Public))
        Take();
    AddChild<IdentifierSequence>();
}

void ClassBody::Parse()
{
    TakeExpected(TokenType::LeftCurly);
    if (!Is(TokenType::RightCurly))
        AddChild<DeclDefs>();
    TakeExpected(TokenType::RightCurly);
    // Unlike a struct body, a closing brace here must be followed directly by ';', with no alias
    // names.
    TakeExpected(TokenType::Semicolon);
}

void FunctionBody::Parse()
{
    AddChild<StatementBlock>();
}

} // namespace CodeAnalyzer

}  // namespace orbvane
