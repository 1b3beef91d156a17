#include "headers/HeaderRun.h"

#include "headers/HeaderPreprocessor.h"
#include "headers/StructExtractor.h"

namespace orbvane {

std::string FolderOfPath(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void RunHeader(const std::string& path, CodeAnalyzer::TypeRegistry& registry, IHeaderReceiver& receiver)
{
    try {
        std::string text;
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

        CodeAnalyzer::StructExtractor extractor(registry);
        extractor.SetInput(text.data(), text.size());
        try {
            extractor.Extract();
        } catch (const CZqException& e) {
            receiver.ReportError(path, e.GetMessage());
        } catch (const std::exception&) {
            // Anything else (memory exhaustion) ends the extraction quietly.
        }
        for (const auto& d : extractor.Diagnostics())
            receiver.ReportDiagnostic(d.file.empty() ? path : d.file, d.line, d.message);
        receiver.AddStructures(path, extractor);
    } catch (const std::exception&) {
        // Nothing to deliver when even the text could not be made.
    }
}

}  // namespace orbvane
