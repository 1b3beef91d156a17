// Rows of the disassembler: direct branch targets (worked out by hand below), bytes that mean
// nothing, and instructions cut by the end of a piece. What the mnemonics and operands say is
// checked against cstool in the command-line tests.
#include "analysis/Disassembler.h"
#include "tests/support/RequireOnCi.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

std::vector<Instruction> Decode(CodeArchitecture arch, const std::vector<uint8_t>& bytes, uint64_t address,
                                bool final = true, size_t* used = nullptr)
{
    std::string error;
    auto disassembler = Disassembler::Open(arch, error);
    EXPECT_TRUE(disassembler) << error;
    std::vector<Instruction> rows;
    if (disassembler) {
        const size_t n = disassembler->Decode(bytes.data(), bytes.size(), address, SIZE_MAX, final, rows);
        if (used)
            *used = n;
    }
    return rows;
}

#define REQUIRE_CAPSTONE()                                                     \
    do {                                                                       \
        if (!DisassemblerAvailable())                                          \
            SKIP_OR_FAIL_ON_CI("built without Capstone (libcapstone-dev)");    \
    } while (0)

struct BranchCase {
    CodeArchitecture arch;
    std::vector<uint8_t> bytes;
    uint64_t address;
    bool hasTarget;
    uint64_t target;
};

TEST(Disassembler, DirectBranchesCarryTheirTarget)
{
    REQUIRE_CAPSTONE();
    const BranchCase cases[] = {
        // call rel32 -5: the next instruction (0x1005) minus 5
        {CodeArchitecture::X86, {0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, 0x1000, true, 0x1000},
        // jz rel8 +0x10 from 0x402: 0x412
        {CodeArchitecture::X86, {0x74, 0x10}, 0x400, true, 0x412},
        // jmp rel8 -2 at 0xFFFFFFFE wraps in 32 bits: 0xFFFFFFFE
        {CodeArchitecture::X86, {0xEB, 0xFE}, 0xFFFFFFFE, true, 0xFFFFFFFE},
        // call [0x403000]: indirect, no target
        {CodeArchitecture::X86, {0xFF, 0x15, 0x00, 0x30, 0x40, 0x00}, 0x401000, false, 0},
        // ret: no target
        {CodeArchitecture::X64, {0xC3}, 0x140001000, false, 0},
        // jmp rel32 +0x100 from 0x140001005: 0x140001105
        {CodeArchitecture::X64, {0xE9, 0x00, 0x01, 0x00, 0x00}, 0x140001000, true, 0x140001105},
        // mov rax, [rip + 0x10]: a memory operand is no branch
        {CodeArchitecture::X64, {0x48, 0x8B, 0x05, 0x10, 0x00, 0x00, 0x00}, 0x1000, false, 0},
        // bl -4 (imm26 = 0x3FFFFFF) at 0x8: 0x4
        {CodeArchitecture::Arm64, {0xFF, 0xFF, 0xFF, 0x97}, 0x8, true, 0x4},
        // cbz x0, +20 (imm19 = 5) at 0x100: 0x114
        {CodeArchitecture::Arm64, {0xA0, 0x00, 0x00, 0xB4}, 0x100, true, 0x114},
        // tbz w0, #3, +8 (imm14 = 2) at 0x200: 0x208, not the bit number 3
        {CodeArchitecture::Arm64, {0x40, 0x00, 0x18, 0x36}, 0x200, true, 0x208},
        // ret
        {CodeArchitecture::Arm64, {0xC0, 0x03, 0x5F, 0xD6}, 0x0, false, 0},
    };
    for (const BranchCase& c : cases) {
        const auto rows = Decode(c.arch, c.bytes, c.address);
        ASSERT_EQ(rows.size(), 1u) << HexBytes(c.bytes);
        EXPECT_EQ(rows[0].bytes, c.bytes);
        EXPECT_FALSE(rows[0].data);
        EXPECT_EQ(rows[0].hasTarget, c.hasTarget) << rows[0].mnemonic << " " << rows[0].operands;
        if (c.hasTarget) {
            EXPECT_EQ(rows[0].target, c.target) << rows[0].mnemonic << " " << rows[0].operands;
        }
    }
}

TEST(Disassembler, BytesThatMeanNothingAreListedAndDecodingGoesOn)
{
    REQUIRE_CAPSTONE();
    // 0x06 (push es) does not exist in 64-bit mode; 0x90 is nop.
    auto rows = Decode(CodeArchitecture::X64, {0x06, 0x90}, 0x10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].data);
    EXPECT_EQ(rows[0].mnemonic, ".byte");
    EXPECT_EQ(rows[0].operands, "0x06");
    EXPECT_EQ(rows[1].mnemonic, "nop");
    EXPECT_EQ(rows[1].address, 0x11u);
    EXPECT_EQ(rows[1].offset, 1u);

    // ARM64 words: a nop, then two bytes left over at the end.
    rows = Decode(CodeArchitecture::Arm64, {0x1F, 0x20, 0x03, 0xD5, 0xAB, 0xCD}, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].mnemonic, "nop");
    EXPECT_EQ(rows[1].operands, "0xab, 0xcd");
    EXPECT_EQ(rows[1].address, 4u);
}

TEST(Disassembler, AnInstructionCutByThePieceWaitsForMoreUnlessTheBytesEnd)
{
    REQUIRE_CAPSTONE();
    size_t used = 0;
    auto rows = Decode(CodeArchitecture::X86, {0x90, 0xE8, 0x00}, 0, false, &used);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].mnemonic, "nop");
    EXPECT_EQ(used, 1u);
    rows = Decode(CodeArchitecture::X86, {0x90, 0xE8, 0x00}, 0, true, &used);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(used, 3u);
    EXPECT_TRUE(rows[1].data && rows[2].data);
}

TEST(Disassembler, ArchitectureNames)
{
    for (CodeArchitecture a : {CodeArchitecture::X86, CodeArchitecture::X64, CodeArchitecture::Arm64}) {
        CodeArchitecture parsed;
        ASSERT_TRUE(ParseArchitecture(ArchitectureName(a), parsed));
        EXPECT_EQ(parsed, a);
    }
    CodeArchitecture parsed;
    EXPECT_FALSE(ParseArchitecture("mips", parsed));
    EXPECT_FALSE(ParseArchitecture("", parsed));
}

}  // namespace
