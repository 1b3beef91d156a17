// orbvane-cli disasm: the instructions of a file's bytes, one a line, as the Disassembly pane
// lists them.
#include "cli/CliCommand.h"
#include "cli/CliSupport.h"

#include "analysis/CodeAddresses.h"
#include "analysis/Disassembler.h"
#include "document/RegularFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

const char kName[] = "disasm";
// Bytes read and decoded in each pass of the loop, so no more than this much of the file is read
// into memory at once.
constexpr size_t kPiece = size_t(1) << 20;

// An address: decimal, or hexadecimal after 0x; the whole unsigned 64-bit range.
bool ParseAddress(const std::string& text, uint64_t& value)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t start = hex ? 2 : 0;
    // At most 16 hex or 20 decimal digits, which keeps the 128-bit accumulator from wrapping; the
    // later check against UINT64_MAX rejects values such as 99999999999999999999 that pass the
    // digit count.
    if (text.size() <= start || text.size() - start > (hex ? 16u : 20u))
        return false;
    unsigned __int128 v = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        v = v * (hex ? 16 : 10) + unsigned(digit);
    }
    if (v > UINT64_MAX)
        return false;
    value = uint64_t(v);
    return true;
}

std::string Hex(uint64_t value)
{
    char text[24];
    // Room for "0x", sixteen hex digits and the terminating NUL.
    std::snprintf(text, sizeof text, "0x%llx", (unsigned long long)value);
    return text;
}

bool ReadAt(int fd, uint64_t offset, size_t count, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.resize(count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, bytes.data() + got, count - got, off_t(offset + got));
        if (n > 0)
            got += size_t(n);
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
    bytes.resize(got);
    return true;
}

int RunDisasm(const std::vector<std::string>& args)
{
    if (WantsHelp(args))
        return PrintCommandHelp(kName);
    // haveArch and haveBase record whether the defaults taken from a PE image are overridden.
    bool json = false, entry = false, haveArch = false, haveBase = false;
    CodeArchitecture arch = CodeArchitecture::X86;
    uint64_t base = 0;
    std::vector<std::string> operands;
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (operandsOnly) {
            operands.push_back(a);
        } else if (a == "--") {
            operandsOnly = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--entry") {
            entry = true;
        } else if (a == "--arch" || a == "--base") {
            // The value is the next argument whatever it looks like, so "--base -1" reaches
            // ParseAddress and fails there.
            if (i + 1 >= args.size())
                return UsageError(kName, "missing value after " + a);
            const std::string& value = args[++i];
            if (a == "--arch") {
                if (!ParseArchitecture(value, arch))
                    return UsageError(kName, "unknown architecture '" + value + "' (x86, x64 or arm64)");
                haveArch = true;
            } else {
                if (!ParseAddress(value, base))
                    return UsageError(kName, "bad address '" + value + "' (decimal, or hexadecimal after 0x)");
                haveBase = true;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError(kName, "unknown option '" + ShownName(a) + "'");
        } else {
            operands.push_back(a);
        }
    }
    if (operands.empty())
        return UsageError(kName, "missing FILE");
    // With --entry the operands are FILE [LENGTH], otherwise FILE [OFFSET [LENGTH]]; the first
    // extra operand is named in the message.
    if (operands.size() > (entry ? 2u : 3u))
        return UsageError(kName, "too many arguments: '" + operands[entry ? 2 : 3] + "'" +
                                     (entry ? " (--entry takes FILE [LENGTH])" : ""));
    const std::string& path = operands[0];
    // A length of -1 stands for everything up to the end of the file.
    int64_t offset = 0, length = -1;
    const size_t lengthIndex = entry ? 1 : 2;
    if (!entry && operands.size() > 1 && !ParseByteOffset(operands[1], offset))
        return UsageError(kName, "bad OFFSET '" + operands[1] + "'");
    if (operands.size() > lengthIndex && !ParseByteOffset(operands[lengthIndex], length))
        return UsageError(kName, "bad LENGTH '" + operands[lengthIndex] + "'");

    // Checked before the file is opened, so a build without the disassembler reports only that.
    if (!DisassemblerAvailable())
        return InputError(kName, DisassemblerMissingReason());
    struct stat info {};
    std::string error;
    const int fd = OpenRegularFile(path, info, error);
    if (fd < 0)
        return InputError(kName, CannotRead(path, error));
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const uint64_t fileSize = uint64_t(info.st_size);
    std::vector<uint8_t> head;
    // Only the first kCodeHeadBytes are read, or the whole file when it is shorter; CodeAddresses
    // gets the full size separately.
    if (!ReadAt(fd, 0, size_t(std::min<uint64_t>(fileSize, kCodeHeadBytes)), head, error))
        return InputError(kName, CannotRead(path, error));
    // Every later PE lookup goes through this object: the PE check, the machine, the entry point
    // and the virtual address.
    const CodeAddresses addresses(head.data(), head.size(), fileSize);

    // Without --arch the file must be a PE image whose machine this tool decodes.
    if (!haveArch) {
        if (!addresses.IsPe())
            return UsageError(kName, "'" + ShownName(path) + "' is not a PE image: say --arch x86, x64 or arm64");
        if (!addresses.PeArchitecture(arch))
            return InputError(kName, "'" + ShownName(path) + "' is for a " + addresses.MachineText() +
                                         ", which this tool does not decode: say --arch to decode it anyway");
    }
    uint64_t entryAddress = 0;
    if (entry) {
        uint64_t entryOffset = 0;
        if (!addresses.EntryPoint(entryOffset, entryAddress, error))
            return InputError(kName, "'" + ShownName(path) + "': " + error);
        // The entry point's file offset becomes the start; with --entry no OFFSET operand was
        // parsed.
        offset = int64_t(entryOffset);
    }
    // An offset at or past the end is refused, so a 100-byte file takes offsets 0 to 99. The one
    // exception is offset 0 in an empty file, which goes on to list nothing and ends with
    // CliNothing.
    if (uint64_t(offset) >= fileSize && !(fileSize == 0 && offset == 0))
        return InputError(kName, "OFFSET " + std::to_string(offset) + " is past the end of '" + ShownName(path) +
                                     "' (" + std::to_string(fileSize) + (fileSize == 1 ? " byte)" : " bytes)"));
    uint64_t end = fileSize;
    if (length >= 0)
        end = std::min<uint64_t>(fileSize, uint64_t(offset) + uint64_t(length));
    // The default base is the entry address under --entry. Otherwise it is the virtual address
    // that maps the offset in a PE image, or the offset itself where nothing maps it.
    if (!haveBase) {
        uint64_t address = 0;
        if (entry)
            base = entryAddress;
        else
            base = addresses.VirtualAddress(uint64_t(offset), address) ? address : uint64_t(offset);
    }

    std::unique_ptr<Disassembler> disassembler = Disassembler::Open(arch, error);
    if (!disassembler)
        return InputError(kName, error);
    OutputBuffer out(kName);
    // JSON rows are gathered for the whole run and dumped at the end, while text lines go straight
    // into the OutputBuffer.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    uint64_t at = uint64_t(offset);
    uint64_t count = 0;
    std::vector<uint8_t> piece;
    std::vector<Instruction> decoded;
    while (at < end) {
        const size_t want = size_t(std::min<uint64_t>(kPiece, end - at));
        if (!ReadAt(fd, at, want, piece, error))
            return InputError(kName, CannotRead(path, error));
        // An empty read before end means the file got shorter after its size was taken.
        if (piece.empty())
            return InputError(kName, CannotRead(path, "the file was cut short while it was read"));
        // Only the last piece is marked final, so Decode may finish the bytes up to end. After
        // each piece, at moves on by the bytes Decode used, so any bytes left unused are read
        // again at the start of the next piece.
        const bool final = at + piece.size() >= end;
        decoded.clear();
        // The piece's first byte gets base plus its distance from the starting offset: base
        // 0x401000, offset 0x400 and at 0x100400 give 0x501000.
        size_t used = disassembler->Decode(piece.data(), piece.size(), base + (at - uint64_t(offset)), SIZE_MAX,
                                           final, decoded);
        if (used == 0)
            used = piece.size();  // cannot happen with a piece longer than any instruction
        for (const Instruction& row : decoded) {
            ++count;
            if (!json) {
                out << InstructionLine(row) << '\n';
                continue;
            }
            // row.offset counts from the start of the piece, so adding at gives the file offset.
            nlohmann::ordered_json item = {{"address", Hex(row.address)}, {"offset", at + row.offset},
                                           {"bytes", HexBytes(row.bytes)}, {"mnemonic", row.mnemonic},
                                           {"operands", row.operands}};
            if (row.hasTarget)
                item["target"] = Hex(row.target);
            rows.push_back(std::move(item));
        }
        at += used;
    }
    if (json) {
        nlohmann::ordered_json document = {{"file", ShownName(path)}, {"architecture", ArchitectureName(arch)},
                                           {"offset", offset}, {"base", Hex(base)}, {"instructions", rows}};
        out << document.dump(2) << '\n';
    }
    if (!out.Finish())
        return CliUsage;
    // CliOk when any instruction was listed, CliNothing when there was nothing to decode; a failed
    // write has already returned CliUsage.
    return count > 0 ? CliOk : CliNothing;
}

