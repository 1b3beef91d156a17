#include "headers/HeaderRun.h"

#include "headers/HeaderPreprocessor.h"
#include "headers/StructExtractor.h"

#include <memory>
#include <new>
#include <string>

namespace orbvane {

std::string FolderOfPath(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void RunHeader(const std::string& path, CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver)
{
    // Memory may run out anywhere in here (a header set can ask for more than the machine
    // has): that is said as such, never passed over as if the header held nothing.
    const char* step = "reading";
    bool outOfMemory = false;
    std::string failure;
    try {
        std::string text;
        {
            HeaderPreprocessor preprocessor;
            preprocessor.AddIncludeFolder(FolderOfPath(path));
            // The compilers' own macros for the target, so that headers choose the right branches.
            preprocessor.Define("_WIN32", "1");
            if (registry.Target() == CodeAnalyzer::LayoutTarget::Win64) {
                preprocessor.Define("_WIN64", "1");
                preprocessor.Define("_M_X64", "100");
                preprocessor.Define("_M_AMD64", "100");
            } else {
                preprocessor.Define("_M_IX86", "600");
            }
            preprocessor.Preprocess(path, text);
            for (const auto& d : preprocessor.Diagnostics())
                receiver.ReportDiagnostic(d.path, d.line, d.message);
            if (!preprocessor.LimitReached().empty())
                receiver.ReportError(path, preprocessor.LimitReached());
        }
        step = "extracting the structures of";
        auto extractor = std::make_unique<CodeAnalyzer::StructExtractor>(registry);
        extractor->SetInput(text.data(), text.size());
        try {
            extractor->Extract();
        } catch (const CZqException& e) {
            receiver.ReportError(path, e.GetMessage());
        }
        for (const auto& d : extractor->Diagnostics())
            receiver.ReportDiagnostic(d.file.empty() ? path : d.file, d.line, d.message);
        step = "delivering the structures of";
        receiver.AddStructures(path, extractor->TopLevel());
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::exception& e) {
        try {
            failure = e.what();
        } catch (...) {
            outOfMemory = true;
        }
    }
    // The text and the extractor are gone by now, so the report has memory to be made in.
    try {
        if (outOfMemory)
            receiver.ReportError(path, std::string("out of memory while ") + step + " the header");
        else if (!failure.empty())
            receiver.ReportError(path, std::string("stopped while ") + step + " the header: " + failure);
    } catch (...) {
        // Not even the report fits: nothing more can be done from a worker thread.
    }
}

}  // namespace orbvane
