// orbvane-cli script over the fixture document, run as a user runs it.
#include "tests/cli/CliRunner.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sstream>

using namespace orbvane;

namespace {

std::string Fixture() { return SourcePath("tests/fixtures/scripting/sample.bin"); }

class CliScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CliHasPython())
            SKIP_OR_FAIL_ON_CI("no Python runtime on this machine");
    }
    ScratchDir dir_;
};

}  // namespace

TEST_F(CliScriptTest, ScriptsOverTheFixture)
{
    struct Case {
        const char* script;
        int status;
        const char* out;  // exact standard output, or a part of it when partial
        bool partial;
    } cases[] = {
        {"print(getLength(), getDocumentName())", 0, "27 sample.bin\n", false},
        // Bytes as ints, as indexing bytes gives in Python 3 ('M' is 77 in ASCII).
        {"print(getByteAt(0), getByteAt(2), getByteAt(27))", 0, "77 0 None\n", false},
        {"print(sum(1 for i in range(getLength()) if getByteAt(i) == 0) > 0)", 0, "True\n", false},
        {"setByteAt(0, b'B')\nsetByteAt(1, 0x43)\nprint(getDocument()[:2])", 0, "b'BC'\n", false},
        {"setByteAt(0, b'BC')", 1, "TypeError", true},
        {"print(getDocumentCount(), getDocumentURL() == '')", 0, "1 True\n", false},
        // Standard output is the output pane as text: its CR LF line breaks become LF, also
        // those the script wrote itself.
        {"write(getDocument()[6:8])", 0, "\n", false},
        {"write(b'a\\rb')", 0, "a\rb", false},
        {"print(getSelection())", 0, "Error: getSelection: there is no current document or selection.\nNone\n", false},
        {"raise RuntimeError('bad')", 1, "RuntimeError: bad\n", true},
        {"import sys\nsys.exit(3)", 1, "", false},
        {"import sys\nsys.exit(0)", 0, "", false},
        {"def broken(:\n", 1, "SyntaxError", true},
        {"from app import App\nprint(len(App().getDocuments()))", 0, "1\n", false},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli({"script", dir_.write("s.py", c.script), Fixture()});
        EXPECT_EQ(run.status, c.status) << c.script << "\n" << Describe(run);
        if (c.partial)
            EXPECT_NE(run.out.find(c.out), std::string::npos) << c.script << "\n" << Describe(run);
        else
            EXPECT_EQ(run.out, c.out) << c.script << "\n" << Describe(run);
    }
}

TEST_F(CliScriptTest, ThreadsAScriptLeavesRunningEndWithItAndNothingCrashes)
{
    // The scripts users ran: a thread still sleeping when the script's last line has run.
    const struct {
        const char* script;
        const char* out;
    } cases[] = {
        // Waited for, as at the end of a Python program: its line arrives.
        {"import threading, time\nthreading.Thread(target=lambda: (time.sleep(0.5), print(\"x\"))).start()\n", "x\n"},
        // A daemon is cut off when the script ends.
        {"import threading, time\nthreading.Thread(target=lambda: (time.sleep(0.5), print(\"x\")), daemon=True).start()\n",
         ""},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli({"script", dir_.write("t.py", c.script), Fixture()});
        EXPECT_EQ(run.status, 0) << c.script << "\n" << Describe(run);
        EXPECT_EQ(run.out, c.out) << c.script << "\n" << Describe(run);
    }
}

TEST_F(CliScriptTest, ChangesStayInMemoryUnlessSaved)
{
    const std::string original = ReadFileBytes(Fixture());
    const std::string copy = dir_.write("copy.bin", original);
    const std::string script = dir_.write("patch.py", "setByteAt(0, 0x5A)\nsetBookmark(0, 2, 'x')\n");

    CliRun run = RunCli({"script", script, copy});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(ReadFileBytes(copy), original);

    run = RunCli({"script", script, copy, "--save"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    std::string expected = original;
    expected[0] = 'Z';
    EXPECT_EQ(ReadFileBytes(copy), expected);
}

TEST_F(CliScriptTest, SavingALargeSparseFileKeepsItsHolesAndReadsNoMoreThanItChanges)
{
    // 1 GiB with data only at both ends: one byte changed in the middle by the script.
    const std::string path = dir_.file("sparse.bin");
    {
        std::ofstream out(path, std::ios::binary);
        out << "head";
        out.seekp((std::streamoff(1) << 30) - 4);
        out << "tail";
    }
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    if (before.st_blocks * 512 > (1 << 20))
        GTEST_SKIP() << "this file system keeps no holes";
    const std::string script = dir_.write("patch.py", "setByteAt(1 << 29, 0x41)\n");
    CliRun run = RunCli({"script", script, path, "--save"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, std::streamoff(1) << 30);
    EXPECT_LT(after.st_blocks * 512, 16 << 20) << "the holes were filled with zeros";
    std::ifstream in(path, std::ios::binary);
    char bytes[4] = {};
    in.read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "head");
    in.seekg((std::streamoff(1) << 29) - 1);
    in.read(bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), std::string("\0A\0", 3));
    in.seekg((std::streamoff(1) << 30) - 4);
    in.read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "tail");

    // -o writes the same way.
    const std::string copy = dir_.file("copy.bin");
    run = RunCli({"script", script, path, "-o", copy});
    EXPECT_EQ(run.status, 0) << Describe(run);
    struct stat written {};
    ASSERT_EQ(::stat(copy.c_str(), &written), 0);
    EXPECT_EQ(written.st_size, std::streamoff(1) << 30);
    EXPECT_LT(written.st_blocks * 512, 16 << 20);
}

