#pragma once
// Machine code as rows of instructions, through Capstone, for x86, x86-64 and ARM64. Bytes
// that decode to no instruction become a ".byte" row of one byte (x86) or one word (ARM64),
// so a listing always goes on and always covers every byte it was given.
// Where the program was built without Capstone, Open fails with DisassemblerMissingReason().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

bool DisassemblerAvailable();
std::string DisassemblerMissingReason();

enum class CodeArchitecture { X86, X64, Arm64 };

// "x86", "x64", "arm64" (what orbvane-cli and scripts take).
const char* ArchitectureName(CodeArchitecture architecture);
bool ParseArchitecture(const std::string& name, CodeArchitecture& architecture);
// The longest instruction: what a caller must hand over to be sure of decoding one.
constexpr size_t kLongestInstruction = 15;

struct Instruction {
    uint64_t address = 0;
    uint64_t offset = 0;          // of its first byte, from the start of the bytes decoded
    std::vector<uint8_t> bytes;
    std::string mnemonic;
    std::string operands;
    bool hasTarget = false;       // a direct jump or call: target is where it goes
    uint64_t target = 0;
    bool data = false;            // bytes that decode to no instruction (".byte")
};

class Disassembler {
public:
    ~Disassembler();
    Disassembler(const Disassembler&) = delete;
    Disassembler& operator=(const Disassembler&) = delete;

    // Null with the reason when the engine is missing or refuses the architecture.
    static std::unique_ptr<Disassembler> Open(CodeArchitecture architecture, std::string& error);

    CodeArchitecture Architecture() const { return architecture_; }

    // Decodes instructions from data[0, size), the first at address, until maxCount rows or
    // the end. An instruction cut by the end of the data is left out unless final (the data
    // then ends there for good, and its bytes become ".byte" rows). Returns the bytes used.
    size_t Decode(const uint8_t* data, size_t size, uint64_t address, size_t maxCount, bool final,
                  std::vector<Instruction>& out);

private:
    Disassembler(CodeArchitecture architecture, size_t handle) : architecture_(architecture), handle_(handle) {}
    CodeArchitecture architecture_;
    size_t handle_;  // Capstone's csh
};

// "0x401000  55                        push rbp": address, bytes, mnemonic and operands, the
// line orbvane-cli disasm prints and scripts and the pane show.
std::string InstructionLine(const Instruction& instruction);
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace orbvane
