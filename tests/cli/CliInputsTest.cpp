// Inputs that cannot be read (missing, folders, named pipes, paths through a file, an offset
// past the end) end every subcommand with their reason on standard error and status 2: no
// abort, no wait for ever, no blank output that passes for an answer.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orbvane;

namespace {

struct Case {
    std::vector<std::string> args;
    std::string reason;  // expected on standard error
};

class CliInputs : public testing::Test {
protected:
    void SetUp() override
    {
        header = dir.write("s.h", "typedef struct _S { int a; char b; } S;\n");
        data = dir.write("data.bin", "abcdefgh");
        folder = dir.file("folder");
        ::mkdir(folder.c_str(), 0700);
        fifo = dir.file("fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fifoHeader = dir.file("fifo.h");
        ASSERT_EQ(::mkfifo(fifoHeader.c_str(), 0600), 0);
        missing = dir.file("missing");
        throughFile = data + "/x";
    }

    void Expect(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            std::string line;
            for (const auto& a : c.args)
                line += a + " ";
            CliOptions options;
            options.timeoutMs = 10000;  // a run that waits on a named pipe waits for ever
            const CliRun run = RunCli(c.args, options);
            EXPECT_EQ(run.status, 2) << line << Describe(run);
            EXPECT_EQ(run.out, "") << line;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << line << Describe(run);
        }
    }

