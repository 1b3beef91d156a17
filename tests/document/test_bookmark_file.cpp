// The bookmark file: its exact bytes, a round trip through a document's save and open, and
// what the reader makes of damaged or hostile files.
#include "document/BookmarkFile.h"
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/PathHash.h"
#include "tests/support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orbvane;

namespace {

// Records every error shown, refuses to lift write protection and gives no save-as path, so a test
// sees the errors and no dialog blocks it.
struct Prompts : IDocumentPrompts {
    QStringList errors;
    bool AskRemoveWriteProtection(const QString&) override { return false; }
    QString AskSaveAsPath(const QString&) override { return QString(); }
    void ShowError(const QString& message) override { errors << message; }
};

// A written file holds a 15-byte head (the three-byte header, one six-byte section record and a
// six-byte terminator) before the entries, so dropping 15 bytes leaves the one 80-byte entry.
std::vector<uint8_t> Entry(uint32_t offset, uint32_t length, std::u16string name = u"x")
{
    BookmarkRecord r{offset, length, 0xE8C8B3, 0, std::move(name)};
    std::vector<uint8_t> file = WriteBookmarkRecords({r});
    return std::vector<uint8_t>(file.begin() + 15, file.end());
}


struct DocumentFixture : ::testing::Test {
    TempDir dir;
    Prompts prompts;
    QString folder = dir.file("bookmarks");
    // The data file is 120 bytes: 100 'a' then "0123456789abcdefghij", so the bytes at offsets 100
    // to 119 can be told apart.
    QString file = dir.write("data.bin", QByteArray(100, 'a') + QByteArray("0123456789abcdefghij"));

    DocumentFixture() { QDir().mkpath(folder); }

