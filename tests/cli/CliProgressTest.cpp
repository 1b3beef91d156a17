// find and summary show what they are doing on standard error while it is a terminal, and
// leave the line clean behind them; elsewhere standard error carries no progress at all.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

const char kClearLine[] = "\r\033[K";

TEST(CliProgress, ShownOnATerminalOnlyAndClearedAtTheEnd)
{
    ScratchDir dir;
    dir.write("a/one.bin", std::string(3 << 20, 'x') + "needle");
    dir.write("b/two.txt", "no match here");
    const std::string page = dir.write("page.html", "<html><script>x()</script></html>");
    const struct {
        std::vector<std::string> args;
        const char* shown;
        std::string out;
    } cases[] = {
        {{"find", "needle", dir.path()}, "orbvane-cli find: ", "Results:\n" + dir.file("a/one.bin") + "\n"},
        {{"summary", page}, "orbvane-cli summary: ", "page.html\n  script  x()  [14, 3]\n"},
    };
    for (const auto& c : cases) {
        CliOptions terminal;
        terminal.stderrTerminal = true;
        const CliRun shown = RunCli(c.args, terminal);
        EXPECT_EQ(shown.status, 0) << c.args[0] << Describe(shown);
        EXPECT_EQ(shown.out, c.out);
        EXPECT_EQ(shown.err.compare(0, 1 + std::string(c.shown).size(), "\r" + std::string(c.shown)), 0)
            << c.args[0] << Describe(shown);
        ASSERT_GE(shown.err.size(), sizeof kClearLine - 1);
        EXPECT_EQ(shown.err.substr(shown.err.size() - (sizeof kClearLine - 1)), kClearLine) << c.args[0];
        EXPECT_EQ(shown.err.find('\n'), std::string::npos) << "the line is rewritten in place";

        const CliRun piped = RunCli(c.args);
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.out, c.out);
        EXPECT_EQ(piped.err, "") << c.args[0];
    }
}

// An error is not swallowed by the clearing of the progress line.
TEST(CliProgress, ErrorsStandOnTheirOwnLineAfterTheProgress)
{
    ScratchDir dir;
    CliOptions terminal;
    terminal.stderrTerminal = true;
    const CliRun run = RunCli({"summary", dir.file("missing")}, terminal);
    EXPECT_EQ(run.status, 2);
    const std::string message = "orbvane-cli summary: cannot read '" + dir.file("missing") + "'";
    const size_t at = run.err.find(message);
    ASSERT_NE(at, std::string::npos) << Describe(run);
    EXPECT_EQ(run.err.rfind(kClearLine, at), at - (sizeof kClearLine - 1)) << "cleared before the message";
}

} // namespace
