// orbvane-cli decode: standard input to standard output, binary-safe, with its exit statuses.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

using namespace orbvane;

namespace {

struct CliRun {
    int status;
    QByteArray out, err;
};

CliRun RunCli(const std::string& arguments, const QByteArray& input)
{
    TempDir dir;
    const QString in = dir.write("in", input);
    const std::string command = std::string(ORBVANE_CLI) + " decode " + arguments + " < '" + in.toStdString() +
                                "' > '" + dir.file("out").toStdString() + "' 2> '" + dir.file("err").toStdString() + "'";
    const int raw = std::system(command.c_str());
    auto read = [&](const char* name) {
        QFile f(dir.file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out"), read("err")};
}

TEST(CliDecode, WritesResultBytesAndExitsZero)
{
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
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments, c.input);
        EXPECT_EQ(run.status, 0) << c.arguments;
        EXPECT_EQ(run.out, c.output) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
}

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

TEST(CliDecode, UsageErrorsExitTwo)
{
    for (const char* arguments : {"", "XOR 0xA8", "nosuch", "xor", "xor 1 2", "xor 0xZZ", "xor ''"}) {
        const CliRun run = RunCli(arguments, "abc");
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
    const CliRun unknown = RunCli("nosuch", "abc");
    EXPECT_TRUE(unknown.err.contains("unknown method 'nosuch'"));
    EXPECT_TRUE(unknown.err.contains("add sub and or xor invert shl shr rol ror base64 inflate ucs md5 "
                                     "ascii_to_hex hex_to_ascii utf8_to_utf16 utf16_to_utf8"));
}

} // namespace