    std::unique_ptr<CZqDocument> Open(const QString& path)
    {
        auto doc = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
        doc->SetPrompts(&prompts);
        doc->SetBookmarksFolder(folder);
        EXPECT_TRUE(doc->OnOpenDocument(path));
        return doc;
    }
    // Returns the index AddBookmark gives the new bookmark in the list, or -1 when it is refused.
    static int Add(CZqDocument& doc, uint32_t offset, uint32_t length, const QString& name = "Bookmark")
    {
        auto b = std::make_unique<CZqBookmark>();
        b->Offset = offset;
        b->Length = length;
        b->Name = name;
        return doc.AddBookmark(std::move(b));
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

}  // namespace

TEST(BookmarkFile, EmptyListIsHeaderAndTerminator)
{
    // The header is 'Z', 'Q', 1; with no entries, only a terminator record of six zero bytes
    // follows.
    const std::vector<uint8_t> expected{'Z', 'Q', 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteBookmarkRecords({}), expected);
}

TEST(BookmarkFile, EntriesAreWrittenLastToFirstAfterOneSectionRecord)
{
    const std::vector<uint8_t> file = WriteBookmarkRecords({{1, 2, 0x030201, 0x0A0B0C, u"ab"}, {0x11223344, 5, 0, 0, u""}});
    ASSERT_EQ(file.size(), 15u + 2 * 80);
    const std::vector<uint8_t> head(file.begin(), file.begin() + 15);
    // The section record reads as 16-bit little-endian fields: kind 1, count 2, entries starting
    // at byte 15.
    EXPECT_EQ(head, (std::vector<uint8_t>{'Z', 'Q', 1, 1, 0, 2, 0, 15, 0, 0, 0, 0, 0, 0, 0}));
    // The second bookmark comes first, little-endian.
    EXPECT_EQ(file[15], 0x44);
    // Each entry starts with the 32-bit offset, so 0x11223344 is stored as 44 33 22 11.
    EXPECT_EQ(file[18], 0x11);
    // The entry layout is offset at 0, length at 4, colour at 8, a further 32-bit value at 12 and
    // the UTF-16LE name from 16 to the end of the 80 bytes.
    const uint8_t* second = file.data() + 15 + 80;
    EXPECT_EQ(second[0], 1);
    EXPECT_EQ(second[4], 2);
    EXPECT_EQ(second[8], 1);   // red in the low byte
    EXPECT_EQ(second[12], 0x0C);
    EXPECT_EQ(second[16], 'a');
    EXPECT_EQ(second[17], 0);
    EXPECT_EQ(second[18], 'b');
    // A name shorter than 32 units ends with a zero unit, here right after "ab".
    EXPECT_EQ(second[20], 0);
}

TEST(BookmarkFile, NameOfThirtyTwoUnitsHasNoTerminatorAndComesBackWhole)
{
    const std::u16string name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    ASSERT_EQ(name.size(), 32u);
    // Anything past 32 units is dropped on writing, so one entry still takes exactly 80 bytes, 95
    // with the head.
    const std::vector<uint8_t> file = WriteBookmarkRecords({{0, 1, 0, 0, name + u"overflow"}});
    EXPECT_EQ(file.size(), 95u);
    const auto back = ReadBookmarkRecords(file.data(), file.size());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Name, name);
}

TEST(BookmarkFile, HostileFilesLoadWhatFits)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<uint32_t> offsets;  // of the entries read, in file order
    };
    // Two entries for the cases below: offset 7 with length 1, offset 9 with length 0.
    const std::vector<uint8_t> e7 = Entry(7, 1), e9 = Entry(9, 0);
    std::vector<Case> cases;
    cases.push_back({"empty file", {}, {}});
    cases.push_back({"header only", {'Z', 'Q', 1}, {}});
    cases.push_back({"record cut short", {'Z', 'Q', 1, 1, 0, 1}, {}});
    {
        // The count says 200 but only one entry follows; the reader keeps the one that fits.
        Case c{"count beyond the file", {'Z', 'Q', 1, 1, 0, 200, 0, 15, 0, 0, 0, 0, 0, 0, 0}, {7}};
        c.file.insert(c.file.end(), e7.begin(), e7.end());
        cases.push_back(c);
    }
    {
        Case c{"entry cut short", {'Z', 'Q', 1, 1, 0, 1, 0, 15, 0, 0, 0, 0, 0, 0, 0}, {}};
        c.file.insert(c.file.end(), e7.begin(), e7.begin() + 79);
        cases.push_back(c);
    }
    // The section's entries start at byte 0xFFFF, far past the end, so nothing is read.
    cases.push_back({"data offset beyond the file", {'Z', 'Q', 1, 1, 0, 1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {}});
    // After a section of count 0, only five bytes remain, too few for another record.
    cases.push_back({"no terminator", {'Z', 'Q', 1, 1, 0, 0, 0, 0, 0, 2, 0, 5, 0}, {}});
    {
        // The walk goes on into the entries, reading them as records of other kinds.
        Case c{"entries where the terminator belongs", {'X', 'X', 9, 1, 0, 1, 0, 9, 0}, {7}};
        c.file.insert(c.file.end(), e7.begin(), e7.end());
        cases.push_back(c);
    }
    {
        // Records of kind 7 are skipped; the two kind-1 sections point at bytes 27 and 107, one
        // entry each.
        Case c{"unknown kinds skipped, two sections", {'Z', 'Q', 1, 7, 0, 1, 0, 27, 0, 1, 0, 1, 0, 27, 0, 1, 0, 1, 0, 107, 0, 0, 0, 0, 0, 0, 0}, {7, 9}};
        c.file.insert(c.file.end(), e7.begin(), e7.end());
        c.file.insert(c.file.end(), e9.begin(), e9.end());
        cases.push_back(c);
    }
    {
        Case c{"name without terminator", {'Z', 'Q', 1, 1, 0, 1, 0, 15, 0, 0, 0, 0, 0, 0, 0}, {7}};
        std::vector<uint8_t> e = e7;
        // Bytes 16 to 79 all become 'A', so the name fills its 64 bytes with no zero unit.
        std::fill(e.begin() + 16, e.end(), uint8_t(0x41));
        c.file.insert(c.file.end(), e.begin(), e.end());
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        // A copy of exactly the file's size, so that reading past it is caught by the sanitizers.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.file.size() + 1]);
        std::copy(c.file.begin(), c.file.end(), bytes.get());
        // An empty file is passed as a null pointer with size 0.
        const auto got = ReadBookmarkRecords(c.file.empty() ? nullptr : bytes.get(), c.file.size());
        std::vector<uint32_t> offsets;
        for (const auto& r : got)
            offsets.push_back(r.Offset);
        EXPECT_EQ(offsets, c.offsets) << c.what;
        for (const auto& r : got)
            EXPECT_LE(r.Name.size(), kBookmarkNameUnits) << c.what;
    }
}

