// headers and struct with the compiler front end: --compiler, -I, --target host, and the
// typedef names listed as aliases by both front ends.
#include "tests/cli/CliRunner.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orbvane;

namespace {

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const nlohmann::json* Type(const nlohmann::json& result, const std::string& name)
{
    for (const auto& t : result["types"])
        if (t["name"] == name)
            return &t;
    return nullptr;
}

// `headers --json` through the header pipeline, and through the compiler where it is built in.
std::vector<std::vector<std::string>> JsonRunsOfBothFrontEnds(const std::string& header)
{
    std::vector<std::vector<std::string>> runs = {{"headers", "--json", "--no-types", header}};
#ifdef ORBVANE_HAVE_LIBCLANG
    runs.push_back({"headers", "--compiler", "--json", header});
#endif
    return runs;
}

const char kHeader[] = "typedef struct _POINT3 { int x; short y; char tag[3]; } POINT3, *PPOINT3;\n"
                       "typedef POINT3 VERTEX;\n";

TEST(CliCompiler, AliasesListTheTypedefNamesOfBothFrontEnds)
{
    ScratchDir dir;
    const std::string header = dir.write("p.h", kHeader);
    for (const auto& args : JsonRunsOfBothFrontEnds(header)) {
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.status, 0) << Describe(run);
        const auto result = nlohmann::json::parse(run.out);
        const auto* point = Type(result, "_POINT3");
        ASSERT_NE(point, nullptr) << run.out;
        EXPECT_EQ((*point)["aliases"], nlohmann::json::array({"POINT3", "VERTEX"})) << args[1];
        // 4 + 2 + 3, rounded to the int's alignment.
        EXPECT_EQ((*point)["size"], 12);
    }
}

// A pointer typedef names a pointer to the structure, not the structure: it is listed apart,
// and a pointer to a pointer is not listed at all.
TEST(CliCompiler, PointerTypedefsAreListedApartFromTheStructure)
{
    ScratchDir dir;
    const std::string header = dir.write("nt.h",
                                         "typedef struct _NT64 { unsigned int Signature; short Machine; } NT64, *PNT64;\n"
                                         "typedef PNT64 *PPNT64;\n"
                                         "typedef struct _NT64 *LPNT64;\n"
                                         "typedef NT64 NT;\n");
    for (const auto& args : JsonRunsOfBothFrontEnds(header)) {
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.status, 0) << Describe(run);
        const auto result = nlohmann::json::parse(run.out);
        const auto* nt = Type(result, "_NT64");
        ASSERT_NE(nt, nullptr) << run.out;
        EXPECT_EQ((*nt)["aliases"], nlohmann::json::array({"NT", "NT64"})) << args[1];
        EXPECT_EQ((*nt)["pointer_aliases"], nlohmann::json::array({"LPNT64", "PNT64"})) << args[1];
        EXPECT_EQ((*nt)["size"], 8);
    }
}

TEST(CliCompiler, CompilerOptionsAreCheckedBeforeAnythingIsRead)
{
    ScratchDir dir;
    const std::string header = dir.write("p.h", kHeader);
    const CliRun host = RunCli({"headers", "--target", "host", header});
    EXPECT_EQ(host.status, 2);
    EXPECT_TRUE(Has(host.err, "--target host needs the compiler front end")) << host.err;
    const CliRun include = RunCli({"headers", "-I", dir.path(), header});
    EXPECT_EQ(include.status, 2);
    EXPECT_TRUE(Has(include.err, "-I serves the compiler front end")) << include.err;
    const CliRun bare = RunCli({"headers", "--compiler", header, "-I"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_TRUE(Has(bare.err, "-I needs a folder")) << bare.err;
#ifndef ORBVANE_HAVE_LIBCLANG
    const CliRun missing = RunCli({"headers", "--compiler", header});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Has(missing.err, "the compiler front end is missing")) << missing.err;
#endif
}

TEST(CliCompiler, StructLaysACompilerReadRecordOverData)
{
#ifndef ORBVANE_HAVE_LIBCLANG
    SKIP_OR_FAIL_ON_CI("this build has no compiler front end (Debian package libclang-dev)");
#else
    ScratchDir dir;
    const std::string folder = dir.path() + "/inc";
    dir.write("inc/shapes.h", kHeader);
    const std::string header = dir.write("main.h", "#include <shapes.h>\nstruct BOX { VERTEX a; long long b : 40; };\n");
    // a.x = 0x11223344, a.y = -2, a.tag = "ab\0"; b (bits 0-39 of the 8-byte unit at 16) = 5.
    const std::string data = dir.write("d.bin", std::string("\x44\x33\x22\x11\xfe\xff" "ab\0\0\0\0" "\0\0\0\0" "\x05\0\0\0\0\0\0\0", 24));
    const CliRun run =
        RunCli({"struct", "--compiler", "--target", "win64", "-I", folder, "--type", "BOX", header, "--", data, "0"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_TRUE(Has(run.out, "BOX = struct(24)")) << run.out;
    EXPECT_TRUE(Has(run.out, "  a = struct(12)")) << run.out;
    EXPECT_TRUE(Has(run.out, "    x = 287454020")) << run.out;
    EXPECT_TRUE(Has(run.out, "    y = -2")) << run.out;
    EXPECT_TRUE(Has(run.out, "  b = 5")) << run.out;

    // Without -I the include is missing: said with its place, and the exit status says so.
    const CliRun missing = RunCli({"headers", "--compiler", header});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Has(missing.err, header + ":1: ")) << missing.err;
    EXPECT_TRUE(Has(missing.err, "shapes.h")) << missing.err;
#endif
}

}  // namespace
