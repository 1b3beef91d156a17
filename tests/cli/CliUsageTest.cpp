// --help on every subcommand, and usage errors that say what is wrong, show the usage and
// exit 2, with nothing on standard output.
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <unistd.h>

using namespace orbvane;

namespace {

// The eight subcommands whose help pages and top-level listing are checked below; a subcommand not
// named here gets neither check in this file.
const char* const kCommands[] = {"decode", "detect", "find", "headers", "pcr", "sniff", "struct", "summary"};

// The options a synopsis names, e.g. "--json" and "--type" from "[--json] --type NAME".
std::vector<std::string> OptionsOf(const std::string& synopsis)
{
    std::vector<std::string> options;
    const std::regex option("--[a-z-]+");
    for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), option); it != std::sregex_iterator(); ++it)
        options.push_back(it->str());
    return options;
}

TEST(CliHelp, TopLevelHelpListsEverySubcommand)
{
    // The three spellings of top-level help must behave the same: status 0, nothing on standard
    // error, the listing on standard output.
    for (const char* help : {"--help", "-h", "help"}) {
        const CliRun run = RunCli({help});
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_EQ(run.err, "") << help;
        for (const char* command : kCommands)
            EXPECT_NE(run.out.find(std::string("\n  ") + command + " "), std::string::npos) << help << " " << command;
    }
}

TEST(CliHelp, EverySubcommandHasHelpWithItsOptionsAndAnExample)
{
    for (const char* command : kCommands) {
        // Each subcommand's help is reached three ways; SCOPED_TRACE below labels every failure
        // with the first two words, e.g. "help decode".
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {command, "--help"}, {command, "-h"}, {"help", command}}) {
            const CliRun run = RunCli(args);
            SCOPED_TRACE(args[0] + " " + args[1]);
            EXPECT_EQ(run.status, 0) << Describe(run);
            EXPECT_EQ(run.err, "");
            const std::string usage = std::string("usage: orbvane-cli ") + command + " ";
            // ASSERT rather than EXPECT: if the page does not begin with the usage line, the
            // synopsis taken from its first line would be meaningless, so the whole test stops
            // here.
            ASSERT_EQ(run.out.compare(0, usage.size(), usage), 0) << run.out;
            const std::string synopsis = run.out.substr(0, run.out.find('\n'));
            for (const std::string& option : OptionsOf(synopsis))
                EXPECT_NE(run.out.find("\n  " + option), std::string::npos) << option << " is not explained";
            EXPECT_NE(run.out.find("--help"), std::string::npos);
            EXPECT_NE(run.out.find("Exit status"), std::string::npos);
            // An example is a line indented two spaces that runs the same subcommand.
            EXPECT_NE(run.out.find(std::string("  orbvane-cli ") + command + " "), std::string::npos) << "no example";
        }
    }
    // Help stands before the arguments are checked: nothing else is needed with it.
    EXPECT_EQ(RunCli({"struct", "--type", "--help"}).status, 0);
    // "xor" with no KEY is a usage error on its own, so status 0 proves --help is handled before
    // that check.
    EXPECT_EQ(RunCli({"decode", "xor", "--help"}).status, 0);
}

