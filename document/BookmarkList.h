#pragma once
// A document's bookmarks: named, coloured byte ranges kept sorted by offset. The hex control
// paints them; the document moves them when bytes are inserted or deleted before them.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace orbvane {

struct CZqBookmark {
    // 64 bits in memory; the bookmark file holds 32 (see SaveBookmarks).
    int64_t Offset = 0;
    int64_t Length = 1;
    uint32_t BackColor = 0xE8C8B3;  // RGB(179,200,232), red in the low byte
    uint32_t TextColor = 0;
    QString Name = QStringLiteral("Bookmark");
    QByteArray Preview;  // shown in the pane, never stored

    bool Contains(int64_t offset) const { return offset >= Offset && offset < Offset + Length; }
    bool Intersects(int64_t start, int64_t end) const { return Offset < end && Offset + Length > start; }
};

class BookmarkList {
public:
    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    CZqBookmark* At(int index) const { return items_[size_t(index)].get(); }

    // Inserts before the first bookmark with a larger offset (equal offsets keep their order);
    // returns the index.
    int Insert(std::unique_ptr<CZqBookmark> bookmark);
    void Remove(const CZqBookmark* bookmark);
    void Clear();

    // True when a bookmark covers exactly [offset, offset + length).
    bool HasRange(int64_t offset, int64_t length) const;
    // The first bookmark in list order that contains the offset, or null.
    CZqBookmark* FindBookmarkAt(int64_t offset) const;
    // Bookmarks touching [start, end), in list order.
    std::vector<const CZqBookmark*> Intersecting(int64_t start, int64_t end) const;

    // Bookmarks at or after the change move with it; lengths never change. True when
    // any bookmark moved.
    bool BytesInserted(int64_t position, int64_t count);
    bool BytesDeleted(int64_t position, int64_t count);

    int CurrentIndex = -1;

private:
    std::vector<std::unique_ptr<CZqBookmark>> items_;
};

}  // namespace orbvane
