// orbvane-cli disasm against Capstone's cstool on the same bytes (with --base 0 both number
// from 0): the same address, mnemonic and operands for every instruction. Then the PE side:
// the entry point and virtual addresses from a PE built here.
#include "tests/analysis/PeerTools.h"
#include "tests/cli/CliRunner.h"
#include "tests/formats/PeImageBuilder.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <tuple>

using namespace orbvane;

namespace {

using Row = std::tuple<uint64_t, std::string, std::string>;  // address, mnemonic, operands

// cstool lines: " 1a  48 8b 05 b8 13 00 00   mov\trax, qword ptr [rip + 0x13b8]"
std::vector<Row> ParseCstool(const std::string& out)
{
    std::vector<Row> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string address;
        if (!(words >> address))
            continue;
        const size_t tab = line.find('\t');
        std::string left = tab == std::string::npos ? line : line.substr(0, tab);
        while (!left.empty() && left.back() == ' ')
            left.pop_back();
        const std::string mnemonic = left.substr(left.find_last_of(' ') + 1);
        rows.emplace_back(std::stoull(address, nullptr, 16), mnemonic,
                          tab == std::string::npos ? std::string() : line.substr(tab + 1));
    }
    return rows;
}

std::vector<Row> ParseOurJson(const std::string& out)
{
    std::vector<Row> rows;
    const nlohmann::json doc = nlohmann::json::parse(out);
    for (const auto& i : doc["instructions"])
        rows.emplace_back(std::stoull(i["address"].get<std::string>(), nullptr, 16), i["mnemonic"], i["operands"]);
    return rows;
}

std::string Spaced(const std::string& bytes)
{
    std::string text;
    char pair[4];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x ", c);
        text += pair;
    }
    return text;
}

struct CodeCase {
    const char* arch;       // ours
    const char* peerArch;   // cstool's
    std::string bytes;
};

TEST(CliDisasm, AgreesWithCstool)
{
    const std::string cstool = FindPeerTool("cstool");
    if (cstool.empty())
        SKIP_OR_FAIL_ON_CI("cstool is not installed (Debian package capstone-tool)");
    const CodeCase cases[] = {
        // push ebp; mov ebp, esp; sub esp, 0x10; mov eax, [ebp+8]; call +0; lea ecx, [eax*4+0x1000];
        // jne -2; int3; leave; ret 8
        {"x86", "x32", std::string("\x55\x89\xe5\x83\xec\x10\x8b\x45\x08\xe8\x00\x00\x00\x00"
                                   "\x8d\x0c\x85\x00\x10\x00\x00\x75\xfe\xcc\xc9\xc2\x08\x00", 28)},
        // push rbp; mov rax, [rip+0x13b8]; movabs rax, imm64; call [rip+0]; xor r8d, r8d; syscall; ret
        {"x64", "x64", std::string("\x55\x48\x8b\x05\xb8\x13\x00\x00\x48\xb8\x88\x77\x66\x55\x44\x33\x22\x11"
                                   "\xff\x15\x00\x00\x00\x00\x45\x31\xc0\x0f\x05\xc3", 30)},
        // stp x29, x30, [sp, #-16]!; mov x29, sp; movz x0, #1; bl -4; cbz x0, +20; ldr x1, [x0, #8]; ret
        {"arm64", "arm64", std::string("\xfd\x7b\xbf\xa9\xfd\x03\x00\x91\x20\x00\x80\xd2\xff\xff\xff\x97"
                                       "\xa0\x00\x00\xb4\x01\x04\x40\xf9\xc0\x03\x5f\xd6", 28)},
    };
    for (const CodeCase& c : cases) {
        ScratchDir dir;
        const std::string file = dir.write("code.bin", c.bytes);
        CliOptions options;
        options.executable = cstool;
        const CliRun peer = RunCli({c.peerArch, Spaced(c.bytes)}, options);
        ASSERT_EQ(peer.status, 0) << Describe(peer);
        const std::vector<Row> expected = ParseCstool(peer.out);
        ASSERT_EQ(expected.size(), 7u + (c.arch == std::string("x86") ? 3u : 0u)) << peer.out;

        const CliRun ours = RunCli({"disasm", "--arch", c.arch, "--base", "0", "--json", file});
        ASSERT_EQ(ours.status, 0) << Describe(ours);
        EXPECT_EQ(ParseOurJson(ours.out), expected) << c.arch << "\n" << ours.out << "\n---\n" << peer.out;
    }
}

TEST(CliDisasm, APeIsListedAtItsVirtualAddressesFromItsEntryPoint)
{
    PeImageSpec spec;  // entry RVA 0x1010 at file offset 0x210, image base 0x400000
    std::vector<uint8_t> image = PeImageBuilder(spec).Build();
    // call +5 (to 0x40101a); jmp -7 (to 0x401010); then int3 padding
    const uint8_t code[] = {0xE8, 0x05, 0x00, 0x00, 0x00, 0xEB, 0xF9};
    std::copy(std::begin(code), std::end(code), image.begin() + 0x210);
    ScratchDir dir;
    const std::string exe = dir.write("sample.exe", std::string(image.begin(), image.end()));

    CliRun run = RunCli({"disasm", "--entry", "--json", exe, "8"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    nlohmann::json doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["architecture"], "x86");
    ASSERT_EQ(doc["instructions"].size(), 3u);
    EXPECT_EQ(doc["instructions"][0]["address"], "0x401010");
    EXPECT_EQ(doc["instructions"][0]["offset"], 0x210);
    EXPECT_EQ(doc["instructions"][0]["target"], "0x40101a");
    EXPECT_EQ(doc["instructions"][1]["address"], "0x401015");
    EXPECT_EQ(doc["instructions"][1]["target"], "0x401010");
    EXPECT_EQ(doc["instructions"][2]["mnemonic"], "int3");

    // The same bytes named by offset: the same addresses, by default; from 0 with --base 0.
    run = RunCli({"disasm", exe, "0x210", "8"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out.rfind("0x401010 ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("call 0x40101a"), std::string::npos) << run.out;
    run = RunCli({"disasm", "--base", "0", exe, "0x210", "5"});
    EXPECT_NE(run.out.find("call 0xa"), std::string::npos) << run.out;
}

TEST(CliDisasm, ExitStatuses)
{
    ScratchDir dir;
    const std::string text = dir.write("notes.txt", "just text");
    const std::string empty = dir.write("empty.bin", "");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;  // in standard error
    } cases[] = {
        {{"disasm", text}, 2, "--arch"},                               // no PE, no --arch
        {{"disasm", "--entry", "--arch", "x86", text}, 2, "PE"},       // no entry point to start at
        {{"disasm", "--arch", "x86", text, "9"}, 2, "past the end"},
        {{"disasm", "--arch", "mips", text}, 2, "mips"},
        {{"disasm", "--arch", "x86", text, "0", "0"}, 1, ""},          // nothing to decode
        {{"disasm", "--arch", "x86", empty}, 1, ""},
        {{"disasm", "--arch", "x86", dir.file("absent.bin")}, 2, "absent.bin"},
        {{"disasm", "--arch", "x86", text, "0", "1", "2"}, 2, "too many"},
        {{"disasm", "--base", "0x1g", "--arch", "x86", text}, 2, "0x1g"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << Describe(run);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << Describe(run);
        if (c.status != 0) {
            EXPECT_EQ(run.out, "") << Describe(run);
        }
    }
}

}  // namespace
