/*
 * Picks a summary builder from the format found in the document's first bytes and fills a
 * NavigationResult with its tree. Reads go through a WatchedSource built on the caller's stop flag
 * and progress callback. A stop ends the build with ReadStopped, caught here, leaving an empty
 * tree and the stopped flag set.
 */
#include "formats/NavigationBuilder.h"

#include "formats/FlashSummary.h"
#include "formats/HtmlSummary.h"
#include "formats/Ole2Summary.h"
#include "formats/PeSummary.h"
#include "formats/WatchedSource.h"
#include "formats/WindowReader.h"

#include <vector>

namespace orbvane {

namespace {
// Format detection looks at no more than this many leading bytes.
constexpr size_t kDetectHead = 4096;
}  // namespace

NavigationResult BuildNavigationTree(const std::string& documentTitle, const IByteSource& source,
                                     const std::atomic<bool>* stop, std::function<void(uint64_t, uint64_t)> progress)
{
    NavigationResult result;
    // An empty source gets a bold message row without any reading; format stays FormatNone.
    if (source.Size() == 0) {
        result.tree.roots.push_back(MakeMessageItem("Supported for HTML, OLE2 and PE.", true));
        return result;
    }
    const WatchedSource watched(source, stop, std::move(progress));
    try {
        WindowReader reader(watched);
        // The head is at most 4096 bytes: a 100-byte file gives a 100-byte head.
        std::vector<uint8_t> head(size_t(std::min<uint64_t>(kDetectHead, source.Size())));
        // Shrunk to what Read returned, so detection sees only bytes actually read.
        head.resize(reader.Read(0, head.data(), head.size()));
        result.format = DetectFormat(head.size(), head.data());
        switch (result.format) {
        case FormatPe:
            BuildPeSummary(result.tree, documentTitle, reader);
            break;
        case FormatOle2:
            BuildOle2Summary(result.tree, documentTitle, watched);
            break;
        case FormatHtml:
            BuildHtmlSummary(result.tree, documentTitle, reader);
            break;
        case FormatFlash:
            BuildFlashSummary(result.tree, documentTitle);
            break;
        default:
            result.tree.roots.push_back(MakeMessageItem("Supported for HTML, OLE2, PE and Flash.", true));
            break;
        }
    } catch (const ReadStopped&) {
        // Any partial tree is dropped; result.format keeps the format already detected.
        result.tree = {};
        result.stopped = true;
    }
    return result;
}

NavigationResult BuildNavigationTree(const std::string& documentTitle, const uint8_t* data, size_t size)
{
    const SpanByteSource source(data, size);
    return BuildNavigationTree(documentTitle, source);
}

}  // namespace orbvane
