// The struct extractor and the type registry.
#include "tests/headers/HeaderTestSupport.h"

#include <gtest/gtest.h>

using namespace orbvane;

using namespace CodeAnalyzer;

namespace {

const Member& MemberAt(const Struct& s, size_t i)
{
    return static_cast<const Member&>(*s.members.at(i));
}

int32_t Builtin(const TypeRegistry& registry, const std::string& name)
{
    int32_t value = -1;
    registry.FindBuiltin(name, value);
    return value;
}

// One declaration with several declarators yields one member per name, kept in source order, and
// the unsigned flag follows each name's own declaration.
TEST(StructExtractor, MembersInOrder)
{
    ExtractedHeader h("struct A { int a, b, c; unsigned short d, e; };");
    ASSERT_EQ(h.error, "");
    auto a = h.Top("A");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->members.size(), 5u);
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(MemberAt(*a, i).name, names[i]);
        // Only indices 3 and 4 (d and e) come from the unsigned short declaration, so i >= 3 is
        // exactly the set that must be unsigned.
        EXPECT_EQ(MemberAt(*a, i).isUnsigned, i >= 3);
    }
    // ctype is compared by identity, so a and c must point at one shared type object, not at two
    // equal copies.
    EXPECT_EQ(MemberAt(*a, 0).ctype, MemberAt(*a, 2).ctype) << "names of one declaration share their type";
}

TEST(StructExtractor, TypedefsAndAliases)
{
    ExtractedHeader h(
        "typedef unsigned long DWORD;\n"
        "typedef char NAME[16];\n"
        "typedef struct { int x; } POINT2, *PPOINT2;\n"
        "typedef void (*PFN)(int a);\n"
        "typedef DWORD *PDWORD;\n"
        "typedef POINT2 P2;\n"
        "typedef NAME NAME2;\n"
        "enum E { A, B = 5, C } e;\n"
        "struct U { PPOINT2 p; PFN f; NAME2 n; int arr[C]; };\n");
    ASSERT_EQ(h.error, "");
    // DWORD resolves through unsigned long to the unsigned 32-bit builtin, which also shows that
    // long is treated as 32 bits.
    EXPECT_EQ(Builtin(h.registry, "DWORD"), Unsigned32Type);
    EXPECT_EQ(Builtin(h.registry, "E"), Signed32Type);
    // The declarator e after the enum body declares a variable, so Builtin's starting value of -1
    // survives.
    EXPECT_EQ(Builtin(h.registry, "e"), -1) << "e is a variable, not a type";
    auto name = h.registry.FindTypedef("NAME2");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->kind, CType::Array);
    // NAME2 only renames NAME, so the array kind and the count 16 must carry through the alias.
    EXPECT_EQ(name->count, 16);
    EXPECT_TRUE(h.registry.IsPointer("PPOINT2"));
    EXPECT_TRUE(h.registry.IsPointer("PFN"));
    // Pointer-ness reaches a name from three sources: a '*' in a declarator list (PPOINT2), a
    // function pointer (PFN) and a typedef of a typedef (PDWORD).
    EXPECT_TRUE(h.registry.IsPointer("PDWORD"));
    ASSERT_TRUE(h.Top("POINT2"));
    // P2 must resolve to the very structure object that POINT2 names, not to a copy of it.
    EXPECT_EQ(h.registry.FindStruct("P2"), h.Top("POINT2"));
    auto u = h.Top("U");
    ASSERT_TRUE(u);
    EXPECT_TRUE(MemberAt(*u, 0).type->pointer);
    EXPECT_TRUE(MemberAt(*u, 1).type->pointer);
    // Enumerator values count on from the last explicit one: A is 0, B is set to 5 and C becomes
    // 6, so arr[C] has 6 elements.
    EXPECT_EQ(MemberAt(*u, 3).count, 6) << "enumerators size arrays: B = 5, C = 6";
    // The latest structure comes first.
    EXPECT_EQ(h.extractor->TopLevel().front()->name, "U");

    // An invalid type spelling fails only its own declaration; the error text starts with "line N:
    // ", and the struct after it is still extracted.
    ExtractedHeader bad("typedef unsigned float F;\nstruct Z { int z; };\n");
    EXPECT_NE(bad.error.find("line 1: "), std::string::npos) << bad.error;
    EXPECT_TRUE(bad.Top("Z")) << "the next declaration is read";
}

