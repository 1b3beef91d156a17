// The compiler front end proper; built only when libclang is installed.
#include "headers/ClangFrontEnd.h"

#include "headers/ClangRecordReader.h"

#include <clang-c/Index.h>

#include <new>
#include <sys/stat.h>

namespace orbvane {

namespace {

// Diagnostics past this many are counted, not listed: a header set that fails everywhere
// would otherwise flood the output pane.
constexpr unsigned kMaxDiagnostics = 200;

std::string Text(CXString s)
{
    const char* c = clang_getCString(s);
    std::string text = c ? c : "";
    clang_disposeString(s);
    return text;
}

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

void ReportDiagnostics(CXTranslationUnit unit, const std::string& path, IHeaderReceiver& receiver)
{
    const unsigned count = clang_getNumDiagnostics(unit);
    unsigned shown = 0, left = 0;
    for (unsigned i = 0; i < count; ++i) {
        CXDiagnostic diagnostic = clang_getDiagnostic(unit, i);
        const CXDiagnosticSeverity severity = clang_getDiagnosticSeverity(diagnostic);
        const CXSourceLocation where = clang_getDiagnosticLocation(diagnostic);
        // Warnings of the headers it includes (an SDK's) are not the user's to act on.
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
            receiver.ReportDiagnostic(file ? Text(clang_getFileName(file)) : path, int(line), message);
            ++shown;
        }
        clang_disposeDiagnostic(diagnostic);
    }
    if (left)
        receiver.ReportError(path, std::to_string(left) + " more diagnostics of the compiler are not listed");
}

void CollectFiles(CXTranslationUnit unit, CompilerRunFiles& files)
{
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
    return true;
}

std::string CompilerFrontEndMissingReason()
{
    return std::string();
}

void RunHeaderWithCompiler(const std::string& path, const CompilerSettings& settings,
                           CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver, CompilerRunFiles* files)
{
    bool outOfMemory = false;
    std::string failure;
    try {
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
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        IndexHolder holder;
        if (!holder.index) {
            receiver.ReportError(path, "the compiler front end could not start");
            return;
        }
        const unsigned options = CXTranslationUnit_SkipFunctionBodies | CXTranslationUnit_KeepGoing;
        const CXErrorCode code = clang_parseTranslationUnit2(holder.index, path.c_str(), argv.data(), int(argv.size()),
                                                             nullptr, 0, options, &holder.unit);
        if (code != CXError_Success || !holder.unit) {
            receiver.ReportError(path, ErrorText(code));
            return;
        }
        ReportDiagnostics(holder.unit, path, receiver);
        ClangRecordReader reader(registry);
        reader.ReadUnit(holder.unit);
        if (files)
            CollectFiles(holder.unit, *files);
        receiver.AddStructures(path, reader.TopLevel());
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    try {
        if (outOfMemory)
            receiver.ReportError(path, "out of memory while reading the header with the compiler");
        else if (!failure.empty())
            receiver.ReportError(path, "stopped while reading the header with the compiler: " + failure);
    } catch (...) {
    }
}

}  // namespace orbvane