TEST_F(CliScriptTest, SavingKeepsTheFilesModeAndAFullOutputIsAnError)
{
    const std::string copy = dir_.write("copy.bin", ReadFileBytes(Fixture()));
    ASSERT_EQ(::chmod(copy.c_str(), 0604), 0);
    const std::string script = dir_.write("patch.py", "setByteAt(0, 0x5A)\nprint('done')\n");
    CliRun run = RunCli({"script", script, copy, "--save"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(ReadFileBytes(copy).substr(0, 1), "Z");
    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0604));

    // Standard output that takes nothing: the reason is the write's, and the exit is not 0.
    CliOptions full;
    full.stdoutFile = "/dev/full";
    run = RunCli({"script", script, Fixture()}, full);
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_NE(run.err.find("standard output: No space left on device"), std::string::npos) << Describe(run);
}

// Names are bytes: a script whose name and folder are not UTF-8 (importing a module beside
// it), over an input whose name is not UTF-8, written with -o to such a name and with --save
// back to its own. Decoys spell the same bytes as U+FFFD, which a text decoding would make of
// them: each must stay untouched, and no file may appear under such a spelling.
TEST_F(CliScriptTest, NamesThatAreNotUtf8AreReadAndWrittenAsTheirBytes)
{
    dir_.write("s\xff/helper_mod.py", "MARK = b'Z'\n");
    const std::string script = dir_.write("s\xff/run\xfe.py", "import helper_mod\n"
                                                              "print(getLength(), ascii(getDocumentName()))\n"
                                                              "setByteAt(0, helper_mod.MARK)\n");
    dir_.write("s\xef\xbf\xbd/run\xef\xbf\xbd.py", "print('the decoy script ran')\n");
    const std::string input = dir_.write("we\nird\xff\xfe.exe", std::string("MZ\x90\x00", 4));
    const std::string inputDecoy = dir_.write("we\nird\xef\xbf\xbd\xef\xbf\xbd.exe", "decoy");
    const std::string out = dir_.file("o\nut\xff.bin");
    CliRun run = RunCli({"script", script, input, "-o", out});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "4 'we\\nird\\udcff\\udcfe.exe'\n");
    EXPECT_EQ(ReadFileBytes(out), std::string("ZZ\x90\x00", 4));
    EXPECT_FALSE(std::ifstream(dir_.file("o\nut\xef\xbf\xbd.bin")).good()) << "no file named with U+FFFD";
    EXPECT_EQ(ReadFileBytes(input), std::string("MZ\x90\x00", 4));

    run = RunCli({"script", script, input, "--save"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(ReadFileBytes(input), std::string("ZZ\x90\x00", 4));
    EXPECT_EQ(ReadFileBytes(inputDecoy), "decoy");

    // What cannot be read is named escaped, as the name's bytes are.
    run = RunCli({"script", script, dir_.file("gone\xff\n.bin")});
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_NE(run.err.find("cannot read '" + dir_.path() + "/gone\\xff\\n.bin': "), std::string::npos) << Describe(run);
}

TEST_F(CliScriptTest, OutputFileGetsTheCurrentDocument)
{
    // A document the script makes becomes the current one and is what -o writes.
    const std::string script = dir_.write("make.py", "newDocument('made')\nsetDocument(b'fresh')\n");
    const std::string out = dir_.file("out.bin");
    CliRun run = RunCli({"script", script, Fixture(), "-o", out});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(ReadFileBytes(out), "fresh");

    const std::string closes = dir_.write("close.py", "closeDocument(0)\n");
    run = RunCli({"script", closes, Fixture(), "-o", dir_.file("none.bin")});
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_NE(run.err.find("no document is open"), std::string::npos) << Describe(run);
}

TEST_F(CliScriptTest, SelectionBeforeAndBookmarksAfterTheScript)
{
    const std::string script = dir_.write("mark.py", "print(getSelectionOffset(), getSelectionLength(), getSelection())\n"
                                                     "setBookmark(8, 4, 'line')\nsetBookmark(0, 2)\n");
    CliRun run = RunCli({"script", script, Fixture(), "--select", "0x8:4", "--bookmarks"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "8 4 b'line'\nsample.bin\t0x0\t2\tBookmark\nsample.bin\t0x8\t4\tline\n");

    // The selection may end at the last byte, not after it; it needs a file to be in.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"script", script, Fixture(), "--select", "0:28"}, "--select 0:28 goes past the end of"},
        {{"script", script, Fixture(), "--select", "28:0"}, "--select 28:0 goes past the end of"},
        {{"script", script, Fixture(), "--select", "4"}, "--select needs OFFSET:LENGTH"},
        {{"script", script, Fixture(), "--select", "-1:2"}, "--select needs OFFSET:LENGTH"},
        {{"script", script, Fixture(), "--select"}, "--select needs OFFSET:LENGTH"},
        {{"script", script, "--select", "0:1"}, "--select needs a FILE"},
    };
    for (const auto& c : cases) {
        run = RunCli(c.args);
        EXPECT_EQ(run.status, 2) << Describe(run);
        EXPECT_NE(run.err.find("orbvane-cli script: " + c.message), std::string::npos) << Describe(run);
    }
    run = RunCli({"script", script, Fixture(), "--select", "27:0", "--bookmarks"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    const std::string emptySelection = "Error: getSelection: there is no current document or selection.\n27 0 None\n";
    EXPECT_EQ(run.out.substr(0, emptySelection.size()), emptySelection);
}

TEST_F(CliScriptTest, PromptReadsStandardInput)
{
    CliOptions options;
    options.useStdinPipe = true;
    options.stdinBytes = "typed answer\nsecond\n";
    const CliRun run =
        RunCli({"script", dir_.write("ask.py", "print(showSimpleDialog('name?'))\nprint(showSimpleDialog())\n"
                                               "print(repr(showSimpleDialog()))\n")},
               options);
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "typed answer\nsecond\n''\n");
}

TEST_F(CliScriptTest, ScriptRunsInItsFolder)
{
    dir_.write("lib/helper_mod.py", "NAME = 'from beside'\n");
    const std::string script = dir_.write("lib/main.py", "import helper_mod\nprint(helper_mod.NAME)\n");
    const CliRun run = RunCli({"script", script});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "from beside\n");
}

TEST(CliScriptJavaScript, ByExtensionOrOption)
{
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
    } cases[] = {
        {{"script", dir.write("len.js", "print(getLength()); print(getByteAt(3))"), Fixture()}, 0, "27\n-1\n"},
        {{"script", "--js", dir.write("len.txt", "print(getByteAt(0))"), Fixture()}, 0, "77\n"},
        // Wrong arguments stop the script silently; that still is a failed run.
        {{"script", dir.write("bad.js", "print(1, 2); print('after')"), Fixture()}, 1, ""},
        {{"script", dir.write("err.js", "\nnull.x;"), Fixture()}, 1, nullptr},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << Describe(run);
        if (c.out)
            EXPECT_EQ(run.out, c.out) << Describe(run);
        else
            EXPECT_NE(run.out.find("TypeError: null has no properties in line 2:\n\nnull.x;"), std::string::npos)
                << Describe(run);
    }
}

