#pragma once
// The grammar rules of the declaration parser that need nothing beyond their own Parse.
// DeclDef and the three rules that derive from another rule (StructOnlyDeclDef,
// StructOnlyDeclDefs, UnionBody) are declared by hand in Rules.h.
#define CODEANALYZER_PLAIN_RULES(X) \
    X(AddExpression) X(AggregateIdentifier) X(AliasIdentifier) X(AliasIdentifierList) \
    X(AndAndExpression) X(AndExpression) X(ArrayExpr) X(ArrayIndex) X(ArrayLiteral) \
    X(AsmInstruction) X(AsmInstructionList) X(AsmStatement) X(AssignExpression) X(Attribute) \
    X(AttributeDeclaration) X(BaseClass) X(BaseClassList) X(BitFieldExpr) X(BreakStatement) \
    X(CallParameters) X(CallingConvention) X(CaseStatement) X(CastExpression) X(Catch) \
    X(Catches) X(CatchParameter) X(Character) X(ClassBody) X(ClassDeclaration) \
    X(ConditionalExpression) X(ConstantExpr) X(ConstCast) X(ContinueStatement) X(Declaration) \
    X(Declarator) X(DeclDefBlock) X(DeclDefs) X(DeclIdentifier) \
    X(DeclIdentifierList) X(DefaultCaseStatement) X(DoWhileStatement) X(EnumBody) \
    X(EnumDeclaration) X(EnumMember) X(EnumMembers) X(EqualExpression) X(Expression) \
    X(ExpressionStatement) X(ForInc) X(ForInit) X(ForParameters) X(ForStatement) X(ForTest) \
    X(FunctionBody) X(FunctionLiteral) X(FunctionParameter) X(FunctionParameterList) \
    X(FunctionParameters) X(FunctionTypedef) X(GotoStatement) X(Identifier) X(IdentifierList) \
    X(IdentifierSequence) X(IfCondition) X(IfStatement) X(LinkageAttribute) X(LinkageType) \
    X(MulExpression) X(Number) X(OrExpression) X(OrOrExpression) X(Parameters) X(PointerExpr) \
    X(PostfixExpression) X(PrimaryExpression) X(ProtectionAttribute) X(ReinterpretCast) \
    X(RelExpression) X(ReturnStatement) X(ShiftExpression) X(Statement) X(StatementBlock) \
    X(Statements) X(StaticCast) X(StorageClass) X(StringList) X(StringRule) X(StructBody) \
    X(StructDeclaration) X(SwitchStatement) X(ThrowStatement) X(TryStatement) X(Type) \
    X(Typedef) X(TypeSuffixes) X(UnaryExpression) X(UnionDeclaration) X(WhileStatement) \
    X(XorExpression)
