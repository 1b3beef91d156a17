#include "headers/HeaderLoader.h"

#include "headers/HeaderRun.h"

#include <algorithm>
#include <dirent.h>
#include <strings.h>

namespace orbvane {

// Serialises the calls of all runs into the real receiver and drops them once stopping.
class HeaderLoader::Receiver : public IHeaderReceiver {
public:
    Receiver(HeaderLoader& loader, IHeaderReceiver& target) : loader_(loader), target_(target) {}
    void AddStructures(const std::string& path, const CodeAnalyzer::StructureList& topLevel) override
    {
        std::lock_guard<std::mutex> lock(loader_.deliveryMutex_);
        if (!loader_.stopping_)
            target_.AddStructures(path, topLevel);
    }
    void ReportError(const std::string& path, const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(loader_.deliveryMutex_);
        if (!loader_.stopping_)
            target_.ReportError(path, message);
    }
    void ReportDiagnostic(const std::string& path, int line, const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(loader_.deliveryMutex_);
        if (!loader_.stopping_)
            target_.ReportDiagnostic(path, line, message);
    }

private:
    HeaderLoader& loader_;
    IHeaderReceiver& target_;
};

HeaderLoader::HeaderLoader(CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver)
    : registry_(registry), receiver_(receiver)
{
}

HeaderLoader::~HeaderLoader()
{
    stopping_ = true;
    Wait();
}

void HeaderLoader::LoadStructHeaders(const std::string& folder)
{
    registry_.FillBuiltinTypes();
    // One thread reads them all in a fixed order, Types.h first and then by name, as the
    // command-line tool does: a header may use the types of those before it, whatever the
    // speed of each.
    std::vector<std::string> paths{folder + "/Types.h"};
    for (const std::string& name : ListStructHeaders(folder))
        paths.push_back(folder + "/" + name);
    auto done = std::make_shared<std::promise<void>>();
    std::lock_guard<std::mutex> lock(threadsMutex_);
    folderDone_ = done->get_future().share();
    threads_.emplace_back([this, paths, done] {
        Receiver receiver(*this, receiver_);
        for (const std::string& path : paths) {
            if (stopping_)
                break;
            RunHeader(path, registry_, receiver);
        }
        done->set_value();
    });
}

void HeaderLoader::ParseHeaderFile(const std::string& path)
{
    std::shared_future<void> after;
    {
        std::lock_guard<std::mutex> lock(threadsMutex_);
        after = folderDone_;
    }
    // After the folder's headers, whose types it may use.
    Start([this, path](IHeaderReceiver& receiver) { RunHeader(path, registry_, receiver); }, after, receiver_, path);
}

void HeaderLoader::ParseHeaderFileWithCompiler(const std::string& path, const CompilerSettings& settings,
                                               IHeaderReceiver* receiver)
{
    std::shared_future<void> after;
    {
        std::lock_guard<std::mutex> lock(threadsMutex_);
        after = folderDone_;
    }
    // The compiler reads the header whole on its own; it waits only so that its structures
    // arrive after the shipped ones, as the pipeline's do.
    Start([this, path, settings](IHeaderReceiver& r) { RunHeaderWithCompiler(path, settings, registry_, r); }, after,
          receiver ? *receiver : receiver_, path);
}

void HeaderLoader::Start(std::function<void(IHeaderReceiver&)> run, std::shared_future<void> after,
                         IHeaderReceiver& target, const std::string& path)
{
    std::lock_guard<std::mutex> lock(threadsMutex_);
    threads_.emplace_back([this, run, after, &target, path] {
        if (after.valid())
            after.wait();
        Receiver receiver(*this, target);
        run(receiver);
        if (finished_)
            finished_(path);
    });
}

void HeaderLoader::Wait()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(threadsMutex_);
        threads.swap(threads_);
    }
    for (auto& thread : threads)
        thread.join();
}

std::vector<std::string> ListStructHeaders(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() < 3 || strcasecmp(name.c_str() + name.size() - 2, ".h") != 0)
            continue;
        if (!strcasecmp(name.c_str(), "Types.h") || !strcasecmp(name.c_str(), "MacroDefinitions.h") ||
            !strcasecmp(name.c_str(), "Win32Default.h"))
            continue;
        names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace orbvane
