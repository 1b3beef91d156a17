#include "document/BookmarkList.h"

#include <algorithm>

namespace orbvane {

int BookmarkList::Insert(std::unique_ptr<CZqBookmark> bookmark)
{
    auto at = std::upper_bound(items_.begin(), items_.end(), bookmark->Offset,
                               [](int64_t offset, const auto& b) { return offset < b->Offset; });
    const int index = int(at - items_.begin());
    items_.insert(at, std::move(bookmark));
    return index;
}

bool BookmarkList::HasRange(int64_t offset, int64_t length) const
{
    auto at = std::lower_bound(items_.begin(), items_.end(), offset,
                               [](const auto& b, int64_t value) { return b->Offset < value; });
    for (; at != items_.end() && (*at)->Offset == offset; ++at)
        if ((*at)->Length == length)
            return true;
    return false;
}

void BookmarkList::Remove(const CZqBookmark* bookmark)
{
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [bookmark](const auto& b) { return b.get() == bookmark; }),
                 items_.end());
    if (CurrentIndex >= Count())
        CurrentIndex = Count() - 1;
}

void BookmarkList::Clear()
{
    items_.clear();
    CurrentIndex = -1;
}

CZqBookmark* BookmarkList::FindBookmarkAt(int64_t offset) const
{
    for (const auto& b : items_)
        if (b->Contains(offset))
            return b.get();
    return nullptr;
}

std::vector<const CZqBookmark*> BookmarkList::Intersecting(int64_t start, int64_t end) const
{
    std::vector<const CZqBookmark*> out;
    for (const auto& b : items_)
        if (b->Intersects(start, end))
            out.push_back(b.get());
    return out;
}

bool BookmarkList::BytesInserted(int64_t position, int64_t count)
{
    bool moved = false;
    for (auto& b : items_)
        if (b->Offset >= position) {
            b->Offset = b->Offset + count;
            moved = true;
        }
    return moved;
}

bool BookmarkList::BytesDeleted(int64_t position, int64_t count)
{
    bool moved = false;
    // A bookmark that began inside the deleted bytes lands at the deletion point rather than
    // before it, so bookmarks never move ahead of the change or below offset 0.
    for (auto& b : items_)
        if (b->Offset >= position && b->Offset != position) {
            b->Offset = std::max<int64_t>(position, b->Offset - count);
            moved = true;
        }
    return moved;
}

}  // namespace orbvane