TEST(StructExtractor, StructuresAsMembers)
{
    ExtractedHeader h("struct T { char c; };\nstruct U { T t; T arr[2]; T *p; };\nstruct V { T a, b; };");
    ASSERT_EQ(h.error, "");
    auto t = h.Top("T");
    auto u = h.Top("U");
    ASSERT_TRUE(t && u);
    ASSERT_EQ(u->members.size(), 3u);
    EXPECT_EQ(MemberAt(*u, 0).name, "t") << "a member of structure type keeps its name";
    // The member's type points back at the record T itself, which is how the member finds its
    // layout.
    EXPECT_EQ(MemberAt(*u, 0).ctype->record, t);
    EXPECT_TRUE(MemberAt(*u, 1).isArray);
    EXPECT_EQ(MemberAt(*u, 1).count, 2);
    EXPECT_TRUE(MemberAt(*u, 2).type->pointer);
    auto v = h.Top("V");
    ASSERT_EQ(v->members.size(), 2u);
    EXPECT_EQ(MemberAt(*v, 0).name, "a");
    EXPECT_EQ(MemberAt(*v, 1).name, "b");
}

TEST(StructExtractor, DeclaratorsAndSpellings)
{
    ExtractedHeader h(
        "struct A { int a[0x10]; int b[]; int c[4*4]; unsigned x : 3; char **argv; char g[2][3];\n"
        "  int (*cb)(int); long int l; volatile int v; const char *s; unsigned long long q; signed s2; };\n"
        "int f(struct A *a);\nstatic int g(void) { return 0; }\nextern int h;\n"
        "struct M { int get() const { return 1; } int m; void set(int v); };\n");
    ASSERT_EQ(h.error, "");
    auto a = h.Top("A");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->members.size(), 12u);
    // The hexadecimal size 0x10 is read as 16.
    EXPECT_EQ(MemberAt(*a, 0).count, 16);
    // An array without a size gets count -1 on its type.
    EXPECT_EQ(MemberAt(*a, 1).ctype->count, -1);
    // The constant expression 4*4 is folded to 16.
    EXPECT_EQ(MemberAt(*a, 2).count, 16);
    EXPECT_EQ(MemberAt(*a, 3).name, "x");
    EXPECT_EQ(MemberAt(*a, 3).bitWidth, 3);
    EXPECT_TRUE(MemberAt(*a, 3).isUnsigned);
    EXPECT_EQ(MemberAt(*a, 4).ctype->kind, CType::Pointer);
    EXPECT_EQ(MemberAt(*a, 4).ctype->element->kind, CType::Pointer);
    // In char g[2][3] the outer array has 2 elements, and each element is itself an array of 3.
    EXPECT_EQ(MemberAt(*a, 5).ctype->count, 2);
    EXPECT_EQ(MemberAt(*a, 5).ctype->element->count, 3);
    EXPECT_EQ(MemberAt(*a, 6).ctype->kind, CType::Pointer);
    EXPECT_EQ(MemberAt(*a, 6).ctype->element->kind, CType::Function);
    // Index 7 is "long int", index 10 is "unsigned long long" and index 11 is a bare "signed",
    // which reads as a signed 32-bit int.
    EXPECT_EQ(MemberAt(*a, 7).ctype->builtin, Signed32Type);
    EXPECT_EQ(MemberAt(*a, 10).ctype->builtin, Unsigned64Type);
    EXPECT_EQ(MemberAt(*a, 11).ctype->builtin, Signed32Type);
    ASSERT_TRUE(h.Top("M"));
    // Only m is a member: get's inline body and set's prototype add nothing.
    EXPECT_EQ(h.Top("M")->members.size(), 1u) << "methods define no storage and are read past";
    // Only A and M reach the top level; the prototype f, the function definition g and extern h
    // add no structures.
    EXPECT_EQ(h.extractor->TopLevel().size(), 2u);
}

