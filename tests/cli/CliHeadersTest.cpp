// headers and struct read the shipped Types.h first, from the program folder as the program
// finds it, and struct --type takes any name the headers give a structure.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orbvane;

namespace {

namespace fs = std::filesystem;

// Paths come from the source tree through SourcePath, so the tests do not depend on the working
// folder.
const std::string kPeHeader = SourcePath("structs/PortableExecutable.h");
const std::string kHello = SourcePath("tests/fixtures/formats/hello32.exe");

// Tests match fragments of the listing, so rows they do not name can change without failing them.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(CliTypes, ShippedTypesGiveTheScalarNamesTheirSizes)
{
    // With the shipped Types.h read first, WORD has 2 bytes, so IMAGE_DOS_HEADER adds up to 64 and
    // no size is left unknown.
    const CliRun typed = RunCli({"headers", kPeHeader});
    EXPECT_EQ(typed.status, 0) << Describe(typed);
    EXPECT_TRUE(Has(typed.out, "struct IMAGE_DOS_HEADER (64 bytes)\n      0     2  WORD e_magic\n")) << typed.out;
    EXPECT_TRUE(Has(typed.out, "struct IMAGE_FILE_HEADER (20 bytes)")) << typed.out;
    EXPECT_FALSE(Has(typed.out, "(? bytes)"));
    EXPECT_EQ(typed.err, "");

    // Without Types.h, WORD has no size, so the structure prints with "?" bytes and the run ends
    // with status 1.
    const CliRun bare = RunCli({"headers", "--no-types", kPeHeader});
    EXPECT_EQ(bare.status, 1);
    EXPECT_TRUE(Has(bare.out, "struct IMAGE_DOS_HEADER (? bytes)")) << bare.out;
    EXPECT_TRUE(Has(bare.err, "Unknown Type := WORD")) << bare.err;

    // Named on the command line as well, it is read once, in its place.
    const CliRun named = RunCli({"headers", SourcePath("structs/Types.h"), kPeHeader});
    EXPECT_EQ(named.status, 0) << Describe(named);
    // The whole listing must equal the typed run byte for byte.
    EXPECT_EQ(named.out, typed.out);
}

TEST(CliTypes, StructLaysShippedTypesOverTheData)
{
    // After "--" come the data file and the offset where the structure is laid.
    const CliRun typed = RunCli({"struct", "--type", "IMAGE_DOS_HEADER", kPeHeader, "--", kHello, "0"});
    EXPECT_EQ(typed.status, 0) << Describe(typed);
    EXPECT_TRUE(Has(typed.out, "IMAGE_DOS_HEADER = struct(64)\n  e_magic = 23117 (\"MZ\")")) << typed.out;

    // Without types e_magic cannot be sized, so no value row for it appears and the status is 1.
    const CliRun bare = RunCli({"struct", "--no-types", "--type", "IMAGE_DOS_HEADER", kPeHeader, "--", kHello, "0"});
    EXPECT_EQ(bare.status, 1);
    EXPECT_FALSE(Has(bare.out, "e_magic = 23117")) << bare.out;
}

// The program folder is the executable's folder, or ../share/orbvane beside a bin folder.
TEST(CliTypes, TypesComeFromTheProgramFolderOfTheExecutable)
{
    ScratchDir dir;
    const std::string header = dir.write("s.h", "struct S { DWORD a; WORD b; };\n");
    // Each copy of the built binary sits in its own folder, so each run looks for Types.h from a
    // different program folder.
    auto install = [&](const std::string& folder) {
        fs::create_directories(dir.file(folder));
        const std::string exe = dir.file(folder + "/orbvane-cli");
        fs::copy_file(ORBVANE_CLI, exe);
        return exe;
    };
    CliOptions beside;
    beside.executable = install("beside");
    // The sizes here differ from the shipped ones on purpose, so the output shows which Types.h
    // was read: a takes 2 bytes, b 1, and 3 bytes round up to 4.
    dir.write("beside/structs/Types.h", "typedef unsigned short DWORD;\ntypedef unsigned char WORD;\n");
    const CliRun own = RunCli({"headers", header}, beside);
    EXPECT_EQ(own.status, 0) << Describe(own);
    // Laid out as the compiler does: WORD after DWORD, padded to DWORD's alignment.
    EXPECT_EQ(own.out, "struct S (4 bytes)\n      0     2  DWORD a\n      2     1  WORD b\n");

    CliOptions installed;
    installed.executable = install("prefix/bin");
    // The expected rows take unsigned long as 4 bytes: 4 plus 2 is 6, rounded up to 8 for DWORD's
    // alignment.
    dir.write("prefix/share/orbvane/structs/Types.h", "typedef unsigned long DWORD;\ntypedef unsigned short WORD;\n");
    const CliRun shared = RunCli({"headers", header}, installed);
    EXPECT_EQ(shared.status, 0) << Describe(shared);
    EXPECT_EQ(shared.out, "struct S (8 bytes)\n      0     4  DWORD a\n      4     2  WORD b\n");

    CliOptions alone;
    alone.executable = install("alone");
    const CliRun missing = RunCli({"headers", header}, alone);
    // With no Types.h beside the copy, the warning names the exact path that was looked for, and
    // sizes stay unknown.
    EXPECT_TRUE(Has(missing.err, "warning: no " + dir.file("alone/structs/Types.h") + " beside the program"))
        << missing.err;
    EXPECT_TRUE(Has(missing.out, "struct S (? bytes)"));
    // Asking for no types also silences the missing-file warning.
    const CliRun quiet = RunCli({"headers", "--no-types", header}, alone);
    EXPECT_FALSE(Has(quiet.err, "warning")) << quiet.err;
}

TEST(CliStructType, TagAndEveryTypedefNameFindTheStructure)
{
    ScratchDir dir;
    // One structure carries its tag, two typedef names and a pointer typedef; a union has a tag
    // and one typedef name.
    const std::string header = dir.write("mixed.h",
                                         "typedef struct _HO_MIXED { int a; char b; } HO_MIXED, *PHO_MIXED;\n"
                                         "typedef struct _HO_MIXED HO_AGAIN;\n"
                                         "typedef union _HO_UNION { int i; char c; } HO_UNION;\n");
    // The first int reads the bytes a, b, c, d: 0x64636261, which is 1684234849; int 4 plus char 1
    // is 5, padded to the struct(8) shown.
    const std::string data = dir.write("data.bin", "abcdefgh");
    // Whichever name is asked, the first row names the tag.
    const struct {
        const char* name;
        const char* first;  // the first two lines of the rows
    } found[] = {
        {"_HO_MIXED", "_HO_MIXED = struct(8)\n  a = 1684234849    [a - int]\n"},
        {"HO_MIXED", "_HO_MIXED = struct(8)\n  a = 1684234849    [a - int]\n"},
        {"HO_AGAIN", "_HO_MIXED = struct(8)\n  a = 1684234849    [a - int]\n"},
        {"_HO_UNION", "_HO_UNION = "},
        {"HO_UNION", "_HO_UNION = "},
    };
    for (const auto& c : found) {
        const CliRun run = RunCli({"struct", "--type", c.name, header, "--", data, "0"});
        EXPECT_EQ(run.status, 0) << c.name << Describe(run);
        // Only the opening rows are compared, so later rows are not pinned.
        EXPECT_EQ(run.out.compare(0, std::string(c.first).size(), c.first), 0) << c.name << "\n" << run.out;
    }
    // The pointer typedef, an unknown name and a name in the wrong case all fail: status 1,
    // nothing on standard output.
    for (const char* name : {"PHO_MIXED", "NOPE", "ho_mixed"}) {
        const CliRun run = RunCli({"struct", "--type", name, header, "--", data, "0"});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Has(run.err, std::string("no structure or union named '") + name + "'")) << run.err;
    }
}

TEST(CliHeaders, HeadersThatDefineNothingSaySo)
{
    ScratchDir dir;
    // A header with only a scalar typedef gives no output and status 1.
    const CliRun run = RunCli({"headers", dir.write("none.h", "typedef int NUMBER;\n")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Has(run.err, "define no structure or union")) << run.err;
}

} // namespace