TEST(CliScriptJavaScript, EvalPythonLoadsTheRuntimeOnFirstUse)
{
    if (!CliHasPython())
        SKIP_OR_FAIL_ON_CI("no Python runtime on this machine");
    // A JavaScript job alone never loads Python; evalPython has to.
    ScratchDir dir;
    const CliRun run = RunCli({"script", dir.write("e.js", "evalPython('print(getLength())'); print('js')"), Fixture()});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "27\njs\n") << Describe(run);
}

TEST(CliScriptUsage, BadArguments)
{
    ScratchDir dir;
    const std::string script = dir.write("s.py", "pass\n");
    const std::vector<std::vector<std::string>> cases = {
        {"script"},
        {"script", "--save", "-o", dir.file("x"), script},
        {"script", "--bogus", script},
        {"script", script, "-o"},
        {"script", dir.file("missing.py")},
        {"script", script, dir.file("missing.bin")},
        {"script", script, Fixture(), Fixture(), "-o", dir.file("x")},
        {"script", "--python-library", dir.file("no-python.so"), script},
    };
    for (const auto& args : cases) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2) << Describe(run);
        EXPECT_NE(run.err.find("orbvane-cli script:"), std::string::npos) << Describe(run);
        EXPECT_TRUE(run.out.empty()) << Describe(run);
    }
}
