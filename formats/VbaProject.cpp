#include "formats/VbaProject.h"
#include "formats/Utf8.h"

#include "formats/ByteSpanReader.h"
#include "formats/CompoundFile.h"
#include "formats/VbaDecompress.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

namespace orbvane {

namespace {

// A module's source is text typed by a person: far below this. A container that claims
// more is hostile or broken, and reading stops there.
constexpr size_t kMaxModuleSource = size_t(64) << 20;
constexpr size_t kMaxDirectory = size_t(16) << 20;
constexpr size_t kMaxStorageDepth = 64;

// dir stream record ids.
enum : uint16_t {
    kCodePage = 0x0003,
    kProjectVersion = 0x0009,
    kDirEnd = 0x0010,
    kModuleName = 0x0019,
    kModuleStreamName = 0x001A,
    kModuleEnd = 0x002B,
    kModuleOffset = 0x0031,
    kModuleStreamNameUnicode = 0x0032,
    kModuleNameUnicode = 0x0047,
};

std::string Utf16ToUtf8(const uint8_t* p, size_t bytes)
{
    std::string out;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        uint32_t c = ReadLe16(p + i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes) {
            const uint32_t low = ReadLe16(p + i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c);
    }
    return out;
}

bool SameName(const std::string& a, const std::string& b)
{
    // Compound-file names compare without regard to case.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Hex16(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

struct ProjectPlace {
    uint32_t storage;
    std::string path;
};

void FindProjects(const CompoundFile& file, uint32_t storage, const std::string& path, size_t depth,
                  std::vector<bool>& seen, std::vector<ProjectPlace>& found)
{
    const auto& entries = file.Entries();
    for (uint32_t index : file.Elements(storage, seen)) {
        const CompoundFile::Entry& entry = entries[index];
        if (entry.type != CompoundFile::Storage)
            continue;
        const std::string inner = path.empty() ? entry.name : path + "/" + entry.name;
        if (SameName(entry.name, "VBA")) {
            std::vector<bool> peek(entries.size(), false);
            for (uint32_t child : file.Elements(index, peek)) {
                if (entries[child].type == CompoundFile::Stream && SameName(entries[child].name, "dir")) {
                    found.push_back({index, inner});
                    break;
                }
            }
        }
        if (depth + 1 < kMaxStorageDepth)
            FindProjects(file, index, inner, depth + 1, seen, found);
    }
}

const CompoundFile::Entry* FindStream(const CompoundFile& file, uint32_t storage, const std::string& name)
{
    std::vector<bool> seen(file.Entries().size(), false);
    for (uint32_t index : file.Elements(storage, seen)) {
        const CompoundFile::Entry& entry = file.Entries()[index];
        if (entry.type == CompoundFile::Stream && SameName(entry.name, name))
            return &entry;
    }
    return nullptr;
}

void ReadProject(const CompoundFile& file, const ProjectPlace& place, size_t& budget, VbaExtraction& result)
{
    const CompoundFile::Entry* dir = FindStream(file, place.storage, "dir");
    std::vector<uint8_t> raw;
    std::string error;
    if (!file.ReadStream(*dir, kMaxDirectory, raw, error)) {
        result.problems.push_back(place.path + "/dir: " + error);
        if (raw.empty())
            return;
    }
    const VbaDecompressed dirBytes = DecompressVbaContainer(raw.data(), raw.size(), kMaxDirectory);
    if (!dirBytes.error.empty())
        result.problems.push_back(place.path + "/dir: " + dirBytes.error);
    const VbaDirectory directory = ParseVbaDirectory(dirBytes.bytes.data(), dirBytes.bytes.size());
    if (!directory.error.empty())
        result.problems.push_back(place.path + "/dir: " + directory.error);

    for (const VbaDirModule& listed : directory.modules) {
        VbaModule module;
        module.name = listed.name;
        module.project = place.path;
        module.stream = listed.stream;
        const CompoundFile::Entry* stream = FindStream(file, place.storage, listed.stream);
        if (!stream) {
            module.problem = "no stream \"" + listed.stream + "\" in " + place.path;
            result.modules.push_back(std::move(module));
            continue;
        }
        if (budget == 0) {
            // A dir stream may list thousands of modules that share one stream.
            module.problem = "not read: the modules before it hold all the source that is read from one file";
            result.modules.push_back(std::move(module));
            continue;
        }
        const size_t maxSource = std::min(kMaxModuleSource, budget);
        std::vector<uint8_t> bytes;
        // Raw chunks are 4098 bytes for 4096: a little more than the source is read.
        if (!file.ReadStream(*stream, uint64_t(listed.offset) + maxSource + maxSource / 512 + 16, bytes, error))
            module.problem = error;
        if (listed.offset > bytes.size()) {
            if (module.problem.empty())
                module.problem = "the source offset " + std::to_string(listed.offset) + " lies past the stream's " +
                                 std::to_string(bytes.size()) + " bytes";
        } else {
            const VbaDecompressed source =
                DecompressVbaContainer(bytes.data() + listed.offset, bytes.size() - listed.offset, maxSource);
            budget -= std::min(budget, source.bytes.size());
            if (module.problem.empty())
                module.problem = source.error;
            module.source = CodePageToUtf8(std::string(source.bytes.begin(), source.bytes.end()), directory.codePage);
        }
        result.modules.push_back(std::move(module));
    }
}

}  // namespace

std::string CodePageToUtf8(const std::string& text, uint16_t codePage)
{
    if (codePage == 65001)
        return CodePageToUtf8(text, 0);  // checked like any other, so the result is valid
    const std::string name = codePage == 0 ? "UTF-8" : codePage == 10000 ? "MACINTOSH" : "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == iconv_t(-1))
        converter = iconv_open("UTF-8", "CP1252");  // a code page the system does not know
    if (converter == iconv_t(-1)) {
        std::string out;
        for (unsigned char c : text)
            AppendUtf8(out, c);
        return out;
    }
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        const size_t done = iconv(converter, &in, &inLeft, &to, &toLeft);
        out.append(buffer, size_t(to - buffer));
        if (done == size_t(-1) && errno != E2BIG) {
            // A byte the code page does not map (or a sequence it cuts): one replacement
            // character for it, and on.
            AppendUtf8(out, 0xFFFD);
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    return out;
}

VbaDirectory ParseVbaDirectory(const uint8_t* data, size_t size)
{
    VbaDirectory directory;
    VbaDirModule module;
    bool inModule = false;
    bool unicodeName = false, unicodeStream = false;
    std::string nameBytes, streamBytes;
    auto finish = [&] {
        if (!unicodeName)
            module.name = CodePageToUtf8(nameBytes, directory.codePage);
        if (!unicodeStream)
            module.stream = CodePageToUtf8(streamBytes, directory.codePage);
        if (module.stream.empty())
            module.stream = module.name;
        directory.modules.push_back(module);
        module = VbaDirModule();
        inModule = unicodeName = unicodeStream = false;
        nameBytes.clear();
        streamBytes.clear();
    };
    size_t at = 0;
    while (at < size) {
        if (size - at < 6) {
            directory.error = "a record cut by the end of the dir stream at offset " + std::to_string(at);
            break;
        }
        const uint16_t id = ReadLe16(data + at);
        uint64_t length = ReadLe32(data + at + 2);
        // The project version's size field says 4, yet 6 bytes follow it.
        if (id == kProjectVersion)
            length = 6;
        at += 6;
        if (length > size - at) {
            directory.error = "record " + Hex16(id) + " at offset " + std::to_string(at - 6) + " claims " +
                              std::to_string(length) + " bytes; " + std::to_string(size - at) + " are left";
            break;
        }
        const uint8_t* field = data + at;
        at += size_t(length);
        switch (id) {
        case kCodePage:
            if (length >= 2)
                directory.codePage = ReadLe16(field);
            break;
        case kModuleName:
            if (inModule)
                finish();  // a module without its end record
            inModule = true;
            nameBytes.assign(reinterpret_cast<const char*>(field), size_t(length));
            break;
        case kModuleNameUnicode:
            module.name = Utf16ToUtf8(field, size_t(length));
            unicodeName = !module.name.empty();
            break;
        case kModuleStreamName:
            streamBytes.assign(reinterpret_cast<const char*>(field), size_t(length));
            break;
        case kModuleStreamNameUnicode:
            module.stream = Utf16ToUtf8(field, size_t(length));
            unicodeStream = !module.stream.empty();
            break;
        case kModuleOffset:
            if (length >= 4)
                module.offset = ReadLe32(field);
            break;
        case kModuleEnd:
            if (inModule)
                finish();
            break;
        case kDirEnd:
            at = size;
            break;
        default:
            break;
        }
    }
    if (inModule)
        finish();
    return directory;
}

VbaExtraction ExtractVbaModules(const uint8_t* data, size_t size, size_t maxTotalSource)
{
    const SpanByteSource source(data, size);
    return ExtractVbaModules(source, maxTotalSource);
}

VbaExtraction ExtractVbaModules(const IByteSource& source, size_t maxTotalSource)
{
    VbaExtraction result;
    const CompoundFile file(source);
    result.compoundFile = file.IsOpen();
    if (!file.IsOpen())
        return result;
    std::vector<bool> seen(file.Entries().size(), false);
    seen[0] = true;
    std::vector<ProjectPlace> places;
    FindProjects(file, 0, std::string(), 0, seen, places);
    result.projects = int(places.size());
    size_t budget = maxTotalSource;
    for (const ProjectPlace& place : places)
        ReadProject(file, place, budget, result);
    return result;
}

}  // namespace orbvane
