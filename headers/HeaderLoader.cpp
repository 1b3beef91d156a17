#include "HeaderLoader.h"

#include "HeaderRun.h"

#include <algorithm>
#include <dirent.h>
#include <strings.h>

// Serialises the calls of all runs into the real receiver and drops them once stopping.
class HeaderLoader::Receiver : public IHeaderReceiver {
public:
    explicit Receiver(HeaderLoader& loader) : m_loader(loader) {}
    void AddStructures(const std::string& path, const CodeAnalyzer::StructExtractor& extractor) override
    {
        std::lock_guard<std::mutex> lock(m_loader.m_deliveryMutex);
        if (!m_loader.m_stopping)
            m_loader.m_receiver.AddStructures(path, extractor);
    }
    void ReportError(const std::string& path, const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(m_loader.m_deliveryMutex);
        if (!m_loader.m_stopping)
            m_loader.m_receiver.ReportError(path, message);
    }

private:
    HeaderLoader& m_loader;
};

HeaderLoader::HeaderLoader(CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver)
    : m_registry(registry), m_receiver(receiver)
{
}

HeaderLoader::~HeaderLoader()
{
    m_stopping = true;
    Wait();
}

void HeaderLoader::LoadStructHeaders(const std::string& folder)
{
    m_registry.FillBuiltinTypes();
    std::promise<void> typesDone;
    std::shared_future<void> typesReady = typesDone.get_future().share();
    std::string typesPath = folder + "/Types.h";
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        m_threads.emplace_back([this, typesPath, done = std::move(typesDone)]() mutable {
            Receiver receiver(*this);
            RunHeader(typesPath, m_registry, receiver);
            done.set_value();
        });
    }
    for (const std::string& name : ListStructHeaders(folder))
        Start(folder + "/" + name, typesReady);
}

void HeaderLoader::ParseHeaderFile(const std::string& path)
{
    Start(path, {});
}

void HeaderLoader::Start(const std::string& path, std::shared_future<void> after)
{
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    m_threads.emplace_back([this, path, after] {
        if (after.valid())
            after.wait();
        Receiver receiver(*this);
        RunHeader(path, m_registry, receiver);
    });
}

void HeaderLoader::Wait()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        threads.swap(m_threads);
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