    ScratchDir dir;
    std::string header, data, folder, fifo, fifoHeader, missing, throughFile;
};

TEST_F(CliInputs, FoldersAreRefusedWithTheirReason)
{
    const std::string reason = "cannot read '" + folder + "': Is a directory";
    Expect({
        {{"sniff", folder}, reason},
        {{"detect", folder}, reason},
        {{"summary", folder}, reason},
        {{"summary", "--json", folder}, reason},
        {{"headers", folder}, reason},
        {{"headers", "--json", header, folder}, reason},
        {{"struct", "--type", "S", folder, "--", data, "0"}, reason},
        {{"struct", "--type", "S", header, "--", folder, "0"}, reason},
    });
}

TEST_F(CliInputs, MissingFilesAreRefusedWithTheirReason)
{
    const std::string reason = "cannot read '" + missing + "': No such file or directory";
    const std::string notFolder = "cannot read '" + throughFile + "': Not a directory";
    Expect({
        {{"sniff", missing}, reason},
        {{"detect", missing}, reason},
        {{"summary", missing}, reason},
        {{"headers", missing}, reason},
        {{"headers", header, missing}, reason},
        {{"struct", "--type", "S", missing, "--", data, "0"}, reason},
        {{"struct", "--type", "S", header, "--", missing, "0"}, reason},
        {{"find", "x", missing}, reason},
        {{"sniff", throughFile}, notFolder},
        {{"headers", throughFile}, notFolder},
        {{"find", "x", throughFile}, notFolder},
        {{"find", "x", data}, "cannot read '" + data + "': not a folder"},
    });
}

// Opening a named pipe for reading waits for a writer; none comes. A run that hangs here
// fails on the runner's time limit.
TEST_F(CliInputs, NamedPipesAreRefusedAtOnce)
{
    const std::string reason = "cannot read '" + fifo + "': not a regular file (a named pipe)";
    Expect({
        {{"sniff", fifo}, reason},
        {{"detect", fifo}, reason},
        {{"summary", fifo}, reason},
        {{"struct", "--type", "S", header, "--", fifo, "0"}, reason},
        {{"headers", fifoHeader}, "cannot read '" + fifoHeader + "': not a regular file (a named pipe)"},
        {{"sniff", "/dev/null"}, "cannot read '/dev/null': not a regular file (a device)"},
    });
}

TEST_F(CliInputs, UnreadableFilesAreRefusedWithTheirReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    const std::string locked = dir.write("locked.h", "struct L { int a; };\n");
    ::chmod(locked.c_str(), 0);
    const std::string lockedFolder = dir.file("locked");
    ::mkdir(lockedFolder.c_str(), 0);
    const std::string reason = "cannot read '" + locked + "': Permission denied";
    Expect({
        {{"sniff", locked}, reason},
        {{"detect", locked}, reason},
        {{"summary", locked}, reason},
        {{"headers", locked}, reason},
        {{"struct", "--type", "S", header, "--", locked, "0"}, reason},
        {{"find", "x", lockedFolder}, "cannot read '" + lockedFolder + "': Permission denied"},
    });
    ::chmod(lockedFolder.c_str(), 0700);  // so that the scratch folder can be removed
}

TEST_F(CliInputs, OffsetsMustFallInsideTheDataFile)
{
    const std::string empty = dir.write("empty.bin", "");
    Expect({
        {{"struct", "--type", "S", header, "--", data, "8"}, "OFFSET 8 is past the end of '" + data + "' (8 bytes)"},
        {{"struct", "--type", "S", header, "--", data, "0x100"}, "OFFSET 256 is past the end"},
        {{"struct", "--json", "--type", "S", header, "--", empty, "0"}, "OFFSET 0 is past the end of '" + empty + "' (0 bytes)"},
    });
    const CliRun last = RunCli({"struct", "--type", "S", header, "--", data, "7"});
    EXPECT_EQ(last.status, 0) << Describe(last);  // the last byte is still inside
}

// The files that can be read are still answered, in order; the status tells of the others.
TEST_F(CliInputs, ReadableFilesAreStillAnsweredBesideBadOnes)
{
    const std::string text = dir.write("notes.txt", "plain words\n");
    const CliRun sniff = RunCli({"sniff", text, folder, data});
    EXPECT_EQ(sniff.status, 2);
    EXPECT_EQ(sniff.out, "text\t" + text + "\ntext\t" + data + "\n");
    EXPECT_NE(sniff.err.find("cannot read '" + folder + "'"), std::string::npos);

    const CliRun detect = RunCli({"detect", missing, text});
    EXPECT_EQ(detect.status, 2);
    EXPECT_EQ(detect.out, "none\t" + text + "\n");
}

// A name with a line break or bytes that are not UTF-8 is read as itself and listed on one
// line, escaped as every message shows names; a line of its own would read as another file.
TEST_F(CliInputs, NamesAreListedEscapedOneLineEach)
{
    const std::string odd = dir.write("two\nlines\xff.txt", "plain words\n");
    const std::string escaped = dir.path() + "/two\\nlines\\xff.txt";
    EXPECT_EQ(RunCli({"sniff", odd}).out, "text\t" + escaped + "\n");
    EXPECT_EQ(RunCli({"detect", odd}).out, "none\t" + escaped + "\n");
}

TEST_F(CliInputs, StandardInputMustBeReadable)
{
    for (const char* method : {"md5", "base64", "xor"}) {
        CliOptions options;
        options.stdinFile = folder;
        const CliRun run = RunCli({"decode", method, "0x01"}, options);
        EXPECT_EQ(run.status, 2) << method << Describe(run);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("standard input: Is a directory"), std::string::npos) << method << Describe(run);
    }
}

TEST_F(CliInputs, OutputThatCannotBeWrittenIsReported)
{
    const std::vector<std::vector<std::string>> cases = {
        {"decode", "md5"},
        {"decode", "base64"},
        {"sniff", data},
        {"detect", data},
        {"summary", SourcePath("tests/fixtures/formats/hello32.exe")},
        {"summary", "--json", SourcePath("tests/fixtures/formats/hello32.exe")},
        {"headers", header},
        {"struct", "--type", "S", header, "--", data, "0"},
        {"--help"},
    };
    for (const auto& args : cases) {
        CliOptions options;
        options.stdinFile = dir.write("in.b64", "QUJD");
        options.stdoutFile = "/dev/full";
        const CliRun run = RunCli(args, options);
        EXPECT_EQ(run.status, 2) << args[0] << Describe(run);
        EXPECT_NE(run.err.find("standard output: No space left on device"), std::string::npos)
            << args[0] << Describe(run);
    }
}

} // namespace