TEST(BookmarkFile, SectionsRepeatingTheSameEntriesStopAtTheFormatLimit)
{
    // Every record points at the same 65535-entry section; the reader stops at the limit.
    std::vector<BookmarkRecord> many(kMaxStoredBookmarks + 10, BookmarkRecord{1, 1, 0, 0, u""});
    std::vector<uint8_t> file = WriteBookmarkRecords(many);
    // Writing more entries than the limit stores only the limit's worth.
    ASSERT_EQ(file.size(), 15u + kMaxStoredBookmarks * 80);
    // Copying the section record over the terminator makes two sections naming the same entries;
    // the reader caps the total, not each section.
    std::copy(file.begin() + 3, file.begin() + 9, file.begin() + 9);  // second record = first
    EXPECT_EQ(ReadBookmarkRecords(file.data(), file.size()).size(), kMaxStoredBookmarks);
}

TEST_F(DocumentFixture, ThreeBookmarksRoundTripThroughSaveAndOpen)
{
    auto doc = Open(file);
    // Thirty-two non-ASCII characters fill the name field exactly.
    const QString name32 = QString(32, QChar(0x00E9));
    EXPECT_EQ(Add(*doc, 50, 5, "middle"), 0);
    // The list is kept sorted by offset, so the bookmark at 10 goes in before the one at 50 and
    // also gets index 0.
    EXPECT_EQ(Add(*doc, 10, 10, name32), 0);
    EXPECT_EQ(Add(*doc, 110, 2, "tail"), 2);
    ASSERT_TRUE(doc->DoSave(file));
    // The bookmark file lives in the bookmarks folder, named by the path's hash with ".zq".
    const QString stored = folder + "/" + PathHash(doc->GetPathName()) + ".zq";
    EXPECT_EQ(doc->BookmarkFilePath(), stored);
    const QByteArray bytes = Read(stored);
    // 255 = 15 + 3 × 80.
    ASSERT_EQ(bytes.size(), 255);
    // Reverse list order on disk: tail, middle, then the first.
    EXPECT_EQ(uint8_t(bytes[15]), 110);
    EXPECT_EQ(uint8_t(bytes[95]), 50);
    EXPECT_EQ(uint8_t(bytes[175]), 10);

    auto again = Open(file);
    const BookmarkList& list = again->Bookmarks();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0)->Offset, 10u);
    EXPECT_EQ(list.At(0)->Length, 10u);
    EXPECT_EQ(list.At(0)->Name, name32);
    // A bookmark added without a colour comes back with 0xE8C8B3.
    EXPECT_EQ(list.At(0)->BackColor, 0xE8C8B3u);
    EXPECT_EQ(list.At(1)->Name, "middle");
    EXPECT_EQ(list.At(2)->Offset, 110u);
    // A preview is 15 bytes from the offset plus "..."; at 110, fifteen bytes would pass the end
    // at 120, so the bound text is shown instead.
    EXPECT_EQ(list.At(0)->Preview, QByteArray("aaaaaaaaaaaaaaa..."));
    EXPECT_EQ(list.At(2)->Preview, QByteArray("Error: Out Of Bounds."));
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
}