TEST(StructExtractor, NestedStructuresAndUnions)
{
    ExtractedHeader h("struct O { struct { int x; } pts[3]; union { int i; char c; } u; struct N { int y; };"
                      " union { short s; char b; }; };");
    ASSERT_EQ(h.error, "");
    auto o = h.Top("O");
    // The members are pts, u and the anonymous union; "struct N { int y; };" has a tag but no
    // declarator.
    ASSERT_EQ(o->members.size(), 3u) << "a nested definition with a tag and no name declares no member";
    EXPECT_TRUE(MemberAt(*o, 0).isArray);
    EXPECT_EQ(MemberAt(*o, 0).count, 3);
    EXPECT_EQ(MemberAt(*o, 1).name, "u");
    EXPECT_TRUE(MemberAt(*o, 1).ctype->isUnion);
    EXPECT_EQ(MemberAt(*o, 2).name, "") << "an anonymous union is a member without a name";
    // All four nested definitions are recorded: the anonymous struct behind pts, the union u, N
    // and the anonymous union.
    EXPECT_EQ(h.extractor->Nested().size(), 4u);
    // N is declared inside O, yet it is still registered by its tag.
    EXPECT_TRUE(h.registry.HasStruct("N"));
    EXPECT_EQ(h.extractor->TopLevel().size(), 1u);
}

TEST(StructExtractor, DuplicatesAndPrototypes)
{
    ExtractedHeader h("struct D { int a; };\nstruct D { char b; };\nint f(int x);\nstruct D *g(void);\n");
    ASSERT_EQ(h.error, "");
    // Both D definitions are listed, and the prototype "struct D *g(void)" adds none.
    ASSERT_EQ(h.extractor->TopLevel().size(), 2u);
    // TopLevel lists the latest first, so back() is the first D; the registry keeps that first
    // definition.
    EXPECT_EQ(h.registry.FindStruct("D"), h.extractor->TopLevel().back()) << "the first definition stays";

    ExtractedHeader prototypes("int f(int x);\nvoid g(void) { return; }\n");
    EXPECT_EQ(prototypes.error, "");
    EXPECT_TRUE(prototypes.extractor->TopLevel().empty());
}

TEST(StructExtractor, FailuresCostOneDeclaration)
{
    // The 1/0 in B fails only member a: B keeps y, and A and C are unaffected.
    ExtractedHeader member("struct A { int x; };\nstruct B { int a[1/0]; int y; };\nstruct C { char c; };");
    EXPECT_NE(member.error.find("line 2: "), std::string::npos) << member.error;
    ASSERT_EQ(member.extractor->TopLevel().size(), 3u);
    ASSERT_TRUE(member.Top("B"));
    EXPECT_EQ(member.Top("B")->members.size(), 1u) << "y stays";
    EXPECT_TRUE(member.Top("C"));

    // Each text breaks differently: an unclosed declarator, an unterminated body, an unknown
    // character, division by zero, a negative array size, a bit width of 99, stray braces, a
    // string used as a size, and an unterminated character constant.
    const char* const broken[] = {
        "struct A { int x; } arr[;\nstruct Z { int z; };",
        "struct { int x;\n",
        "@@@ ;\nstruct Z { int z; };",
        "struct A { int a[1/0]; };\nstruct Z { int z; };",
        "typedef int T[-1];\nstruct Z { int z; };",
        "struct A { int x : 99; };\nstruct Z { int z; };",
        "}}}}\nstruct Z { int z; };",
        "struct A { char s[\"x\"]; };\nstruct Z { int z; };",
        "'unterminated\nstruct Z { int z; };",
    };
    for (const char* text : broken) {
        ExtractedHeader h(text);
        // Only a non-empty error is required here; whether Z survives each of these texts is not
        // checked.
        EXPECT_NE(h.error, "") << text;
    }
}

TEST(StructExtractor, DeepChainsReleaseWithoutRecursion)
{
    // A header can chain nested redefinitions ("struct W { struct A { A a; } x; };" again and
    // again), each new A holding the previous one.
    ExtractedHeader h("struct A { int i; };\nstruct W { struct A { A a; } x; };\nstruct V { struct A { A a; } x; };");
    ASSERT_EQ(h.error, "");
    // A is redefined twice inside W and V; the latest definition has one plain member whose type
    // is the earlier A.
    auto latest = h.registry.FindStruct("A");
    ASSERT_EQ(latest->members.size(), 1u);
    EXPECT_EQ(latest->members[0]->GetKind(), StructObject::MemberKind);

    // Each new Struct owns the previous one through members, so dropping the head releases a
    // million nested structs; if each level were released by a recursive call, every link would
    // add a stack frame.
    auto chain = std::make_shared<Struct>();
    for (int i = 0; i < 1000000; ++i) {
        auto next = std::make_shared<Struct>();
        next->members.push_back(chain);
        chain = next;
    }
    chain.reset();  // must not overflow the stack
}

} // namespace
