// Standard input that is a file is read into memory, never mapped: once loaded, the bytes are
// ours, so another process cutting the file short cannot end the tool with a bus error.
#include "cli/CliSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace orbvane;

namespace {

// Puts a file in standard input's place for the test, and standard input back afterwards.
class StandardInputFrom {
public:
    explicit StandardInputFrom(int fd) : saved_(::dup(STDIN_FILENO)) { ::dup2(fd, STDIN_FILENO); }
    ~StandardInputFrom()
    {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

TEST(CliStandardInput, AFileThatShrinksAfterLoadingKeepsEveryLoadedByte)
{
    char path[] = "/tmp/orbvane-stdin-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    // Several pages, each byte its offset's low byte, so a lost or moved page shows.
    std::string bytes(3 * 65536 + 123, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + (i >> 8));
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ASSERT_EQ(::lseek(fd, 100, SEEK_SET), 100);  // read from where the descriptor stands

    LoadedBytes loaded;
    std::string error;
    {
        StandardInputFrom input(fd);
        ASSERT_TRUE(loaded.LoadStandardInput(int64_t(1) << 30, error)) << error;
    }
    // Another process cuts the file to nothing: a mapping of it would fault on the next read.
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ::close(fd);
    ::unlink(path);
    ASSERT_EQ(loaded.size(), bytes.size() - 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded.data()), loaded.size()), bytes.substr(100));
}

TEST(CliStandardInput, AFileLargerThanTheLimitIsRefusedBeforeReading)
{
    char path[] = "/tmp/orbvane-stdin-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    LoadedBytes loaded;
    std::string error;
    {
        StandardInputFrom input(fd);
        EXPECT_FALSE(loaded.LoadStandardInput(4095, error));
    }
    ::close(fd);
    ::unlink(path);
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(CliNames, ShownNamesEscapeWhatATerminalWouldActOn)
{
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"plain.exe", "plain.exe"},
        {"caf\xC3\xA9.bin", "caf\xC3\xA9.bin"},  // valid UTF-8 stays
        {"we\nird\xFF\xFE.exe", "we\\nird\\xff\\xfe.exe"},
        {"a\\b\tc\x1B[2J", "a\\\\b\\tc\\x1b[2J"},
        {"cut\xC3", "cut\\xc3"},  // a sequence cut short by the end
        // A backslash of the name is doubled: the name spelled "a\xff" differs from the byte.
        {"a\\xff", "a\\\\xff"},
        // Invisible format characters: a right-to-left override (U+202E) that would make the
        // name read "invoiceexe.pdf", and a zero-width space (U+200B).
        {"invoice\xE2\x80\xAE" "fdp.exe", "invoice\\u202Efdp.exe"},
        {"a\xE2\x80\x8B" "b", "a\\u200Bb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownName(c.name), c.shown) << c.shown;
}

}  // namespace
