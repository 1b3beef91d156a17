#include "scripting/ScriptHost.h"

#include "document/FileByName.h"
#include "document/PathBytes.h"
#include "scripting/PcrCipher.h"
#include "scripting/PythonBridge.h"
#ifdef ORBVANE_HAVE_JAVASCRIPT
#include "scripting/JavaScriptBridge.h"
#endif

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <climits>

namespace orbvane {

namespace {
uint64_t NextSerial()
{
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}
}  // namespace

bool IsSessionScript(const ScriptJob& job)
{
    static const std::string kMarker = "## SESSION SCRIPT";
    if (job.kind != ScriptKind::JavaScriptText && job.kind != ScriptKind::PythonText)
        return false;
    return job.source.size() > kMarker.size() && job.source.compare(0, kMarker.size(), kMarker) == 0;
}

std::string WithCarriageReturns(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

std::string ScriptFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsEncryptedScriptPath(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    // Only the four characters from the dot count, so a file without extension in a folder
    // named "x.pcr" is taken as encrypted too, as plugin folders have always been read.
    return QByteArray::fromStdString(path.substr(dot, 4)).toLower() == ".pcr";
}

ScriptRun::ScriptRun(IScriptEnvironment& env, ScriptDocId target) : env_(env), serial_(NextSerial()), target_(target) {}

void ScriptRun::Write(const std::string& text, bool lineBreak)
{
    if (text.find('\n') == std::string::npos)
        env_.AppendOutput(text, lineBreak);
    else
        env_.AppendOutput(WithCarriageReturns(text), lineBreak);
}

namespace {

// Restores the process's current folder when the run ends, however it ends.
class FolderChange {
public:
    explicit FolderChange(const std::string& folder)
    {
        if (folder.empty())
            return;
        char buffer[PATH_MAX];
        if (!getcwd(buffer, sizeof buffer))
            return;
        if (chdir(folder.c_str()) == 0)
            previous_ = buffer;
    }
    ~FolderChange()
    {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
            // The old folder is gone; staying in the script's folder is all that is left.
        }
    }
    FolderChange(const FolderChange&) = delete;
    FolderChange& operator=(const FolderChange&) = delete;

private:
    std::string previous_;
};

std::string AbsoluteFolder(const std::string& folder)
{
    if (folder.empty())
        return folder;
    return PathToBytes(AbsolutePath(PathFromBytes(QByteArray::fromStdString(folder)))).toStdString();
}

// By the name's bytes: a script in a folder whose name is not UTF-8 runs too. A file that
// cannot be read runs as an empty script, as before.
std::string ReadScriptFile(const std::string& path)
{
    constexpr qint64 kLargestScript = qint64(1) << 30;
    QByteArray text;
    QString error;
    if (!ReadFileByName(PathFromBytes(QByteArray::fromStdString(path)), kLargestScript, &text, &error))
        return std::string();
    return text.toStdString();
}

}  // namespace

ScriptHost::ScriptHost(IScriptEnvironment& env, ScriptHostOptions options)
    : env_(env), options_(std::move(options)), worker_([this] { WorkerLoop(); })
{
}

ScriptHost::~ScriptHost()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        quitting_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    RequestStop();
    worker_.join();
}

void ScriptHost::Submit(ScriptJob job, Done done)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        queue_.push_back({std::move(job), std::move(done)});
    }
    wake_.notify_all();
}

ScriptOutcome ScriptHost::RunAndWait(ScriptJob job)
{
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool finished = false;
    ScriptOutcome outcome = ScriptOutcome::Failed;
    Submit(std::move(job), [&](ScriptOutcome o) {
        std::lock_guard<std::mutex> guard(doneMutex);
        outcome = o;
        finished = true;
        doneWake.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneWake.wait(lock, [&] { return finished; });
    return outcome;
}

void ScriptHost::RequestStop()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (!running_)
        return;
    running_->RequestStop();
    // The interrupt is posted from inside the interpreter, which may take until the script
    // lets go of it; the caller (often the UI thread) does not wait for that.
#ifdef ORBVANE_HAVE_JAVASCRIPT
    JavaScriptBridge::Instance().RequestStop(running_->Serial());
#endif
    if (PythonBridge::Instance().Available())
        std::thread([serial = running_->Serial()] { PythonBridge::Instance().RequestStop(serial); }).detach();
}

bool ScriptHost::Busy() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return running_ || !queue_.empty();
}

bool ScriptHost::PythonAvailable() { return PythonBridge::Instance().Load(options_.pythonLibrary); }

void ScriptHost::WorkerLoop()
{
    for (;;) {
        Queued next;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quitting_ || !queue_.empty(); });
            if (quitting_)
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        const ScriptOutcome outcome = Execute(next.job);
        if (next.done)
            next.done(outcome);
    }
}

ScriptOutcome ScriptHost::Execute(const ScriptJob& job)
{
    ScriptRun run(env_, job.target);
    run.SetPythonLibrary(options_.pythonLibrary);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        running_ = &run;
        // A host being destroyed stops whatever it started last.
        if (quitting_)
            run.RequestStop();
    }
    struct Clear {
        ScriptHost* host;
        ~Clear()
        {
            std::lock_guard<std::mutex> guard(host->mutex_);
            host->running_ = nullptr;
        }
    } clear{this};

    const bool python = job.kind == ScriptKind::PythonText || job.kind == ScriptKind::PythonFile;
    std::string text;
    if (job.kind == ScriptKind::JavaScriptFile || job.kind == ScriptKind::PythonFile) {
        text = ReadScriptFile(job.source);
        // Whatever the decryption gives is run: a container made with another pass phrase
        // (or no container at all) ends as the language's own syntax error.
        if (IsEncryptedScriptPath(job.source))
            ApplyPcrCipher(text, options_.pluginPassPhrase);
    } else {
        text = job.source;
    }
    if (python) {
        if (!PythonAvailable()) {
            run.Write("Error: Python is not available (see the PythonDllPath setting).", true);
            return ScriptOutcome::Unavailable;
        }
        // A file's folder is where it runs and what it imports from; text from the editor
        // adds nothing to the module path.
        const std::string folder = job.kind == ScriptKind::PythonFile ? ScriptFolder(job.source) : std::string();
        FolderChange change(folder);
        return PythonBridge::Instance().Run(text, run, AbsoluteFolder(folder));
    }
#ifdef ORBVANE_HAVE_JAVASCRIPT
    return JavaScriptBridge::Instance().Run(text, run, options_.javaScriptHeapLimit);
#else
    run.Write("Error: JavaScript is not available in this build.", true);
    return ScriptOutcome::Unavailable;
#endif
}

}  // namespace orbvane
