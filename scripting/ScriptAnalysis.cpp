// The script calls that reach the analysis library: yaraScan and disassemble. The scan runs
// on the script's thread and reads the document window by window through the environment,
// so the program stays responsive and no copy of the document is made.
#include "scripting/ScriptInterface.h"

#include "analysis/CodeAddresses.h"
#include "analysis/Disassembler.h"
#include "analysis/YaraScan.h"
#include "document/CZqDocument.h"
#include "scripting/ScriptHost.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

namespace orbvane {

namespace {

// Reads [start, start + count) of a document whose length must still be length; false when
// the document is gone or changed length.
bool ReadDocument(IScriptEnvironment& env, ScriptDocId id, uint64_t length, uint64_t start, size_t count,
                  uint8_t* out)
{
    bool ok = false;
    env.WithDocument(id, [&](CZqDocument& doc) {
        IByteStore& store = doc.Store();
        std::lock_guard<DocumentLock> guard(store.Lock());
        if (uint64_t(store.GetLength()) != length || start + count > length)
            return;
        store.GetBytes(Offset(start), Offset(start + count), out);
        ok = true;
    });
    return ok;
}

}  // namespace

std::optional<std::string> ScriptInterface::YaraScanJson(const std::string& rulesPath)
{
    const ScriptDocId target = Target();
    const int64_t length = Length();
    if (target == kNoScriptDoc || length < 0) {
        Write("Error: yaraScan: there is no current document.", true);
        return std::nullopt;
    }
    std::vector<YaraDiagnostic> diagnostics;
    const std::shared_ptr<YaraRules> rules = YaraRules::Compile({rulesPath}, diagnostics);
    for (const YaraDiagnostic& d : diagnostics)
        Write("[" + d.path + ":" + std::to_string(d.line) + "] " + (d.warning ? "warning: " : "") + d.message, true);
    if (!rules)
        return std::nullopt;
    YaraScanInput input;
    input.length = uint64_t(length);
    IScriptEnvironment& env = Env();
    input.read = [&env, target, length](uint64_t start, size_t count, uint8_t* out) {
        return ReadDocument(env, target, uint64_t(length), start, count, out);
    };
    const YaraScanResult result = ScanWithYara(*rules, input, run_.StopFlag());
    if (result.status != YaraScanStatus::Done) {
        Write("Error: yaraScan: " +
                  (result.status == YaraScanStatus::ReadFailed ? std::string("the document changed during the scan")
                                                               : result.error),
              true);
        return std::nullopt;
    }
    nlohmann::json matches = nlohmann::json::array();
    for (const YaraRuleMatch& m : result.matches) {
        nlohmann::json strings = nlohmann::json::array();
        for (const YaraStringMatch& s : m.strings)
            strings.push_back({{"id", s.id}, {"offset", s.offset}, {"length", s.length}});
        matches.push_back({{"rule", m.rule}, {"namespace", m.ruleNamespace}, {"tags", m.tags}, {"strings", strings}});
    }
    return matches.dump();
}

std::optional<std::string> ScriptInterface::DisassembleJson(int64_t offset, int64_t length, const std::string& arch)
{
    const ScriptDocId target = Target();
    const int64_t size = Length();
    if (target == kNoScriptDoc || size < 0) {
        Write("Error: disassemble: there is no current document.", true);
        return std::nullopt;
    }
    if (offset < 0 || length < 0 || offset > size || length > size - offset) {
        Write("Error: disassemble: the range lies outside the document.", true);
        return std::nullopt;
    }
    if (length > kScriptDisassemblyLimit) {
        Write("Error: disassemble: at most " + std::to_string(kScriptDisassemblyLimit) + " bytes at a time.", true);
        return std::nullopt;
    }
    std::vector<uint8_t> head(size_t(std::min<int64_t>(size, int64_t(kCodeHeadBytes))));
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!ReadDocument(Env(), target, uint64_t(size), 0, head.size(), head.data()) ||
        !ReadDocument(Env(), target, uint64_t(size), uint64_t(offset), bytes.size(), bytes.data())) {
        Write("Error: disassemble: the document changed while it was read.", true);
        return std::nullopt;
    }
    const CodeAddresses addresses(head.data(), head.size(), uint64_t(size));
    CodeArchitecture architecture;
    if (!arch.empty()) {
        if (!ParseArchitecture(arch, architecture)) {
            Write("Error: disassemble: unknown architecture '" + arch + "' (x86, x64 or arm64).", true);
            return std::nullopt;
        }
    } else if (!addresses.PeArchitecture(architecture)) {
        Write(addresses.IsPe() ? "Error: disassemble: the image is for a " + addresses.MachineText() +
                                     "; name an architecture (x86, x64 or arm64)."
                               : std::string("Error: disassemble: the document is no PE image; name an architecture "
                                             "(x86, x64 or arm64)."),
              true);
        return std::nullopt;
    }
    std::string error;
    std::unique_ptr<Disassembler> disassembler = Disassembler::Open(architecture, error);
    if (!disassembler) {
        Write("Error: disassemble: " + error, true);
        return std::nullopt;
    }
    uint64_t base = uint64_t(offset);
    addresses.VirtualAddress(uint64_t(offset), base);
    std::vector<Instruction> rows;
    disassembler->Decode(bytes.data(), bytes.size(), base, SIZE_MAX, true, rows);
    nlohmann::json list = nlohmann::json::array();
    for (const Instruction& row : rows) {
        list.push_back({{"address", row.address}, {"offset", uint64_t(offset) + row.offset},
                        {"bytes", HexBytes(row.bytes)}, {"mnemonic", row.mnemonic}, {"operands", row.operands},
                        {"target", row.hasTarget ? nlohmann::json(row.target) : nlohmann::json()}});
    }
    return list.dump();
}

}  // namespace orbvane
