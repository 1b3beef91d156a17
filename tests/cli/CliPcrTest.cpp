// orbvane-cli pcr: containers made and opened through the binary, files and standard streams.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace orbvane;

namespace {

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

const char kScript[] = "print('hi')\n";
// The same script sealed with the built-in pass phrase, made outside the program.
const std::string kSealed("\x44\x1e\x37\x47\x4e\x9c\x85\xe6\xd3\x79\xc0\x98", 12);

}  // namespace

TEST(CliPcr, MakesAndOpensContainersOfTheBuiltInPassPhrase)
{
    ScratchDir dir;
    const std::string script = dir.write("main.py", kScript);
    CliRun run = RunCli({"pcr", "encrypt", script, dir.file("main.pcr")});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadFileBytes(dir.file("main.pcr")), kSealed);

    run = RunCli({"pcr", "decrypt", dir.file("main.pcr"), dir.file("back.py")});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(ReadFileBytes(dir.file("back.py")), kScript);

    // "-" for standard input and output; an output file is replaced, not appended to.
    CliOptions piped;
    piped.useStdinPipe = true;
    piped.stdinBytes = kSealed;
    run = RunCli({"pcr", "decrypt", "-", "-"}, piped);
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, kScript);
    run = RunCli({"pcr", "encrypt", dir.write("empty.py", ""), dir.file("back.py")});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(ReadFileBytes(dir.file("back.py")), "") << "an empty script gives an empty container";
}

TEST(CliPcr, AnotherPassPhraseOpensOnlyItsOwnContainers)
{
    ScratchDir dir;
    const std::string script = dir.write("main.py", kScript);
    ASSERT_EQ(RunCli({"pcr", "encrypt", script, dir.file("a.pcr"), "--pass-phrase", "lab key"}).status, 0);
    ASSERT_EQ(RunCli({"pcr", "encrypt", "--pass-phrase=lab key", script, dir.file("b.pcr")}).status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("a.pcr")), ReadFileBytes(dir.file("b.pcr")));
    EXPECT_NE(ReadFileBytes(dir.file("a.pcr")), kSealed);

    CliRun run = RunCli({"pcr", "decrypt", dir.file("a.pcr"), dir.file("ok.py"), "--pass-phrase", "lab key"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(ReadFileBytes(dir.file("ok.py")), kScript);

    // The built-in pass phrase gives garbage: written as asked, but reported.
    run = RunCli({"pcr", "decrypt", dir.file("a.pcr"), dir.file("bad.py")});
    EXPECT_EQ(run.status, 1) << Describe(run);
    EXPECT_NE(run.err.find("not script text"), std::string::npos) << Describe(run);
    EXPECT_EQ(ReadFileBytes(dir.file("bad.py")).size(), sizeof kScript - 1);
}

TEST(CliPcr, UnreadableInputOrUnwritableOutputSaysWhy)
{
    ScratchDir dir;
    const std::string script = dir.write("main.py", kScript);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"pcr", "encrypt", dir.file("missing.py"), dir.file("out.pcr")}, "cannot read '" + dir.file("missing.py") + "'"},
        {{"pcr", "encrypt", dir.path(), dir.file("out.pcr")}, "cannot read '" + dir.path() + "'"},
        {{"pcr", "encrypt", script, dir.file("no/such/out.pcr")}, "cannot write '" + dir.file("no/such/out.pcr") + "'"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, 2) << Describe(run);
        EXPECT_NE(run.err.find("orbvane-cli pcr: " + c.message), std::string::npos) << Describe(run);
        EXPECT_FALSE(Exists(dir.file("out.pcr")));
    }
}

TEST(CliPcr, APipeInTheOutputsPlaceIsWrittenToNotReplaced)
{
    ScratchDir dir;
    const std::string script = dir.write("main.py", kScript);
    const std::string pipe = dir.file("out.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The reader on the other end, as `orbvane-cli pcr encrypt x /dev/stdout | ...` would have.
    // It never blocks, so the test ends even if the pipe were replaced under it.
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        char buffer[4096];
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < giveUp) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, size_t(n));
            else if (n == 0 && !received.empty())
                break;  // the writer is done
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(fd);
    });
    const CliRun run = RunCli({"pcr", "encrypt", script, pipe});
    reader.join();
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(received, kSealed);
    struct stat info {};
    ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced by a file";
}

TEST(CliPcr, AFailedWriteIsAnErrorWithItsReasonAndLeavesTheOldFile)
{
    ScratchDir dir;
    const std::string script = dir.write("main.py", kScript);
    // A full device takes the open but not the bytes (ENOSPC at the write).
    CliRun run = RunCli({"pcr", "encrypt", script, "/dev/full"});
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_NE(run.err.find("orbvane-cli pcr: cannot write '/dev/full': No space left on device"), std::string::npos)
        << Describe(run);
    // A full standard output: the same, with the write's own reason.
    CliOptions full;
    full.stdoutFile = "/dev/full";
    run = RunCli({"pcr", "encrypt", script, "-"}, full);
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_NE(run.err.find("standard output: No space left on device"), std::string::npos) << Describe(run);

    // An output that exists keeps its bytes when the input cannot be read, and keeps its mode
    // when it is replaced.
    const std::string out = dir.write("out.pcr", "the user's data");
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    run = RunCli({"pcr", "encrypt", dir.file("missing.py"), out});
    EXPECT_EQ(run.status, 2) << Describe(run);
    EXPECT_EQ(ReadFileBytes(out), "the user's data");
    run = RunCli({"pcr", "encrypt", script, out});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(ReadFileBytes(out), kSealed);
    struct stat info {};
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));
}
