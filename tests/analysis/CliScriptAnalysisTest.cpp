// yaraScan and disassemble as scripts call them, in Python and in JavaScript, through
// orbvane-cli script: plain lists of plain records, the document's edits included.
#include "tests/cli/CliRunner.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// "needle" at 2; at 16 (x86-64) call rel32 0 (to 16 + 5 = 21) and ret.
const std::string kSample = std::string("xxneedlexxxxxxxx", 16) + std::string("\xe8\x00\x00\x00\x00\xc3", 6);
// Case-sensitive rule tagged found: in kSample it matches once, at offset 2 for 6 bytes.
const char kRules[] = "rule Needle : found { strings: $a = \"needle\" condition: $a }\n";

TEST(ScriptAnalysis, PythonGetsListsOfRecords)
{
    if (!CliHasPython())
        SKIP_OR_FAIL_ON_CI("no Python runtime on this machine");
    ScratchDir dir;
    const std::string sample = dir.write("sample.bin", kSample);
    const std::string rules = dir.write("rules.yar", kRules);
    const std::string bad = dir.write("bad.yar", "\nrule B { condition: nothing_here }\n");
    // After setByteAt the scan reads the edited "Needle", which the case-sensitive rule misses,
    // hence the closing [].
    const std::string script = dir.write(
        "s.py",
        "r = yaraScan(" + std::string("'") + rules + "')\n"
        "print(r[0]['rule'], r[0]['tags'], [(s['id'], s['offset'], s['length']) for s in r[0]['strings']])\n"
        "print([(i['address'], i['bytes'], i['mnemonic'], i['operands'], i['target']) for i in disassemble(16, 6, 'x64')])\n"
        "print(yaraScan('" + bad + "'))\n"
        "setByteAt(2, 0x4e)\n"  // 'N': the scan sees the edit, not the file
        "print(yaraScan('" + rules + "'))\n");
    const CliRun run = RunCli({"script", script, sample});
    ASSERT_EQ(run.status, 0) << Describe(run);
    // The call at 16 is 5 bytes long, so its target is 16 + 5 = 21, shown in the operands as 0x15;
    // ret has no target, so None.
    EXPECT_EQ(run.out, "Needle ['found'] [('$a', 2, 6)]\n"
                       "[(16, 'e8 00 00 00 00', 'call', '0x15', 21), (21, 'c3', 'ret', '', None)]\n"
                       "[" + bad + ":2] undefined identifier \"nothing_here\"\nNone\n"
                       "[]\n");
}

TEST(ScriptAnalysis, JavaScriptGetsArraysOfObjects)
{
    ScratchDir dir;
    const std::string sample = dir.write("sample.bin", kSample);
    const std::string rules = dir.write("rules.yar", kRules);
    const std::string script = dir.write(
        "s.js",
        "var r = yaraScan('" + rules + "');\n"
        "print(r[0].rule + ' ' + r[0].strings[0].id + ' ' + r[0].strings[0].offset + ' ' + r[0].strings[0].length);\n"
        "var d = disassemble(16, 6, 'x64');\n"
        "print(d.length + ' ' + d[0].mnemonic + ' ' + d[0].target + ' ' + d[1].mnemonic + ' ' + d[1].target);\n"
        "print(disassemble(16, 6));\n");  // no PE, no architecture: null, and why
    const CliRun run = RunCli({"script", "--js", script, sample});
    // Standard error is checked before the status, so a build without JavaScript goes to
    // SKIP_OR_FAIL_ON_CI instead of the status assertion.
    if (run.err.find("not available in this build") != std::string::npos)
        SKIP_OR_FAIL_ON_CI("JavaScript is not built in");
    ASSERT_EQ(run.status, 0) << Describe(run);
    // The last call names no architecture for a sample that is no PE image, so disassemble prints
    // the error line and returns null.
    EXPECT_EQ(run.out, "Needle $a 2 6\n"
                       "2 call 21 ret null\n"
                       "Error: disassemble: the document is no PE image; name an architecture (x86, x64 or arm64).\n"
                       "null\n");
}

}  // namespace
