/*
 * Turns machine code into Instruction rows through Capstone, with names for the three
 * architectures and text for the rows. Without ORBVANE_HAVE_CAPSTONE the engine functions are
 * stubs: Open fails with the missing reason and Decode returns 0. With it, Open creates a Capstone
 * handle with instruction detail on, which the Disassembler owns and closes in its destructor.
 * Decode iterates over a buffer, adding a ".byte" row wherever Capstone finds no instruction, and
 * DirectTarget reads each decoded branch's destination from the detail.
 */
#include "analysis/Disassembler.h"

#include <cstdio>

#ifdef ORBVANE_HAVE_CAPSTONE
#include <capstone/capstone.h>

#include <algorithm>
#endif

namespace orbvane {

const char* ArchitectureName(CodeArchitecture architecture)
{
    switch (architecture) {
    case CodeArchitecture::X86: return "x86";
    case CodeArchitecture::X64: return "x64";
    case CodeArchitecture::Arm64: return "arm64";
    }
    // Reached only for a value outside the enum, as one made by a cast.
    return "?";
}

bool ParseArchitecture(const std::string& name, CodeArchitecture& architecture)
{
    // Names must match exactly, case included; on an unknown name architecture is left as it was.
    if (name == "x86") architecture = CodeArchitecture::X86;
    else if (name == "x64" || name == "x86-64" || name == "x86_64") architecture = CodeArchitecture::X64;
    else if (name == "arm64" || name == "aarch64") architecture = CodeArchitecture::Arm64;
    else return false;
    return true;
}

std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char pair[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A space goes before every byte but the first, e.g. {0x55, 0x48} gives "55 48"; pair
        // holds three characters and the terminator.
        std::snprintf(pair, sizeof pair, i ? " %02x" : "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

std::string InstructionLine(const Instruction& instruction)
{
    char address[24];
    std::snprintf(address, sizeof address, "0x%llx", (unsigned long long)instruction.address);
    std::string line = address;
    // Pads the address to a 12-character column, or with two spaces when it is already that wide
    // or wider.
    line.append(line.size() < 12 ? 12 - line.size() : 2, ' ');
    std::string bytes = HexBytes(instruction.bytes);
    line += bytes;
    // The bytes fill a 26-character column: one byte "55" gets 24 spaces, eight bytes (23
    // characters) get 3, and nine or more bytes (26 characters or more) get just two.
    line.append(bytes.size() < 24 ? 26 - bytes.size() : 2, ' ');
    line += instruction.mnemonic;
    if (!instruction.operands.empty())
        line += " " + instruction.operands;
    return line;
}

#ifndef ORBVANE_HAVE_CAPSTONE

bool DisassemblerAvailable() { return false; }
std::string DisassemblerMissingReason() { return "Disassembly is not available: this build has no Capstone (libcapstone-dev)"; }
Disassembler::~Disassembler() = default;
std::unique_ptr<Disassembler> Disassembler::Open(CodeArchitecture, std::string& error)
{
    error = DisassemblerMissingReason();
    return nullptr;
}
size_t Disassembler::Decode(const uint8_t*, size_t, uint64_t, size_t, bool, std::vector<Instruction>&) { return 0; }

#else

bool DisassemblerAvailable() { return true; }
std::string DisassemblerMissingReason() { return {}; }

Disassembler::~Disassembler()
{
    // cs_close takes a pointer to a csh, so the stored size_t is copied back into one first.
    csh handle = handle_;
    cs_close(&handle);
}

std::unique_ptr<Disassembler> Disassembler::Open(CodeArchitecture architecture, std::string& error)
{
    // 32-bit x86 is the default, changed only for x64 and ARM64.
    cs_arch arch = CS_ARCH_X86;
    cs_mode mode = CS_MODE_32;
    if (architecture == CodeArchitecture::X64)
        mode = CS_MODE_64;
    else if (architecture == CodeArchitecture::Arm64) {
        arch = CS_ARCH_ARM64;
        mode = CS_MODE_LITTLE_ENDIAN;
    }
    csh handle = 0;
    const cs_err status = cs_open(arch, mode, &handle);
    if (status != CS_ERR_OK) {
        error = std::string("Capstone refuses ") + ArchitectureName(architecture) + ": " + cs_strerror(status);
        return nullptr;
    }
    // Detail gives DirectTarget the instruction groups and operands it reads.
    cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    return std::unique_ptr<Disassembler>(new Disassembler(architecture, size_t(handle)));
}

namespace {

// Sets target only for a jump, call or relative branch whose destination is an immediate operand;
// register and memory destinations give false.
bool DirectTarget(csh handle, const cs_insn& insn, CodeArchitecture architecture, uint64_t& target)
{
    if (!insn.detail)
        return false;
    const bool branch = cs_insn_group(handle, &insn, CS_GRP_JUMP) || cs_insn_group(handle, &insn, CS_GRP_CALL) ||
                        cs_insn_group(handle, &insn, CS_GRP_BRANCH_RELATIVE);
    if (!branch)
        return false;
    if (architecture == CodeArchitecture::Arm64) {
        // b, bl, b.cond, cbz/cbnz, tbz/tbnz: the target is the last immediate (tbz's first is a
        // bit number).
        const cs_arm64& a = insn.detail->arm64;
        for (int i = a.op_count - 1; i >= 0; --i) {
            if (a.operands[i].type == ARM64_OP_IMM) {
                target = uint64_t(a.operands[i].imm);
                return true;
            }
        }
        return false;
    }
    // One immediate operand: a near jump or call (a far one has two and no linear target).
    const cs_x86& x = insn.detail->x86;
    if (x.op_count != 1 || x.operands[0].type != X86_OP_IMM)
        return false;
    target = uint64_t(x.operands[0].imm);
    // Capstone gives the immediate as a signed 64-bit value; for 32-bit code it is cut to 32 bits
    // to match the addresses there.
    if (architecture == CodeArchitecture::X86)
        target &= 0xFFFFFFFFu;
    return true;
}

}  // namespace

size_t Disassembler::Decode(const uint8_t* data, size_t size, uint64_t address, size_t maxCount, bool final,
                            std::vector<Instruction>& out)
{
    const csh handle = handle_;
    // One cs_insn is reused for every instruction and freed at the end; if it cannot be allocated
    // nothing is decoded and 0 bytes are reported used.
    cs_insn* insn = cs_malloc(handle);
    if (!insn)
        return 0;
    // The step over undecodable bytes: a 4-byte word on ARM64, whose instructions are all that
    // size, and a single byte on x86.
    const size_t unit = architecture_ == CodeArchitecture::Arm64 ? 4 : 1;
    const uint8_t* code = data;
    size_t left = size;
    uint64_t at = address;
    size_t rows = 0;
    while (left > 0 && rows < maxCount) {
        // On success cs_disasm_iter moves code, left and at past the instruction, so its start is
        // kept to work out the row's offset.
        const uint8_t* before = code;
        if (cs_disasm_iter(handle, &code, &left, &at, insn)) {
            Instruction row;
            row.address = insn->address;
            row.offset = uint64_t(before - data);
            row.bytes.assign(insn->bytes, insn->bytes + insn->size);
            row.mnemonic = insn->mnemonic;
            row.operands = insn->op_str;
            row.hasTarget = DirectTarget(handle, *insn, architecture_, row.target);
            out.push_back(std::move(row));
            ++rows;
            continue;
        }
        // No instruction here: cut short by the end (wait for more bytes unless final), or
        // bytes that mean nothing.
        if (!final && left < (unit == 4 ? 4 : kLongestInstruction))
            break;
        // At the final end on ARM64, fewer than 4 bytes left make a shorter ".byte" row.
        const size_t n = std::min(unit, left);
        Instruction row;
        row.address = at;
        row.offset = uint64_t(code - data);
        row.bytes.assign(code, code + n);
        row.mnemonic = ".byte";
        for (size_t i = 0; i < n; ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, i ? ", 0x%02x" : "0x%02x", code[i]);
            row.operands += hex;
        }
        row.data = true;
        out.push_back(std::move(row));
        ++rows;
        code += n;
        left -= n;
        at += n;
    }
    cs_free(insn, 1);
    // Less than size when the loop stopped at maxCount or at a possibly cut instruction; the
    // caller resumes from here.
    return size_t(code - data);
}

#endif

}  // namespace orbvane
