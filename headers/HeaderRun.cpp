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
        preprocessor.Preprocess(path, text);

        CodeAnalyzer::StructExtractor extractor(registry);
        extractor.SetInput(text.data(), text.size());
        try {
            extractor.Extract();
        } catch (const CZqException& e) {
            receiver.ReportError(path, e.GetMessage());
        } catch (const std::exception&) {
            // Anything else (memory exhaustion) ends the extraction quietly.
        }
        receiver.AddStructures(path, extractor);
    } catch (const std::exception&) {
        // Nothing to deliver when even the text could not be made.
    }
}

}  // namespace orbvane
