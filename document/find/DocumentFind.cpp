#include "document/find/DocumentFind.h"

#include "document/ByteSnapshot.h"
#include "document/find/ByteFinder.h"
#include "document/find/WordBoundary.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace orbvane {

namespace {

struct Span {
    size_t start;
    size_t end;
};

// The first match in data[from, end) that passes the whole-word rule, judged with the
// neighbours the callers supply for the edges of the region.
template <typename NeighbourBefore, typename NeighbourAfter>
size_t FindMatch(const ByteFinder& finder, bool matchWord, const uint8_t* data, size_t end, size_t from,
                 NeighbourBefore before, NeighbourAfter after)
{
    const size_t n = finder.length();
    for (size_t m = finder.Find(data, end, from); m != ByteFinder::NotFound; m = finder.Find(data, end, m + 1)) {
        if (!matchWord || IsEditorWholeWordBetween(before(m), data[m], data[m + n - 1], after(m + n)))
            return m;
    }
    return ByteFinder::NotFound;
}

// Works out, on the unchanged bytes (a snapshot read in windows), the ranges the replace-all
// loop would replace one after the other: the bytes after the place the loop has reached are
// still the original ones, and only the byte just before it (the junction) comes from a
// replacement.
class ReplaceAllPlanner {
public:
    ReplaceAllPlanner(const ByteSnapshot& bytes, size_t window, const FindParameters& params,
                      const QByteArray& replacement)
        : bytes_(bytes), size_(size_t(bytes.Length())), window_(std::max<size_t>(window, 1)), params_(params),
          finder_(params.Pattern, !params.MatchCase), replacement_(replacement)
    {
    }

    void Plan(ByteRange selection, Offset caret)
    {
        if (!selection.empty()) {
            const size_t start = std::min<size_t>(size_t(std::max<Offset>(selection.start, 0)), size_);
            const size_t end = std::min<size_t>(size_t(selection.end), size_);
            origin_ = pos_ = start;
            junction_ = start > 0 ? At(start - 1) : -1;
            if (end > start) Replace({start, end});
        } else {
            pos_ = caret < 0 || size_t(caret) >= size_ ? 0 : size_t(caret);
            origin_ = pos_;
            junction_ = pos_ > 0 ? At(pos_ - 1) : -1;
        }
        while (FindNext()) {
        }
    }

    const std::vector<Span>& ranges() const { return ranges_; }
    bool wrapped() const { return wrapped_; }

private:
    bool FindNext()
    {
        if (finder_.length() == 0) return false;
        const size_t limit = wrapped_ ? origin_ : size_;
        const int afterLimit = wrapped_ ? headAtOrigin_ : -1;
        const size_t m = Search(limit, afterLimit);
        if (m == ByteFinder::NotFound) return false;
        Replace({m, m + finder_.length()});
        return true;
    }

    void Replace(Span span)
    {
        ranges_.push_back(span);
        if (!replacement_.isEmpty())
            junction_ = uint8_t(replacement_.back());
        else if (span.start > pos_)
            junction_ = At(span.start - 1);
        pos_ = span.end;
        if (!wrapped_ && pos_ == size_) Wrap();
    }

    void Wrap()
    {
        wrapped_ = true;
        pos_ = 0;
        junction_ = -1;
        // The byte that follows the wrapped search's region in the changed document.
        size_t q = origin_;
        for (const Span& s : ranges_) {
            if (s.start != q) break;
            if (!replacement_.isEmpty()) {
                headAtOrigin_ = uint8_t(replacement_[0]);
                return;
            }
            q = s.end;
        }
        headAtOrigin_ = q < size_ ? At(q) : -1;
    }

    int At(size_t offset) const
    {
        uint8_t b = 0;
        return bytes_.Read(Offset(offset), 1, &b) == 1 ? b : -1;
    }

    // The first match starting in [pos_, limit) and ending by limit, window by window: matches
    // starting in [at, at + window) are taken from a window that also holds the pattern's
    // length beyond that and one neighbour byte on each side.
    size_t Search(size_t limit, int afterLimit)
    {
        const size_t n = finder_.length();
        for (size_t at = pos_; at < limit; at += window_) {
            const size_t from = at > 0 ? at - 1 : 0;
            const size_t end = std::min(limit, at + window_ + n - 1);
            const size_t to = std::min(size_, end + 1);
            buffer_.resize(to - from);
            buffer_.resize(size_t(bytes_.Read(Offset(from), Offset(to - from), buffer_.data())));
            const uint8_t* data = buffer_.data();
            const size_t m = FindMatch(
                finder_, params_.MatchWord, data, std::min(end - from, buffer_.size()), at - from,
                [&](size_t i) { return i + from == pos_ ? junction_ : int(data[i - 1]); },
                [&](size_t i) { return i + from < limit && i < buffer_.size() ? int(data[i]) : afterLimit; });
            if (m != ByteFinder::NotFound && m + from < at + window_)
                return m + from;
            if (end == limit)
                break;
        }
        return ByteFinder::NotFound;
    }