TEST(CliUsage, ErrorsSayWhatIsWrongAndShowTheUsage)
{
    // The header and data files are real so that each case fails only on the argument it names,
    // not on a missing file.
    ScratchDir dir;
    const std::string h = dir.write("s.h", "struct S { int a; };\n");
    const std::string data = dir.write("data.bin", "abcdefgh");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"struct", "--type", "S", h, data, "0"}, "missing '--' before DATAFILE OFFSET"},
        {{"struct", "--type", "S", h, "--", data, "-5"}, "bad OFFSET '-5'"},
        {{"struct", "--type", "S", h, "--", data, "abc"}, "bad OFFSET 'abc'"},
        {{"struct", "--type", "S", h, "--", data, "0x"}, "bad OFFSET '0x'"},
        {{"struct", "--type", "S", h, "--", data, "12abc"}, "bad OFFSET '12abc'"},
        {{"struct", "--type", "S", h, "--", data, " 1"}, "bad OFFSET ' 1'"},
        {{"struct", "--type", "S", h, "--", data, "99999999999999999999"}, "bad OFFSET '99999999999999999999'"},
        {{"struct", "--type", "S", h, "--", data}, "missing OFFSET after DATAFILE"},
        {{"struct", "--type", "S", h, "--"}, "missing DATAFILE OFFSET after '--'"},
        {{"struct", "--type", "S", h, "--", data, "0", "1"}, "too many arguments: '1'"},
        {{"struct", h, "--", data, "0"}, "missing --type NAME"},
        {{"struct", "--type", "S", "--", data, "0"}, "missing FILE.h before '--'"},
        {{"struct", h, "--type"}, "--type needs a NAME"},
        {{"struct", "--type=", h, "--", data, "0"}, "--type needs a NAME"},
        {{"struct", "--bogus", "--type", "S", h, "--", data, "0"}, "unknown option '--bogus'"},
        {{"struct"}, "missing '--' before DATAFILE OFFSET"},
        {{"headers"}, "missing FILE.h"},
        {{"headers", "--json"}, "missing FILE.h"},
        {{"headers", "--types", h}, "unknown option '--types'"},
        {{"sniff"}, "missing FILE"},
        {{"sniff", "--json", data}, "unknown option '--json'"},
        {{"detect"}, "missing FILE"},
        {{"detect", "-x", data}, "unknown option '-x'"},
        {{"summary"}, "missing FILE"},
        {{"summary", data, data}, "one FILE at a time"},
        {{"summary", "--xml", data}, "unknown option '--xml'"},
        {{"decode"}, "missing METHOD"},
        {{"decode", "nosuch"}, "unknown method 'nosuch'"},
        {{"decode", "--fast"}, "unknown option '--fast'"},
        {{"decode", "xor"}, "method 'xor' needs a KEY"},
        {{"decode", "xor", "0xZZ"}, "KEY '0xZZ' gives no bytes"},
        {{"decode", "add", ""}, "KEY '' gives no bytes"},
        {{"decode", "xor", "1", "2"}, "too many arguments: '2'"},
        {{"find"}, "missing PATTERN and FOLDER"},
        {{"find", "MZ"}, "missing FOLDER after PATTERN 'MZ'"},
        {{"find", "MZ", dir.path(), "extra"}, "too many arguments: 'extra'"},
        {{"find", "--fast", "MZ", dir.path()}, "unknown option '--fast'"},
        {{"pcr"}, "missing encrypt or decrypt"},
        {{"pcr", "seal", data, data}, "unknown action 'seal'"},
        {{"pcr", "encrypt"}, "missing IN and OUT"},
        {{"pcr", "decrypt", data}, "missing OUT after IN"},
        {{"pcr", "encrypt", data, data, "x"}, "too many arguments: 'x'"},
        {{"pcr", "encrypt", data, data, "--key", "k"}, "unknown option '--key'"},
        {{"pcr", "encrypt", data, data, "--pass-phrase"}, "--pass-phrase needs a TEXT"},
        // Words from the command line never reach the terminal as control sequences or raw bytes.
        {{"find", "--\x1b[2Jwipe", "MZ", dir.path()}, "unknown option '--\\x1b[2Jwipe'"},
        {{"find", "MZ", dir.path(), "\x1b]0;title\x07"}, "too many arguments: '\\x1b]0;title\\x07'"},
        {{"sniff", "--\xff", data}, "unknown option '--\\xff'"},
        {{"pcr", "\x9b" "31m", data, data}, "unknown action '\\x9b31m'"},
    };
    // For every case: status 2, nothing on standard output, the message after the "orbvane-cli
    // SUBCOMMAND: " prefix, and that subcommand's usage on standard error. Control bytes in
    // arguments must come back escaped, e.g. ESC as "\x1b".
    for (const auto& c : cases) {
        // The arguments joined with spaces, only to label failures.
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, 2) << line << Describe(run);
        EXPECT_EQ(run.out, "") << line;
        EXPECT_NE(run.err.find("orbvane-cli " + c.args[0] + ": " + c.message), std::string::npos) << line << Describe(run);
        EXPECT_NE(run.err.find("usage: orbvane-cli " + c.args[0] + " "), std::string::npos) << line << Describe(run);
    }
}

TEST(CliUsage, UnknownOrMissingCommandShowsTheCommands)
{
    // No arguments, an unknown command, and help for an unknown command all end the same way; only
    // the empty case says "missing COMMAND".
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"nosuch"}, {"help", "nosuch"}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: orbvane-cli COMMAND"), std::string::npos) << Describe(run);
        EXPECT_NE(run.err.find(args.empty() ? "missing COMMAND" : "unknown command 'nosuch'"), std::string::npos);
    }
}

// "--" lets a file or pattern start with '-'.
TEST(CliUsage, DoubleDashEndsTheOptions)
{
    ScratchDir dir;
    dir.write("-x.txt", "plain words\n");
    // getcwd with a null buffer allocates the result, which is released with free once the
    // directory is restored; the run must happen inside the scratch directory so "-x.txt" is a
    // relative name starting with '-'.
    char* before = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // sniff prints the kind, a tab, then the name as given.
    EXPECT_EQ(RunCli({"sniff", "--", "-x.txt"}).out, "text\t-x.txt\n");
    EXPECT_EQ(RunCli({"detect", "--", "-x.txt"}).out, "none\t-x.txt\n");
    EXPECT_EQ(RunCli({"summary", "--", "-x.txt"}).status, 0);
    EXPECT_EQ(RunCli({"headers", "--", "-x.txt"}).status, 1);  // read, but defines nothing
    // After "--", "-x" is the pattern, not an option; the file holds only "plain words", so
    // nothing matches and the status is 1.
    const CliRun find = RunCli({"find", "--", "-x", "."});
    EXPECT_EQ(find.status, 1) << Describe(find);  // searched for "-x": no file holds it
    // The same search for a word the file does contain lists it under a "Results:" line, with the
    // path as given relative to ".".
    EXPECT_EQ(RunCli({"find", "--", "plain", "."}).out, "Results:\n./-x.txt\n");
    ASSERT_EQ(::chdir(before), 0);
    std::free(before);
}

} // namespace
