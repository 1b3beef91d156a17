// Header texts through the preprocessor. The input holds up to three files
// separated by "\n#@\n": main.h, inc.h and sub/deep.h, which may include each
// other and themselves.
#include "headers/HeaderPreprocessor.h"

#include "fuzz/headers/ScratchFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

using namespace orbvane;

namespace {

// The folder of main.h and inc.h, with the sub folder for sub/deep.h.
const std::string& Folder()
{
    static const ScratchFolder scratch;
    static const std::string folder = [] {
        if (mkdir((scratch.Path() + "/sub").c_str(), 0700) != 0)
            std::abort();
        return scratch.Path();
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string& folder = Folder();
    const char* names[] = {"main.h", "inc.h", "sub/deep.h"};
    std::size_t start = 0;
    for (const char* name : names) {
        const std::size_t separator = input.find("\n#@\n", start);
        const std::size_t end = separator == std::string::npos ? input.size() : separator;
        WriteFile(folder + "/" + name, input.substr(std::min(start, input.size()), end - std::min(start, end)));
        start = separator == std::string::npos ? input.size() : separator + 4;
    }

    HeaderPreprocessor preprocessor;
    preprocessor.AddIncludeFolder(folder);
    std::string output;
    preprocessor.Preprocess(folder + "/main.h", output);
    return 0;
}
