// Statements of inline function bodies; parsed only so that a header with bodies is read through.
#include "headers/Rules.h"

namespace orbvane {

namespace CodeAnalyzer {

// Empty braces give a block with just its two terminals; otherwise Statements reads up to the
// closing brace, and the block takes that brace.
void StatementBlock::Parse()
{
    TakeExpected(TokenType::LeftCurly);
    if (!Is(TokenType::RightCurly))
        AddChild<Statements>();
    TakeExpected(TokenType::RightCurly);
}

void Statements::Parse()
{
    // Stops at the closing brace without taking it, leaving it for the enclosing rule.
    while (!Is(TokenType::RightCurly))
        AddChild<Statement>();
}

void Statement::Parse()
{
    // The choice rests on the first token alone: an expression statement must start with an
    // identifier or one of the listed prefix operators, so one that starts with a literal or '('
    // reaches the default case.
    switch (CurrentType()) {
    case TokenType::LeftCurly: AddChild<StatementBlock>(); break;
    case TokenType::Throw: AddChild<ThrowStatement>(); break;
    case TokenType::Add:
    case TokenType::Multiplicate:
    case TokenType::And:
    case TokenType::Not:
    case TokenType::PlusPlus:
    case TokenType::MinusMinus:
    case TokenType::Identifier: AddChild<ExpressionStatement>(); break;
    // Type declarations inside bodies reuse the declaration rules.
    case TokenType::Struct: AddChild<StructDeclaration>(); break;
    case TokenType::Class: AddChild<ClassDeclaration>(); break;
    case TokenType::Union: AddChild<UnionDeclaration>(); break;
    case TokenType::Enum: AddChild<EnumDeclaration>(); break;
    case TokenType::If: AddChild<IfStatement>(); break;
    case TokenType::While: AddChild<WhileStatement>(); break;
    case TokenType::For: AddChild<ForStatement>(); break;
    case TokenType::Do: AddChild<DoWhileStatement>(); break;
    case TokenType::Switch: AddChild<SwitchStatement>(); break;
    case TokenType::Case: AddChild<CaseStatement>(); break;
    case TokenType::Default: AddChild<DefaultCaseStatement>(); break;
    case TokenType::Break: AddChild<BreakStatement>(); break;
    case TokenType::Continue: AddChild<ContinueStatement>(); break;
    case TokenType::Return: AddChild<ReturnStatement>(); break;
    case TokenType::Goto: AddChild<GotoStatement>(); break;
    case TokenType::Try: AddChild<TryStatement>(); break;
    case TokenType::Asm: AddChild<AsmStatement>(); break;
    // Fail throws, with a dump of the current token appended.
    default: Fail("Can't parse Statement!\nReached default case\n\n");
    }
}

void ExpressionStatement::Parse()
{
    AddChild<Expression>();
    TakeExpected(TokenType::Semicolon);
}

void ThrowStatement::Parse()
{
    TakeExpected(TokenType::Throw);
    AddChild<Expression>();
    TakeExpected(TokenType::Semicolon);
}

void IfStatement::Parse()
{
    TakeExpected(TokenType::If);
    TakeExpected(TokenType::LeftParenthesis);
    AddChild<IfCondition>();
    TakeExpected(TokenType::RightParenthesis);
    AddChild<Statement>();
    // An else met right after the then-statement is taken by this if, so in nested ifs the else
    // goes to the innermost one.
    if (Is(TokenType::Else)) {
        Take();
        AddChild<Statement>();
    }
}

void IfCondition::Parse()
{
    AddChild<Expression>();
}

void ForInc::Parse()
{
    AddChild<Expression>();
}

void WhileStatement::Parse()
{
    TakeExpected(TokenType::While);
    TakeExpected(TokenType::LeftParenthesis);
    AddChild<Expression>();
    TakeExpected(TokenType::RightParenthesis);
    AddChild<Statement>();
}

void DoWhileStatement::Parse()
{
    TakeExpected(TokenType::Do);
    AddChild<Statement>();
    TakeExpected(TokenType::While);
    TakeExpected(TokenType::LeftParenthesis);
    AddChild<Expression>();
    TakeExpected(TokenType::RightParenthesis);
}

void ForStatement::Parse()
{
    TakeExpected(TokenType::For);
    TakeExpected(TokenType::LeftParenthesis);
    AddChild<ForParameters>();
    TakeExpected(TokenType::RightParenthesis);
    AddChild<Statement>();
}

// ForInit and ForTest each take their own semicolon, and ForInc is parsed only when the closing
// parenthesis does not follow at once; for example, "for(;;)" yields two semicolon terminals and
// no ForInc.
void ForParameters::Parse()
{
    AddChild<ForInit>();
    AddChild<ForTest>();
    if (!Is(TokenType::RightParenthesis))
        AddChild<ForInc>();
}

void ForInit::Parse()
{
    // A bare semicolon is the empty part; otherwise ExpressionStatement takes both the expression
    // and its semicolon.
    if (Is(TokenType::Semicolon))
        Take();
    else
        AddChild<ExpressionStatement>();
}

void ForTest::Parse()
{
    if (Is(TokenType::Semicolon))
        Take();
    else
        AddChild<ExpressionStatement>();
}

void SwitchStatement::Parse()
{
    TakeExpected(TokenType::Switch);
    TakeExpected(TokenType::LeftParenthesis);
    AddChild<Expression>();
    TakeExpected(TokenType::RightParenthesis);
    // The body must be braced; case and default labels inside it are ordinary statements, and the
    // statements they govern become their siblings.
    AddChild<StatementBlock>();
}

void CaseStatement::Parse()
{
    TakeExpected(TokenType::Case);
    AddChild<Expression>();
    // Only the label up to its colon is taken; the statements that follow belong to the enclosing
    // block.
    TakeExpected(TokenType::Colon);
}

void DefaultCaseStatement::Parse()
{
    TakeExpected(TokenType::Default);
    TakeExpected(TokenType::Colon);
}

void BreakStatement::Parse()
{
    TakeExpected(TokenType::Break);
    TakeExpected(TokenType::Semicolon);
}

void ContinueStatement::Parse()
{
    TakeExpected(TokenType::Continue);
    TakeExpected(TokenType::Semicolon);
}

void ReturnStatement::Parse()
{
    TakeExpected(TokenType::Return);
    // A plain "return;" has no expression child.
    if (!Is(TokenType::Semicolon))
        AddChild<Expression>();
    TakeExpected(TokenType::Semicolon);
}

void GotoStatement::Parse()
{
    TakeExpected(TokenType::Goto);
    AddChild<Identifier>();
    TakeExpected(TokenType::Semicolon);
}

void TryStatement::Parse()
{
    TakeExpected(TokenType::Try);
    AddChild<Statement>();
    // Catches requires at least one handler after the try statement.
    AddChild<Catches>();
}

void Catches::Parse()
{
    AddChild<Catch>();
    // Further handlers are read for as long as the next token is catch.
    while (Is(TokenType::Catch))
        AddChild<Catch>();
}

void Catch::Parse()
{
    TakeExpected(TokenType::Catch);
    TakeExpected(TokenType::LeftParenthesis);
    AddChild<CatchParameter>();
    TakeExpected(TokenType::RightParenthesis);
    AddChild<Statement>();
}

void CatchParameter::Parse()
{
    // The name is optional; it is added only when an identifier follows the sequence.
    AddChild<IdentifierSequence>();
    if (Is(TokenType::Identifier))
        AddChild<Identifier>();
}

void AsmStatement::Parse()
{
    TakeExpected(TokenType::Asm);
    TakeExpected(TokenType::LeftCurly);
    if (!Is(TokenType::RightCurly))
        AddChild<AsmInstructionList>();
    TakeExpected(TokenType::RightCurly);
}

void AsmInstructionList::Parse()
{
    // Like Statements, this leaves the closing brace to AsmStatement.
    while (!Is(TokenType::RightCurly))
        AddChild<AsmInstruction>();
}

void AsmInstruction::Parse()
{
    bool end = false;
    while (!end) {
        // The test comes before Take, so the semicolon is the last token kept in the instruction,
        // and the next instruction starts after it.
        end = Is(TokenType::Semicolon);
        Take();
    }
}

} // namespace CodeAnalyzer

}  // namespace orbvane
