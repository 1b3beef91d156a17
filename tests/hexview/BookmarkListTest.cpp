/*
 * Tests a list of bookmarks kept in offset order: insertion returns each bookmark's position,
 * lookups find bookmarks containing an offset or overlapping a range, and inserting or deleting
 * bytes moves the bookmarks after the edit.
 */
#include "document/BookmarkList.h"

#include <gtest/gtest.h>

using namespace orbvane;

namespace {
// Builds a bookmark with the given offset, length and name, owned by the caller until passed to
// Insert.
std::unique_ptr<CZqBookmark> Mark(uint32_t offset, uint32_t length, const char* name = "Bookmark")
{
    auto b = std::make_unique<CZqBookmark>();
    b->Offset = offset;
    b->Length = length;
    b->Name = QString::fromLatin1(name);
    return b;
}
}

TEST(BookmarkList, SortedByOffsetWithEqualOffsetsInInsertionOrder)
{
    BookmarkList list;
    EXPECT_EQ(list.Insert(Mark(50, 1, "a")), 0);
    EXPECT_EQ(list.Insert(Mark(10, 1, "b")), 0);
    // A second bookmark at 50 goes after the first one at 50, at index 2.
    EXPECT_EQ(list.Insert(Mark(50, 1, "c")), 2);
    EXPECT_EQ(list.At(1)->Name, "a");
    EXPECT_EQ(list.At(2)->Name, "c");
}

TEST(BookmarkList, FirstContainingBookmarkWinsAndIntersectionsAreFound)
{
    BookmarkList list;
    list.Insert(Mark(10, 10, "wide"));
    list.Insert(Mark(12, 2, "narrow"));
    // Both bookmarks contain 13; the earlier one in the list is returned.
    EXPECT_EQ(list.FindBookmarkAt(13)->Name, "wide");
    EXPECT_EQ(list.FindBookmarkAt(9), nullptr);
    EXPECT_EQ(list.FindBookmarkAt(20), nullptr);
    // A bookmark covers Offset up to Offset + Length, not including the end, so 20 lies outside
    // "wide" and a range ending at 10 misses it.
    EXPECT_EQ(list.Intersecting(0, 10).size(), 0u);
    EXPECT_EQ(list.Intersecting(13, 14).size(), 2u);
    EXPECT_EQ(list.Intersecting(19, 30).size(), 1u);
}

// A bookmark at the edit point moves; one before it stays.
TEST(BookmarkList, EditsMoveBookmarksAtOrAfterThem)
{
    BookmarkList list;
    list.Insert(Mark(5, 3));
    list.Insert(Mark(100, 3));
    list.BytesInserted(100, 4);
    EXPECT_EQ(list.At(0)->Offset, 5u);
    EXPECT_EQ(list.At(1)->Offset, 104u);
    list.BytesDeleted(100, 4);
    EXPECT_EQ(list.At(1)->Offset, 100u);
    EXPECT_EQ(list.At(1)->Length, 3u);
    // A bookmark starting inside deleted bytes stops at the deletion point.
    list.BytesDeleted(98, 10);
    // The bookmark at 100 lies within the deleted 98 to 108 and moves to 98.
    EXPECT_EQ(list.At(1)->Offset, 98u);
    // The bookmark at 5, inside the deleted first 50 bytes, moves to 0.
    list.BytesDeleted(0, 50);
    EXPECT_EQ(list.At(0)->Offset, 0u);
}
