#pragma once
// The VBA macros of an OLE2 document: every storage named "VBA" that holds a "dir" stream
// (Word, Excel, PowerPoint and others keep theirs at different depths) is read as a VBA
// project; its dir stream names the modules, the stream each lives in and where in that
// stream the compressed source starts.
#include "formats/ByteSource.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

struct VbaModule {
    std::string name;     // UTF-8
    std::string project;  // the storage path of its project, e.g. "Macros/VBA"
    std::string stream;   // the module's stream inside that storage
    std::string source;   // UTF-8, converted from the project's code page
    std::string problem;  // why the source is missing or cut; empty when it was read whole
};

struct VbaExtraction {
    bool compoundFile = false;
    int projects = 0;
    std::vector<VbaModule> modules;
    std::vector<std::string> problems;  // faults of a whole project (its dir stream)
};

// Every project and module of the compound file in data[0, size). Faults end the module or
// project they hit, with a message; nothing in the file can make it loop or allocate
// without bound: a module's source stops at 64 MiB, and all sources together at
// maxTotalSource (modules past it are listed with the reason, unread).
constexpr size_t kMaxVbaSource = size_t(256) << 20;
VbaExtraction ExtractVbaModules(const uint8_t* data, size_t size, size_t maxTotalSource = kMaxVbaSource);
// The same over a source read in windows (a document's snapshot).
VbaExtraction ExtractVbaModules(const IByteSource& source, size_t maxTotalSource = kMaxVbaSource);

// A decompressed dir stream's modules (name, stream, source offset); for the fuzz target.
struct VbaDirModule {
    std::string name;
    std::string stream;
    uint32_t offset = 0;
};
struct VbaDirectory {
    uint16_t codePage = 1252;
    std::vector<VbaDirModule> modules;
    std::string error;
};
VbaDirectory ParseVbaDirectory(const uint8_t* data, size_t size);

// Text in a Windows code page as UTF-8; bytes the code page cannot map become U+FFFD.
std::string CodePageToUtf8(const std::string& text, uint16_t codePage);

}  // namespace orbvane