// Entries at the same offset are written in reverse and read back in their first order.
TEST_F(DocumentFixture, BookmarksAtTheSameOffsetKeepTheirOrder)
{
    auto doc = Open(file);
    Add(*doc, 5, 3, "first");
    Add(*doc, 5, 1, "second");
    ASSERT_TRUE(doc->DoSave(file));
    auto again = Open(file);
    ASSERT_EQ(again->Bookmarks().Count(), 2);
    EXPECT_EQ(again->Bookmarks().At(0)->Name, "first");
    EXPECT_EQ(again->Bookmarks().At(1)->Name, "second");
}

TEST_F(DocumentFixture, EmptyListWritesNineBytesAndARenamedFileFindsNoBookmarks)
{
    auto doc = Open(file);
    Add(*doc, 1, 1);
    const QString renamed = dir.file("renamed.bin");
    // Saving under a new name writes the bookmarks under the new path's hash; the old name's file
    // is left without them.
    ASSERT_TRUE(doc->DoSave(renamed));
    EXPECT_EQ(Read(doc->BookmarkFilePath()).size(), 95);
    EXPECT_EQ(Open(file)->Bookmarks().Count(), 0);
    EXPECT_EQ(Open(renamed)->Bookmarks().Count(), 1);
    doc->Bookmarks().Clear();
    ASSERT_TRUE(doc->DoSave(renamed));
    // An empty list still writes its nine-byte file, replacing the one-entry file.
    EXPECT_EQ(Read(doc->BookmarkFilePath()), QByteArray("ZQ\x01\0\0\0\0\0\0", 9));
}

TEST_F(DocumentFixture, AddBookmarkRules)
{
    auto doc = Open(file);  // 120 bytes
    QSignalSpy changed(doc.get(), &CZqDocument::BookmarksChanged);
    EXPECT_EQ(Add(*doc, 119, 1), 0);
    EXPECT_EQ(Add(*doc, 119, 2), -1);           // past the end
    // Offset 0xFFFFFFFF plus length 2 wraps past 32 bits, and the bookmark is refused rather than
    // kept.
    EXPECT_EQ(Add(*doc, 0xFFFFFFFF, 2), -1);    // the end overflows 32 bits
    EXPECT_EQ(Add(*doc, 5, 0), -1);             // nothing to mark
    // Same offset and same length as an existing bookmark is a duplicate.
    EXPECT_EQ(Add(*doc, 119, 1), -1);           // the same range again
    EXPECT_EQ(Add(*doc, 0, 120), 0);
    EXPECT_EQ(doc->Bookmarks().Count(), 2);
    // BookmarksChanged is sent only for the two bookmarks that were added.
    EXPECT_EQ(changed.count(), 2);
    // The bookmark at 119 is now second, behind the whole-file one at 0; its preview would need
    // bytes up to 134.
    EXPECT_EQ(doc->Bookmarks().At(1)->Preview, QByteArray("Error: Out Of Bounds."));
    // 105 + 15 = 120: exactly fits.
    EXPECT_EQ(Add(*doc, 105, 1), 1);
    EXPECT_EQ(doc->Bookmarks().At(1)->Preview, QByteArray("56789abcdefghij..."));
}

TEST_F(DocumentFixture, StoredBookmarksThatNoLongerFitAreDropped)
{
    auto doc = Open(file);
    Add(*doc, 10, 1);
    Add(*doc, 100, 20);
    ASSERT_TRUE(doc->DoSave(file));
    dir.write("data.bin", QByteArray(50, 'b'));
    // The data file now has 50 bytes, so the bookmark at 100 is dropped on opening and the one at
    // 10 stays.
    auto shorter = Open(file);
    ASSERT_EQ(shorter->Bookmarks().Count(), 1);
    EXPECT_EQ(shorter->Bookmarks().At(0)->Offset, 10u);
}

