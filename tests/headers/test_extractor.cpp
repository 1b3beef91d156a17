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
        EXPECT_EQ(MemberAt(*a, i).isUnsigned, i >= 3);
    }
    EXPECT_EQ(MemberAt(*a, 0).type, MemberAt(*a, 2).type) << "names of one declaration share their type";
}

TEST(StructExtractor, TypedefsAndAliases)
{
    ExtractedHeader h(
        "typedef unsigned long DWORD;\n"
        "typedef unsigned float F;\n"
        "typedef char NAME[16];\n"
        "typedef struct { int x; } POINT2, *PPOINT2;\n"
        "typedef void (*PFN)(int a);\n"
        "typedef DWORD *PDWORD;\n"
        "typedef POINT2 P2;\n"
        "enum E { A, B } e;\n"
        "struct U { PPOINT2 p; PFN f; };\n");
    ASSERT_EQ(h.error, "");
    EXPECT_EQ(Builtin(h.registry, "DWORD"), Unsigned32Type);
    EXPECT_EQ(Builtin(h.registry, "F"), NoBuiltinType);
    EXPECT_EQ(Builtin(h.registry, "NAME"), CharacterType);
    EXPECT_EQ(Builtin(h.registry, "E"), Signed32Type);
    EXPECT_EQ(Builtin(h.registry, "e"), Signed32Type);
    EXPECT_TRUE(h.registry.IsPointer("PPOINT2"));
    EXPECT_TRUE(h.registry.IsPointer("PFN"));
    EXPECT_TRUE(h.registry.IsPointer("PDWORD"));
    ASSERT_TRUE(h.Top("POINT2"));
    EXPECT_EQ(h.registry.FindStruct("P2"), h.Top("POINT2"));
    auto u = h.Top("U");
    ASSERT_TRUE(u);
    EXPECT_TRUE(MemberAt(*u, 0).type->pointer);
    EXPECT_TRUE(MemberAt(*u, 1).type->pointer);
    // The latest structure comes first.
    EXPECT_EQ(h.extractor->TopLevel().front()->name, "U");
}

TEST(StructExtractor, StructuresAsMembers)
{
    ExtractedHeader h("struct T { char c; };\nstruct U { T t; T arr[2]; T *p; };\nstruct V { T a, b; };");
    ASSERT_EQ(h.error, "");
    auto t = h.Top("T");
    auto u = h.Top("U");
    ASSERT_TRUE(t && u);
    ASSERT_EQ(u->members.size(), 3u);
    EXPECT_EQ(u->members[0], t) << "a plain member of a registered structure is the structure itself";
    EXPECT_TRUE(MemberAt(*u, 1).isArray);
    EXPECT_EQ(MemberAt(*u, 1).count, 2);
    EXPECT_TRUE(MemberAt(*u, 2).type->pointer);
    auto v = h.Top("V");
    ASSERT_EQ(v->members.size(), 2u);
    EXPECT_EQ(v->members[0], t);
    EXPECT_EQ(MemberAt(*v, 1).name, "b");
}

TEST(StructExtractor, ArrayCountsAndBitFields)
{
    ExtractedHeader h("struct A { int a[0x10]; int b[]; int c[12]; unsigned x : 3; };");
    ASSERT_EQ(h.error, "");
    auto a = h.Top("A");
    EXPECT_EQ(MemberAt(*a, 0).count, 16);
    EXPECT_EQ(MemberAt(*a, 1).count, 1);
    EXPECT_EQ(MemberAt(*a, 2).count, 12);
    EXPECT_EQ(MemberAt(*a, 3).type->name, "x");
    EXPECT_EQ(MemberAt(*a, 3).name, "");
    EXPECT_TRUE(MemberAt(*a, 3).isUnsigned);
}

TEST(StructExtractor, NestedStructuresAndUnions)
{
    ExtractedHeader h("struct O { struct { int x; } pts[3]; union { int i; char c; } u; struct N { int y; }; };");
    ASSERT_EQ(h.error, "");
    auto o = h.Top("O");
    ASSERT_EQ(o->members.size(), 3u);
    EXPECT_TRUE(MemberAt(*o, 0).isArray);
    EXPECT_EQ(MemberAt(*o, 0).count, 3);
    EXPECT_EQ(MemberAt(*o, 0).type->name, "pts");
    EXPECT_EQ(h.extractor->Nested().size(), 1u);
    EXPECT_EQ(o->members[1]->GetKind(), StructObject::UnionKind);
    EXPECT_EQ(static_cast<const Struct&>(*o->members[1]).name, "u");
    EXPECT_TRUE(h.registry.HasStruct("N"));
    EXPECT_EQ(h.extractor->TopLevel().size(), 1u);
}

TEST(StructExtractor, DuplicatesAndPrototypes)
{
    ExtractedHeader h("struct D { int a; };\nstruct D { char b; };\nint f(int x);\nstruct D *g(void);\n");
    ASSERT_EQ(h.error, "");
    ASSERT_EQ(h.extractor->TopLevel().size(), 2u);
    EXPECT_EQ(h.registry.FindStruct("D"), h.extractor->TopLevel().back()) << "the first definition stays";

    ExtractedHeader prototypes("int f(int x);\nvoid g(void) { return; }\n");
    EXPECT_EQ(prototypes.error, "");
    EXPECT_TRUE(prototypes.extractor->TopLevel().empty());
}

TEST(StructExtractor, FailuresKeepCompletedStructures)
{
    ExtractedHeader member("struct A { int x; };\nstruct B { int f(); };");
    EXPECT_EQ(member.error, "Expect := Unexpected TokenType");
    ASSERT_EQ(member.extractor->TopLevel().size(), 1u);
    EXPECT_EQ(member.extractor->TopLevel().front()->name, "A");

    ExtractedHeader alias("struct A { int x; } arr[];");
    EXPECT_EQ(alias.error, "Expect := Unexpected TokenType");
}

TEST(StructExtractor, DeepChainsReleaseWithoutRecursion)
{
    // A header can chain nested redefinitions ("struct W { struct A { A a; } x; };" again and
    // again), each new A holding the previous one.
    ExtractedHeader h("struct A { int i; };\nstruct W { struct A { A a; } x; };\nstruct V { struct A { A a; } x; };");
    ASSERT_EQ(h.error, "");
    auto latest = h.registry.FindStruct("A");
    ASSERT_EQ(latest->members.size(), 1u);
    EXPECT_EQ(latest->members[0]->GetKind(), StructObject::StructKind);

    auto chain = std::make_shared<Struct>();
    for (int i = 0; i < 1000000; ++i) {
        auto next = std::make_shared<Struct>();
        next->members.push_back(chain);
        chain = next;
    }
    chain.reset();  // must not overflow the stack
}

} // namespace
