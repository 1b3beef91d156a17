#pragma once
// Loads headers on worker threads, one thread per header, and delivers each result to the
// receiver one at a time.
#include "headers/ClangFrontEnd.h"
#include "headers/HeaderReceiver.h"
#include "headers/TypeRegistry.h"

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbvane {

class HeaderLoader {
public:
    HeaderLoader(CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver);
    // Stops delivery and waits for every header thread.
    ~HeaderLoader();
    HeaderLoader(const HeaderLoader&) = delete;
    HeaderLoader& operator=(const HeaderLoader&) = delete;

    // Start-up: fills the built-in names, then on one thread loads "Types.h" of folder and
    // every other "*.h" except "Types.h", "MacroDefinitions.h" and "Win32Default.h", in the
    // order of their names, so that each header's names serve the ones after it.
    void LoadStructHeaders(const std::string& folder);
    // One header on its own thread, after the headers of the folder (if any were started).
    void ParseHeaderFile(const std::string& path);
    // One header read by the compiler front end on its own thread, delivered to receiver
    // (the loader's own receiver when none is given).
    void ParseHeaderFileWithCompiler(const std::string& path, const CompilerSettings& settings,
                                     IHeaderReceiver* receiver = nullptr);
    // Waits until every header started so far has been delivered.
    void Wait();
    // Called on the header's thread when a run of ParseHeaderFile or ParseHeaderFileWithCompiler
    // has ended, delivered or failed, with the path it was given (a window shows which headers
    // are still being read). Set before starting any.
    void SetRunFinished(std::function<void(const std::string& path)> finished) { finished_ = std::move(finished); }

private:
    class Receiver;
    void Start(std::function<void(IHeaderReceiver&)> run, std::shared_future<void> after, IHeaderReceiver& target,
               const std::string& path);

    CodeAnalyzer::TypeRegistry& registry_;
    IHeaderReceiver& receiver_;
    std::mutex deliveryMutex_;
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
    std::shared_future<void> folderDone_;
    std::atomic<bool> stopping_{false};
    std::function<void(const std::string&)> finished_;
};

// The "*.h" files of folder other than the three read only on request, sorted by name.
std::vector<std::string> ListStructHeaders(const std::string& folder);

}  // namespace orbvane
