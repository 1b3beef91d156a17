#pragma once
// JavaScript scripts with SpiderMonkey: the engine is started once per process (it cannot be
// started again after it shuts down); every run gets a context and global of its own with the
// five functions getByteAt, setByteAt, getLength, print and evalPython, so runs share nothing
// but the documents.
#include "scripting/ScriptHost.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace orbvane {

class JavaScriptBridge {
public:
    static JavaScriptBridge& Instance();

    // Runs source text for the job (worker thread); heapLimit is the engine's heap in bytes,
    // and a script that needs more is reported as out of memory.
    ScriptOutcome Run(const std::string& text, ScriptRun& run, uint32_t heapLimit);
    // Interrupts the script of that run, if it is still running. Any thread; returns at once.
    void RequestStop(uint64_t runSerial);

    // "<message> in line 3:\n\n<source line>", or "<message>:\n\n???" without a line.
    static std::string ErrorText(const std::string& message, unsigned line, const std::string& sourceLine);

private:
    JavaScriptBridge() = default;

    std::once_flag init_;
    bool initialised_ = false;
    std::mutex stopMutex_;
    void* runContext_ = nullptr;
    uint64_t runSerial_ = 0;
};

}  // namespace orbvane
