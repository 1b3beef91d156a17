#pragma once
// A folder of this process's own for the files a target hands to code that reads paths:
// made with mkdtemp under TMPDIR (or /tmp), so runs side by side never share a file, and
// removed with everything in it when the run ends normally.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orbvane {

class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/orbvane-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace orbvane
