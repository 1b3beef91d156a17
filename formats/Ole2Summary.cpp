#include "formats/Ole2Summary.h"

#include "formats/CompoundFile.h"

#include <algorithm>
#include <functional>

namespace orbvane {

namespace {

constexpr size_t kStreamHeadSize = 64;
// Bytes compared while looking for stream heads in one build. Past it a stream selects
// the place its first sector stands, which is where a search would end anyway.
constexpr uint64_t kSearchBudget = uint64_t(256) << 20;

class Ole2SummaryBuilder {
public:
    explicit Ole2SummaryBuilder(const IByteSource& source) : source_(source), size_(source.Size()), file_(source) {}

    void Build(NavigationItem& root)
    {
        if (!file_.IsOpen())
            return;
        ListStorage(root, 0, 0);
        if (root.children.empty())
            root.Add(MakeMessageItem("The compound file holds no storage or stream."));
    }

private:
    // A packed Windows Installer name is shown as the name it stands for, the stored one
    // beside it (that is how other tools and the package's own tables refer to it).
    static std::string Label(const CompoundFile::Entry& e)
    {
        return e.msiName.empty() ? e.name : e.msiName + "  [" + e.name + "]";
    }

    void ListStorage(NavigationItem& parent, uint32_t storage, size_t depth)
    {
        const auto& entries = file_.Entries();
        for (uint32_t id : file_.Elements(storage, seen_)) {
            const CompoundFile::Entry& e = entries[id];
            if (e.type == CompoundFile::Storage) {
                NavigationItem storageItem;
                storageItem.label = Label(e);
                storageItem.icon = IconStorage;
                NavigationItem& item = parent.Add(std::move(storageItem));
                if (depth + 1 < kOle2StorageDepthLimit)
                    ListStorage(item, id, depth + 1);
            } else if (e.type == CompoundFile::Stream) {
                parent.Add(StreamItem(e));
            }
        }
    }

    NavigationItem StreamItem(const CompoundFile::Entry& stream)
    {
        CompoundFile::StreamHead head = file_.ReadStreamHead(stream, kStreamHeadSize);
        NavigationItem item = MakeRangeItem(Label(stream), IconStream, NavigationKind::Range,
                                            FirstPlaceOf(head), int64_t(stream.size));
        item.value = std::to_string(stream.size);
        return item;
    }

    // The first position at which the document holds the head's bytes. The head was read
    // from the document, so the search need not go past where it was read.
    int64_t FirstPlaceOf(const CompoundFile::StreamHead& head)
    {
        const std::vector<uint8_t>& b = head.bytes;
        if (b.empty())
            return head.fileOffset < 0 ? -1 : 0;
        uint64_t end = head.fileOffset < 0 ? size_ : uint64_t(head.fileOffset) + b.size();
        if (searched_ + end > kSearchBudget)
            return head.fileOffset;
        searched_ += end;
        // Window by window, each overlapping the last by the head's length less one.
        const std::boyer_moore_horspool_searcher search(b.begin(), b.end());
        std::vector<uint8_t> window;
        for (uint64_t at = 0; at < end;) {
            const uint64_t n = std::min<uint64_t>(kSearchWindow + b.size() - 1, end - at);
            window.resize(size_t(n));
            window.resize(source_.ReadAt(at, window.data(), size_t(n)));
            const auto found = std::search(window.begin(), window.end(), search);
            if (found != window.end())
                return int64_t(at) + (found - window.begin());
            if (window.size() < b.size() || at + window.size() >= end)
                break;
            at += window.size() - (b.size() - 1);
        }
        return -1;
    }

    static constexpr uint64_t kSearchWindow = uint64_t(1) << 20;
    const IByteSource& source_;
    uint64_t size_;
    CompoundFile file_;
    std::vector<bool> seen_;
    uint64_t searched_ = 0;
};

} // namespace

void BuildOle2Summary(NavigationTree& tree, const std::string& documentTitle, const IByteSource& source)
{
    NavigationItem root = MakeRootItem(documentTitle, IconOle2Root);
    Ole2SummaryBuilder(source).Build(root);
    tree.roots.push_back(std::move(root));
}

void BuildOle2Summary(NavigationTree& tree, const std::string& documentTitle, const uint8_t* data, size_t size)
{
    const SpanByteSource source(data, size);
    BuildOle2Summary(tree, documentTitle, source);
}

}  // namespace orbvane