    const ByteSnapshot& bytes_;
    size_t size_;
    size_t window_;
    std::vector<uint8_t> buffer_;
    const FindParameters& params_;
    ByteFinder finder_;
    QByteArray replacement_;
    std::vector<Span> ranges_;
    size_t origin_ = 0;   // where Replace all began
    size_t pos_ = 0;      // where the next search starts
    int junction_ = -1;   // the byte before pos_ in the changed document, -1 at its start
    bool wrapped_ = false;
    int headAtOrigin_ = -1;
};

}  // namespace

Offset FindInStoreByWindows(IByteStore& store, const FindParameters& params, Offset caret, Offset windowBytes)
{
    if (params.Pattern.isEmpty()) return -1;
    std::lock_guard<DocumentLock> guard(store.Lock());
    const Offset size = store.GetLength();
    const Offset n = Offset(params.Pattern.size());
    const ByteFinder finder(params.Pattern, !params.MatchCase);
    windowBytes = std::max<Offset>(windowBytes, 1);
    std::vector<uint8_t> window;
    // Matches starting in [at, at + windowBytes) are looked for in each window; the window
    // also holds the pattern's length beyond that and one neighbour byte on each side.
    for (Offset at = caret < 0 || caret >= size ? 0 : caret; at < size; at += windowBytes) {
        const Offset from = std::max<Offset>(at - 1, 0);
        const Offset end = std::min(size, at + windowBytes + n - 1);
        const Offset to = std::min(size, end + 1);
        window.resize(size_t(to - from));
        store.GetBytes(from, to, window.data());
        const uint8_t* data = window.data();
        const size_t length = window.size();
        const size_t m = FindMatch(
            finder, params.MatchWord, data, size_t(end - from), size_t(at - from),
            [&](size_t i) { return i > 0 ? int(data[i - 1]) : -1; },
            [&](size_t i) { return i < length ? int(data[i]) : -1; });
        if (m != ByteFinder::NotFound && Offset(m) + from < at + windowBytes)
            return Offset(m) + from;
        if (end == size)
            break;
    }
    return -1;
}

Offset FindInStore(IByteStore& store, const FindParameters& params, Offset caret)
{
    if (params.Pattern.isEmpty()) return -1;
    if (!store.IsContiguous())
        return FindInStoreByWindows(store, params, caret, Offset(16) << 20);
    LockedBuffer buffer(store);
    const uint8_t* data = buffer.data();
    const size_t size = size_t(std::max<Offset>(buffer.size(), 0));
    const size_t start = caret < 0 || size_t(caret) >= size ? 0 : size_t(caret);
    const ByteFinder finder(params.Pattern, !params.MatchCase);
    const size_t m = FindMatch(
        finder, params.MatchWord, data, size, start, [&](size_t at) { return at > 0 ? int(data[at - 1]) : -1; },
        [&](size_t at) { return at < size ? int(data[at]) : -1; });
    return m == ByteFinder::NotFound ? -1 : Offset(m);
}

Offset ReplaceSelection(IByteStore& store, ByteRange selection, const QByteArray& replacement)
{
    std::lock_guard<DocumentLock> guard(store.Lock());
    const Offset start = std::max<Offset>(selection.start, 0);
    const Offset end = std::min(selection.end, store.GetLength());
    if (end <= start) return -1;
    store.ReplaceRange(start, end - start, reinterpret_cast<const uint8_t*>(replacement.constData()),
                       Offset(replacement.size()));
    return start + Offset(replacement.size());
}

ReplaceAllResult ReplaceAll(IByteStore& store, const FindParameters& params, ByteRange selection, Offset caret,
                            const QByteArray& replacement)
{
    return ReplaceAllByWindows(store, params, selection, caret, replacement, Offset(16) << 20);
}

ReplaceAllResult ReplaceAllByWindows(IByteStore& store, const FindParameters& params, ByteRange selection,
                                     Offset caret, const QByteArray& replacement, Offset windowBytes)
{
    std::lock_guard<DocumentLock> guard(store.Lock());
    std::vector<Span> ranges;
    ReplaceAllResult result;
    {
        const SnapshotPtr bytes = store.TakeSnapshot();
        ReplaceAllPlanner planner(*bytes, size_t(std::max<Offset>(windowBytes, 1)), params, replacement);
        planner.Plan(selection, caret);
        ranges = planner.ranges();
        result.wrapped = planner.wrapped();
    }
    std::sort(ranges.begin(), ranges.end(), [](const Span& a, const Span& b) { return a.start > b.start; });
    const auto* bytes = reinterpret_cast<const uint8_t*>(replacement.constData());
    store.BeginUndoGroup();
    for (const Span& s : ranges)
        store.ReplaceRange(Offset(s.start), Offset(s.end - s.start), bytes, Offset(replacement.size()));
    store.EndUndoGroup();
    result.replaced = Offset(ranges.size());
    return result;
}

}  // namespace orbvane
