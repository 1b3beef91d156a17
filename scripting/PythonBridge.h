#pragma once
// Python scripts over the runtime PythonRuntime loads. Each run gets a fresh sub-interpreter
// with the modules `internal` and `app` (thin converters over ScriptInterface), and its
// standard output and error go to the output pane.
#include "scripting/ScriptHost.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>

namespace orbvane {

class PythonBridge {
public:
    // One per process: the runtime cannot be initialised twice.
    static PythonBridge& Instance();

    // The runtime's (PythonRuntime): loads the library the first time (a failed attempt is
    // not repeated); whether it is loaded.
    bool Load(const QString& libraryPath);
    bool Available() const;

    // Runs source text for the job (worker thread). Unavailable without the runtime.
    // moduleFolder, when given, goes first on the module path (a script file's own folder).
    // Threads the script leaves running are waited for before the run ends (a stop request
    // ends the wait), and then cut off.
    ScriptOutcome Run(const std::string& text, ScriptRun& run, const std::string& moduleFolder = std::string());
    // Raises KeyboardInterrupt in the script of that run, if it is still running. Any thread; it may wait until
    // the script lets go of the interpreter lock, so callers that must not wait call it
    // from a thread of their own.
    void RequestStop(uint64_t runSerial);

    // The pass every script text goes through: carriage returns become blanks, and a
    // backslash before CR LF becomes three blanks, joining the continued line.
    static std::string PrepareSource(std::string text);

private:
    PythonBridge() = default;

    // The running sub-interpreter and thread, for stop requests.
    std::mutex stopMutex_;
    void* runInterpreter_ = nullptr;
    unsigned long runThread_ = 0;
    uint64_t runSerial_ = 0;
};

}  // namespace orbvane