const CliRegistration registration(
    kName, "[--arch x86|x64|arm64] [--base ADDR] [--json] FILE [OFFSET [LENGTH]] | --entry FILE [LENGTH]",
    "Disassembles a file's bytes (x86, x86-64, ARM64): address, bytes, mnemonic, operands.",
    "Decodes LENGTH bytes from OFFSET (decimal, or hexadecimal after 0x; by default from 0 to the\n"
    "end of the file) with Capstone, one instruction a line:\n"
    "  ADDRESS  BYTES  MNEMONIC OPERANDS\n"
    "Bytes that decode to no instruction are listed as '.byte 0x..' (one byte for x86, one\n"
    "four-byte word for ARM64), and decoding goes on after them.\n"
    "\n"
    "Options:\n"
    "  --arch A     x86, x64 or arm64; by default the machine of a PE image (required for\n"
    "               other files)\n"
    "  --base ADDR  the address of the byte at OFFSET; by default its virtual address in a\n"
    "               PE image (the file offset where no section maps it), else the file offset\n"
    "  --entry      start at a PE image's entry point (its address as the base)\n"
    "  --json       one JSON document: {file, architecture, offset, base, instructions:\n"
    "               [{address, offset, bytes, mnemonic, operands, target (direct branches)}]}\n"
    "  -h, --help   this help\n"
    "\n"
    "Exit status: 0 instructions were listed; 1 there were no bytes to decode (LENGTH 0, or an\n"
    "empty file); 2 bad arguments, an unreadable FILE, an OFFSET past its end, a file that\n"
    "is no PE without --arch, a PE without a usable entry point for --entry, or a build\n"
    "without Capstone.\n"
    "\n"
    "Examples:\n"
    "  orbvane-cli disasm --entry sample.exe 64\n"
    "  orbvane-cli disasm --arch x64 --base 0 shellcode.bin\n"
    "  orbvane-cli disasm sample.exe 0x400 0x100\n",
    RunDisasm);

}  // namespace

}  // namespace orbvane