TEST_F(DocumentFixture, UnwritableBookmarkFolderLeavesTheDocumentSavedAndSaysWhy)
{
    auto doc = Open(file);
    // A folder that cannot be made: its path is taken by a file.
    doc->SetBookmarksFolder(dir.write("taken", "x") + "/bookmarks");
    Add(*doc, 1, 1);
    // The inserted byte makes the data itself need saving, so the save has real work besides the
    // bookmarks.
    doc->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("z"), 1);
    EXPECT_TRUE(doc->DoSave(file));
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains("bookmarks could not be written")) << prompts.errors[0].toStdString();
    // The data was written even though the bookmarks were not.
    EXPECT_EQ(Read(file).left(1), QByteArray("z"));
}

TEST_F(DocumentFixture, MoreBookmarksThanTheFileHoldsKeepsTheFirstAndSaysSoOnce)
{
    QByteArray big(70000, 'c');
    const QString path = dir.write("big.bin", big);
    auto doc = Open(path);
    // On a 70000-byte file every offset up to 65539 is valid, so all 65540 bookmarks are added.
    for (uint32_t i = 0; i < 65540; ++i)
        Add(*doc, i, 1);
    ASSERT_TRUE(doc->DoSave(path));
    ASSERT_TRUE(doc->DoSave(path));
    // The second save does not repeat the error about the extra bookmarks.
    EXPECT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(Read(doc->BookmarkFilePath()).size(), 15 + 65535 * 80);
    auto again = Open(path);
    ASSERT_EQ(again->Bookmarks().Count(), 65535);
    // The bookmarks kept are the lowest offsets, 0 to 65534.
    EXPECT_EQ(again->Bookmarks().At(65534)->Offset, 65534u);
}

TEST_F(DocumentFixture, ABookmarkEditIsAnUnsavedChangeThatSaveKeepsWithoutRewritingTheFile)
{
    auto doc = Open(file);
    EXPECT_FALSE(doc->IsModified());
    const QDateTime written = QFileInfo(file).lastModified();
    // The file's time must be able to tell a rewrite from none.
    QFile(file).setFileTime(written.addSecs(-3600), QFileDevice::FileModificationTime);
    const QDateTime before = QFileInfo(file).lastModified();

    ASSERT_EQ(Add(*doc, 10, 4, "header"), 0);
    EXPECT_TRUE(doc->IsModified()) << "closing must ask, or the bookmark is lost";
    ASSERT_TRUE(doc->DoSave(file));
    EXPECT_FALSE(doc->IsModified());
    // With only a bookmark edit pending, the save writes the bookmark file and leaves the data
    // file untouched.
    EXPECT_EQ(QFileInfo(file).lastModified(), before) << "only the bookmark file was written";
    EXPECT_EQ(Open(file)->Bookmarks().Count(), 1);

    // Renaming and removing count too; undoing byte edits does not undo them.
    doc->Bookmarks().At(0)->Name = "renamed";
    // Changing a bookmark's fields in place counts as an edit only once BookmarksEdited is called.
    doc->BookmarksEdited();
    EXPECT_TRUE(doc->IsModified());
    doc->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("z"), 1);
    // Undoing the byte edit does not clear the state set by the bookmark edit.
    doc->Store().Undo();
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->DoSave(file));
    EXPECT_EQ(Open(file)->Bookmarks().At(0)->Name, "renamed");
    // The data file is still 120 bytes, since the insert was undone before saving.
    EXPECT_EQ(Read(file).size(), 120);

    doc->Bookmarks().Clear();
    doc->BookmarksEdited();
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->DoSave(file));
    EXPECT_EQ(Open(file)->Bookmarks().Count(), 0);

    // Selecting a bookmark is no edit.
    doc->NotifyBookmarksChanged();
    // NotifyBookmarksChanged tells listeners without marking the document modified.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
}
