#pragma once
// Runs user scripts, one at a time, on a worker thread of its own. Jobs wait in a queue; a
// stop request ends the running one (Python gets a KeyboardInterrupt, JavaScript is
// interrupted) and documents keep every change made so far. Owns no window: everything a
// script does outside its interpreter goes through the IScriptEnvironment it was given.
#include "scripting/ScriptEnvironment.h"
#include "settings/Settings.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orbvane {

// The numbers are those the plugin and command-line starters use.
enum class ScriptKind { JavaScriptText = 0, JavaScriptFile = 1, PythonText = 2, PythonFile = 3 };

struct ScriptJob {
    ScriptKind kind = ScriptKind::PythonText;
    std::string source;  // the script text, or the file path for the file kinds
    ScriptDocId target = kNoScriptDoc;
};

// What either language says when a stop request ended the script.
inline constexpr const char* kScriptStoppedMessage = "Script stopped.";

enum class ScriptOutcome {
    Finished,  // ran to its end
    Failed,    // raised, or did not compile
    Stopped,   // ended by a stop request
    Unavailable,  // the language's runtime is missing
};

// A session script runs without the busy overlay: its text (never a file job's path) begins
// with "## SESSION SCRIPT" and goes on after it.
bool IsSessionScript(const ScriptJob& job);
// Every line feed not preceded by a carriage return gets one, as the output pane wants.
std::string WithCarriageReturns(const std::string& text);
// The folder a Python file job runs in: the path up to its last "/", or empty (stay put).
std::string ScriptFolder(const std::string& path);
// Whether a script file is stored encrypted: the path goes on from its last "." with ".pcr",
// in any case.
bool IsEncryptedScriptPath(const std::string& path);

// The running job as the language bridges see it. One exists per job, on the worker thread.
class ScriptRun {
public:
    ScriptRun(IScriptEnvironment& env, ScriptDocId target);

    // Tells runs apart, so a late stop request cannot reach the next job.
    uint64_t Serial() const { return serial_; }

    IScriptEnvironment& Env() { return env_; }
    // The document the script reads and writes; scripts that create, activate or close
    // documents move it.
    ScriptDocId Target() const { return target_; }
    void SetTarget(ScriptDocId id) { target_ = id; }
    // To the output pane, lone line feeds made CR LF.
    void Write(const std::string& text, bool lineBreak);
    bool StopRequested() const { return stop_.load(); }
    void RequestStop() { stop_.store(true); }
    // For work that polls instead of being interrupted (a transfer).
    const std::atomic<bool>& StopFlag() const { return stop_; }
    // The Python runtime the host was given, for evalPython from JavaScript, which loads it
    // on first use.
    const QString& PythonLibrary() const { return pythonLibrary_; }
    void SetPythonLibrary(const QString& path) { pythonLibrary_ = path; }

private:
    IScriptEnvironment& env_;
    const uint64_t serial_;
    ScriptDocId target_;
    std::atomic<bool> stop_{false};
    QString pythonLibrary_;
};

struct ScriptHostOptions {
    // The Python runtime to load on first use; empty: Python is unavailable.
    QString pythonLibrary;
    // JavaScript heap limit in bytes.
    uint32_t javaScriptHeapLimit = 1048576;
    // Opens encrypted script files (".pcr"); the program passes its setting.
    std::string pluginPassPhrase = kDefaultPluginPassPhrase;
};

class ScriptHost {
public:
    using Done = std::function<void(ScriptOutcome)>;

    ScriptHost(IScriptEnvironment& env, ScriptHostOptions options);
    // Stops the running job, drops the queued ones and waits for the worker.
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Queues the job; done (optional) runs on the worker thread once it has ended.
    void Submit(ScriptJob job, Done done = {});
    // Submits and waits for the outcome (orbvane-cli, tests).
    ScriptOutcome RunAndWait(ScriptJob job);
    // Ends the running job, if any; queued jobs still run. Any thread; returns at once.
    void RequestStop();
    bool Busy() const;

    // Whether the Python runtime can be loaded (loads it on first call).
    bool PythonAvailable();

private:
    struct Queued {
        ScriptJob job;
        Done done;
    };
    void WorkerLoop();
    ScriptOutcome Execute(const ScriptJob& job);

    IScriptEnvironment& env_;
    const ScriptHostOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;
    ScriptRun* running_ = nullptr;
    bool quitting_ = false;
    std::thread worker_;
};

}  // namespace orbvane
