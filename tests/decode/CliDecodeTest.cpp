// orbvane-cli decode: standard input to standard output, binary-safe, with its exit statuses.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

using namespace orbvane;

namespace {

// The exit status and the captured output streams of one run.
struct CliRun {
    int status;
    QByteArray out, err;
};

// Runs the built command line through the shell, with input and both outputs redirected to files
// in a temporary directory, so bytes such as NUL pass through untouched.
CliRun RunCli(const std::string& arguments, const QByteArray& input)
{
    TempDir dir;
    const QString in = dir.write("in", input);
    // Paths are single-quoted for the shell, but arguments are pasted in unquoted, so a case such
    // as "xor ''" reaches the program as an empty key.
    const std::string command = std::string(ORBVANE_CLI) + " decode " + arguments + " < '" + in.toStdString() +
                                "' > '" + dir.file("out").toStdString() + "' 2> '" + dir.file("err").toStdString() + "'";
    const int raw = std::system(command.c_str());
    auto read = [&](const char* name) {
        QFile f(dir.file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // A run that does not exit normally reports -1, which matches none of the expected statuses.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out"), read("err")};
}

TEST(CliDecode, WritesResultBytesAndExitsZero)
{
    // 'A8h' and '0xA8' give the same key. 'add 0x0102' adds the key bytes 02 01 in turn, so four
    // zeros become 02 01 02 01. The odd last byte of the UTF-16 input is dropped.
    const struct {
        const char* arguments;
        QByteArray input, output;
    } cases[] = {
        {"xor 0xA8", QByteArray("\x00\x01\xFF", 3), QByteArray("\xA8\xA9\x57", 3)},
        {"xor A8h", QByteArray("\x00\x01\xFF", 3), QByteArray("\xA8\xA9\x57", 3)},
        {"add 0x0102", QByteArray(4, '\0'), QByteArray("\x02\x01\x02\x01", 4)},
        {"md5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"base64", "QQ==QQ==", "AA"},
        {"invert ignored-key", QByteArray("\x00\x41", 2), QByteArray("\xFF\x40", 2)},
        {"utf16_to_utf8", QByteArray("\x41\x00\xE9\x00\x42", 5), QByteArray("\x41\xC3\xA9", 3)},
        {"inflate", qCompress(QByteArray(100000, 'z')).mid(4), QByteArray(100000, 'z')},
    };
    // For inflate, qCompress puts a 4-byte length before the zlib stream, and mid(4) removes it.
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments, c.input);
        EXPECT_EQ(run.status, 0) << c.arguments;
        EXPECT_EQ(run.out, c.output) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
}

// When nothing is produced, the run exits 1, writes nothing to standard output and gives the
// reason on standard error.
TEST(CliDecode, ExitsOneAndSaysWhyWhenNothingIsProduced)
{
    const struct {
        const char* arguments;
        QByteArray input, err;
    } cases[] = {
        {"invert", "", "orbvane-cli decode: standard input is empty: nothing to decode\n"},
        {"inflate", "plain text", "ZLib Error: data error\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments, c.input);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
    }
}

// A cut stream's output is written, but as a part of what was asked for it exits 1 with the
// reason; Base64's skipped characters are noted and the result stands (exit 0).
TEST(CliDecode, PartialAndNotedResultsSaySo)
{
    // zlib.compress(b"The quick brown fox jumps over the lazy dog. " * 4, 9)[:45]: Python's
    // zlib.decompressobj().decompress() gives the first 43 bytes.
    const QByteArray cut("\x78\xDA\x0B\xC9\x48\x55\x28\x2C\xCD\x4C\xCE\x56\x48\x2A\xCA\x2F\xCF\x53\x48\xCB"
                         "\xAF\x50\xC8\x2A\xCD\x2D\x28\x56\xC8\x2F\x4B\x2D\x52\x28\x01\x4A\xE7\x24\x56\x55"
                         "\x2A\xA4\xE4\xA7\xEB", 45);
    // The partial output is still written to standard output; the exit status says it is not all.
    const CliRun inflated = RunCli("inflate", cut);
    EXPECT_EQ(inflated.status, 1);
    EXPECT_EQ(inflated.out, "The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(inflated.err, "orbvane-cli decode: The compressed data ends before the end of its stream: the result "
                            "holds the 43 bytes decoded up to there.\n");

    // '!' and '?' are the 2 skipped characters; the warning alone leaves the status at 0.
    const CliRun base64 = RunCli("base64", "QUJD!?");
    EXPECT_EQ(base64.status, 0);
    EXPECT_EQ(base64.out, "ABC");
    EXPECT_EQ(base64.err, "orbvane-cli decode: Base64 skipped 2 characters that are not Base64 (line breaks aside).\n");
}

// Each example line is matched verbatim, spacing included.
TEST(CliDecode, HelpShowsTheKeyRulesWithAnExampleOfEach)
{
    const CliRun help = RunCli("--help", "");
    EXPECT_EQ(help.status, 0);
    for (const char* line : {"0x0102, 0102h   key bytes 02 01", "A8              key bytes 38 41",
                             "0x123           key bytes 03 12", "abc             key bytes 63 62 61",
                             "raw deflate"})
        EXPECT_TRUE(help.out.contains(line)) << line;
}

TEST(CliDecode, UsageErrorsExitTwo)
{
    // An empty command, a capitalised method, an unknown method, a missing key, an extra argument,
    // a bad hex key and an empty key all count as usage errors.
    for (const char* arguments : {"", "XOR 0xA8", "nosuch", "xor", "xor 1 2", "xor 0xZZ", "xor ''"}) {
        const CliRun run = RunCli(arguments, "abc");
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
    const CliRun unknown = RunCli("nosuch", "abc");
    EXPECT_TRUE(unknown.err.contains("unknown method 'nosuch'"));
    // The usage text lists every method name in this order.
    EXPECT_TRUE(unknown.err.contains("add sub and or xor invert shl shr rol ror base64 inflate ucs md5 "
                                     "ascii_to_hex hex_to_ascii utf8_to_utf16 utf16_to_utf8"));
}

} // namespace
