// orbvane-cli find: the results text as the output pane gets it, and the exit statuses.
#include "tests/support/TempDir.h"

#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

struct CliRun {
    int status;
    QByteArray out;
    QByteArray err;
};

CliRun Cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ORBVANE_CLI), QStringList{"find"} + args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(FindCli, PrintsTheResultsTextAndExitsByOutcome)
{
    TempDir dir;
    dir.write("a.exe", QByteArray("MZ\x90\x00", 4));
    dir.write("b.txt", "the word Caf\xc3\xa9 here");
    const QString root = dir.path();

    const CliRun hex = Cli({"0x4D5A90", root});
    EXPECT_EQ(hex.status, 0);
    EXPECT_EQ(hex.out, "Results:\n" + root.toUtf8() + "/a.exe\n");

    EXPECT_EQ(Cli({"caf\xc3\xa9", root}).out, "Results:\n" + root.toUtf8() + "/b.txt\n");  // UTF-8, ASCII folded
    EXPECT_EQ(Cli({"--case", "caf\xc3\xa9", root}).status, 1);
    EXPECT_EQ(Cli({"--word", "wor", root}).status, 1);

    const CliRun none = Cli({"zebra", root});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "Results:\nnothing found");

    EXPECT_EQ(Cli({"", root}).status, 2);
    EXPECT_EQ(Cli({"MZ"}).status, 2);
    EXPECT_EQ(Cli({"MZ", root + "/missing"}).status, 2);
    EXPECT_EQ(Cli({"--fast", "MZ", root}).status, 2);
}

// What `grep -boa MZ a.bin notes.txt` printed for these two files (recorded), as PATH:OFFSET:
//   a.bin:2:MZ  a.bin:7:MZ  a.bin:11:MZ  notes.txt:9:MZ  notes.txt:22:MZ  notes.txt:31:MZ
TEST(FindCli, OffsetsPrintEveryMatchAsGrepCountsThem)
{
    TempDir dir;
    dir.write("a.bin", QByteArray("xxMZ\x90\x00\x00MZ\x00\xffMZ", 13));
    dir.write("notes.txt", "line one\nMZ here\n\nand MZ again MZ\n");
    const QByteArray root = dir.path().toUtf8();
    const CliRun run = Cli({"--offsets", "--case", "MZ", dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, root + "/a.bin:2\n" + root + "/a.bin:7\n" + root + "/a.bin:11\n" + root + "/notes.txt:9\n" +
                           root + "/notes.txt:22\n" + root + "/notes.txt:31\n");
    EXPECT_EQ(Cli({"--offsets", "0x4D5A90", dir.path()}).out, root + "/a.bin:2\n");
    const CliRun none = Cli({"--offsets", "zebra", dir.path()});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
}

// Names are shown escaped, one line each: a byte that is not UTF-8 as \xff (a decoy whose
// name spells it as U+FFFD, valid UTF-8, stays as it is), a line break as \n.
TEST(FindCli, NamesThatAreNotUtf8AreShownEscapedOneLineEach)
{
    TempDir dir;
    const QByteArray root = dir.path().toUtf8();
    for (const QByteArray name : {QByteArray("a\xff.bin"), QByteArray("a\xef\xbf\xbd.bin"), QByteArray("we\nird.bin")}) {
        const int fd = ::open((root + "/" + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "MZ", 2), 2);
        ::close(fd);
    }
    const CliRun listed = Cli({"MZ", dir.path()});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Results:\n" + root + "/a\xef\xbf\xbd.bin\n" + root + "/a\\xff.bin\n" + root + "/we\\nird.bin\n");
    EXPECT_EQ(Cli({"--offsets", "MZ", dir.path()}).out,
              root + "/a\xef\xbf\xbd.bin:0\n" + root + "/a\\xff.bin:0\n" + root + "/we\\nird.bin:0\n");
}

TEST(FindCli, TextsThatOnlyLookHexadecimalAreSearchedAsText)
{
    TempDir dir;
    dir.write("asm.txt", "push ebp\nmov ebp, esp\n");
    dir.write("bytes.bin", QByteArray("\x00\xca\xfe\x00", 4));
    const QString root = dir.path();

    const CliRun push = Cli({"push", root});
    EXPECT_EQ(push.status, 0);
    EXPECT_EQ(push.out, "Results:\n" + root.toUtf8() + "/asm.txt\n");
    EXPECT_TRUE(push.err.contains("searching for it as text")) << push.err.constData();

    EXPECT_EQ(Cli({"0xZZ", root}).status, 1);  // searched as text, not refused
    const CliRun hex = Cli({"cafeh", root});  // a valid hexadecimal pattern keeps its meaning
    EXPECT_EQ(hex.out, "Results:\n" + root.toUtf8() + "/bytes.bin\n");
    EXPECT_TRUE(hex.err.isEmpty()) << hex.err.constData();
}

}  // namespace
