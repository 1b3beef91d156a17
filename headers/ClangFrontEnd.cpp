// The compiler front end proper; built only when libclang is installed.
#include "headers/ClangFrontEnd.h"

#include "headers/ClangRecordReader.h"
#include "headers/TypeModelCache.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

#include <clang-c/Index.h>

#include <new>
#include <sys/stat.h>

namespace orbvane {

namespace {

// Diagnostics past this many are counted, not listed: a header set that fails everywhere
// would otherwise flood the output pane.
constexpr unsigned kMaxDiagnostics = 200;

// Takes ownership of the libclang string and disposes of it; a null C string becomes empty text.
std::string Text(CXString s)
{
    const char* c = clang_getCString(s);
    std::string text = c ? c : "";
    clang_disposeString(s);
    return text;
}

// Creates the index on construction and disposes of the translation unit before the index it
// belongs to, on every return path of RunHeaderWithCompiler.
struct IndexHolder {
    CXIndex index = clang_createIndex(0, 0);
    CXTranslationUnit unit = nullptr;
    ~IndexHolder()
    {
        if (unit)
            clang_disposeTranslationUnit(unit);
        if (index)
            clang_disposeIndex(index);
    }
};

std::string ErrorText(CXErrorCode code)
{
    switch (code) {
    case CXError_Crashed: return "the compiler stopped on an internal error while reading the header";
    case CXError_InvalidArguments: return "the compiler refused its arguments";
    case CXError_ASTReadError: return "the compiler could not read its own data";
    default: return "the compiler could not read the header";
    }
}

// The number of errors among them.
unsigned ReportDiagnostics(CXTranslationUnit unit, const std::string& path, IHeaderReceiver& receiver)
{
    // Errors are counted whether they are listed or not and from any file, so the count decides
    // caching even when the listing is capped.
    unsigned errors = 0;
    const unsigned count = clang_getNumDiagnostics(unit);
    unsigned shown = 0, left = 0;
    for (unsigned i = 0; i < count; ++i) {
        CXDiagnostic diagnostic = clang_getDiagnostic(unit, i);
        const CXDiagnosticSeverity severity = clang_getDiagnosticSeverity(diagnostic);
        const CXSourceLocation where = clang_getDiagnosticLocation(diagnostic);
        // Warnings of the headers it includes (an SDK's) are not the user's to act on.
        if (severity >= CXDiagnostic_Error)
            ++errors;
        // Notes and ignored diagnostics are never listed; errors from any file always are, up to
        // the cap.
        const bool wanted = severity >= CXDiagnostic_Error ||
                            (severity == CXDiagnostic_Warning && clang_Location_isFromMainFile(where));
        if (wanted && shown >= kMaxDiagnostics) {
            ++left;
        } else if (wanted) {
            CXFile file = nullptr;
            unsigned line = 0, column = 0, offset = 0;
            clang_getFileLocation(where, &file, &line, &column, &offset);
            std::string message = Text(clang_getDiagnosticSpelling(diagnostic));
            if (severity == CXDiagnostic_Warning)
                message = "warning: " + message;
            // A location with no file falls back to the header's own path.
            receiver.ReportDiagnostic(file ? Text(clang_getFileName(file)) : path, int(line), message);
            ++shown;
        }
        clang_disposeDiagnostic(diagnostic);
    }
    if (left)
        receiver.ReportError(path, std::to_string(left) + " more diagnostics of the compiler are not listed");
    return errors;
}

// Cache files larger than this are not read (a type model of windows.h is a few MB).
constexpr std::streamoff kMaxCacheFile = 512 << 20;

// What the cache is keyed by, besides the files: the header, the arguments and the compiler.
std::string CacheKey(const std::string& path, const std::vector<std::string>& args)
{
    std::string key = "header " + path + "\n";
    for (const std::string& arg : args)
        key += "arg " + arg + "\n";
    // The compiler's version is part of the key, so a model is never reused by a different
    // libclang build.
    CXString version = clang_getClangVersion();
    key += std::string("compiler ") + clang_getCString(version) + "\n";
    clang_disposeString(version);
    return key;
}

// Enters the names a compiler run registers, for a model loaded from the cache.
void RegisterNames(const CodeAnalyzer::StructureList& topLevel, CodeAnalyzer::TypeRegistry& registry)
{
    for (const auto& record : topLevel) {
        // A record name already registered keeps its first record, while a non-pointer alias is
        // set over whatever it named. Pointer aliases are entered only as pointer names.
        if (!registry.HasStruct(record->name))
            registry.SetStruct(record->name, record);
        for (const auto& alias : record->aliases) {
            if (alias->pointer)
                registry.AddPointer(alias->name);
            else
                registry.SetStruct(alias->name, record);
        }
    }
}

bool LoadFromCache(const std::string& file, const std::string& key, CachedTypeModel& model)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A file that is empty, whose size cannot be told (tellg gives -1), or that is past the limit
    // is not read.
    if (size <= 0 || size > kMaxCacheFile)
        return false;
    in.seekg(0);
    std::string bytes(size_t(size), '\0');
    if (!in.read(&bytes[0], size))
        return false;
    std::string error;
    // A model is used only if it parses, carries exactly the key asked for rather than just one
    // stored in the same file, and none of its recorded files have changed.
    return ReadTypeModelCache(bytes, model, error) && model.key == key && FilesUnchanged(model.files);
}

// Written beside and renamed over, so that a reader never sees half a file.
void SaveToCache(const std::string& file, const CachedTypeModel& model)
{
    const std::string bytes = WriteTypeModelCache(model);
    // The process id in the temporary name keeps processes that share a cache folder from writing
    // the same file.
    const std::string temporary = file + "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // A failed write or flush leaves no temporary file behind and the old cache file
        // untouched.
        if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
            out.close();
            ::unlink(temporary.c_str());
            return;
        }
    }
    // rename replaces the target in one step; if it fails, the temporary file is removed and
    // nothing is cached.
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        ::unlink(temporary.c_str());
}

