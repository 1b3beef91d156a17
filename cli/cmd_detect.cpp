// orbvane-cli detect FILE...: the format the navigation pane would summarise, per file.
#include "CliCommand.h"

#include "DetectFormat.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr size_t kHeadSize = 2048;   // detection looks no further

int RunDetect(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: orbvane-cli detect FILE...\n");
        return CliUsage;
    }
    int status = CliOk;
    for (const std::string& path : args) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "orbvane-cli detect: cannot read '%s'\n", path.c_str());
            status = CliNothing;
            continue;
        }
        std::vector<uint8_t> head(kHeadSize);
        in.read(reinterpret_cast<char*>(head.data()), head.size());
        head.resize(size_t(in.gcount()));
        // The PE and OLE2 tests depend on the whole length, not only on the head.
        in.clear();
        in.seekg(0, std::ios::end);
        size_t length = size_t(in.tellg());
        // Only a full head stands for a longer file: detection reads no more than the head.
        size_t detectedLength = head.size() == kHeadSize && length > kHeadSize ? length : head.size();
        FormatKind kind = DetectFormat(detectedLength, head.data());
        std::printf("%s\t%s\n", FormatKindName(kind), path.c_str());
    }
    return status;
}

CliRegistration registration("detect", "FILE...", RunDetect);

} // namespace