void CollectFiles(CXTranslationUnit unit, CompilerRunFiles& files)
{
    // The visitor appends the name of each file reported for the unit, through the client data
    // pointer.
    clang_getInclusions(
        unit,
        [](CXFile file, CXSourceLocation*, unsigned, CXClientData data) {
            static_cast<CompilerRunFiles*>(data)->files.push_back(Text(clang_getFileName(file)));
        },
        &files);
}

} // namespace

bool CompilerFrontEndAvailable()
{
    // This build has libclang, so the front end is always available and the reason is always
    // empty.
    return true;
}

std::string CompilerFrontEndMissingReason()
{
    return std::string();
}

void RunHeaderWithCompiler(const std::string& path, const CompilerSettings& settings,
                           CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver, CompilerRunFiles* files,
                           bool* fromCache)
{
    // Cleared first so that the flag is false on every path except the cache hit.
    if (fromCache)
        *fromCache = false;
    bool outOfMemory = false;
    std::string failure;
    try {
        // Everything that can throw is inside this block; failures are only noted here and
        // reported after it.
        std::vector<std::string> args = CompilerArguments(settings);
#ifdef ORBVANE_CLANG_RESOURCE_DIR
        // The compiler's own headers (stddef.h, stdint.h, ...): where the build found them,
        // when libclang would not find them from its own location.
        struct stat info {};
        if (::stat(ORBVANE_CLANG_RESOURCE_DIR "/include", &info) == 0) {
            args.push_back("-resource-dir");
            args.push_back(ORBVANE_CLANG_RESOURCE_DIR);
        }
#endif
        std::string cacheFile, key;
        // An empty cache folder turns caching off in both directions: no key, no read and no
        // write.
        if (!settings.cacheFolder.empty()) {
            key = CacheKey(path, args);
            cacheFile = CacheFilePath(settings.cacheFolder, key);
            CachedTypeModel cached;
            // On a hit, the compiler never runs: names are registered as a run would register
            // them, the recorded files are reported, and the cached structures go to the receiver.
            if (LoadFromCache(cacheFile, key, cached)) {
                RegisterNames(cached.topLevel, registry);
                if (files) {
                    for (const CachedFile& f : cached.files)
                        files->files.push_back(f.path);
                }
                if (fromCache)
                    *fromCache = true;
                receiver.AddStructures(path, cached.topLevel);
                return;
            }
        }
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        IndexHolder holder;
        if (!holder.index) {
            receiver.ReportError(path, "the compiler front end could not start");
            return;
        }
        // Function bodies are skipped and parsing keeps going past errors, so a header that fails
        // in places still yields its records.
        const unsigned options = CXTranslationUnit_SkipFunctionBodies | CXTranslationUnit_KeepGoing;
        const CXErrorCode code = clang_parseTranslationUnit2(holder.index, path.c_str(), argv.data(), int(argv.size()),
                                                             nullptr, 0, options, &holder.unit);
        if (code != CXError_Success || !holder.unit) {
            receiver.ReportError(path, ErrorText(code));
            return;
        }
        const unsigned errors = ReportDiagnostics(holder.unit, path, receiver);
        ClangRecordReader reader(registry);
        reader.ReadUnit(holder.unit);
        CompilerRunFiles read;
        CollectFiles(holder.unit, read);
        if (files)
            files->files.insert(files->files.end(), read.files.begin(), read.files.end());
        // Only a clean run is kept: a header with errors is read again, and says so again.
        if (!cacheFile.empty() && errors == 0) {
            CachedTypeModel model;
            model.key = key;
            model.topLevel = reader.TopLevel();
            // Once one file cannot be looked at, the later ones are not looked at either (&&) and
            // the model is not saved, since it could not be checked for changes later.
            bool noted = true;
            for (const std::string& f : read.files) {
                CachedFile file;
                noted = noted && LookAtFile(f, file);
                model.files.push_back(file);
            }
            if (noted)
                SaveToCache(cacheFile, model);
        }
        // Structures are handed over even when the compiler reported errors.
        receiver.AddStructures(path, reader.TopLevel());
    } catch (const std::bad_alloc&) {
        // The report waits for the block below. By then the translation unit and the reader,
        // destroyed as the exception left the try block, have given their memory back.
        outOfMemory = true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A throw from the receiver while reporting is swallowed, so nothing leaves this function.
    try {
        if (outOfMemory)
            receiver.ReportError(path, "out of memory while reading the header with the compiler");
        else if (!failure.empty())
            receiver.ReportError(path, "stopped while reading the header with the compiler: " + failure);
    } catch (...) {
    }
}

}  // namespace orbvane
