// The headless store as a piece table: edits anywhere agree with a plain model, a mapped
// file is shown in place and survives being truncated underneath, and a file past 4 GiB
// opens, edits, undoes and saves through the document.
#include "document/ByteSnapshot.h"
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/StoreChoice.h"
#include "tests/support/ByteStoreContract.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbvane;

namespace {

// Factory the typed contract suite calls for each fresh store; every store it makes maps loaded
// files rather than copying them.
struct MakeMapped {
    static std::unique_ptr<IByteStore> Make()
    {
        return std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map);
    }
};

std::string Content(IByteStore& store) { return contract::Content(store); }

// Reads the whole store through a LockedBuffer as one span of data() and size() bytes, so it
// checks the gathered form against the model, where Content checks the run-by-run form.
std::string Contiguous(IByteStore& store)
{
    LockedBuffer buffer(store);
    return std::string(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.size()));
}

// Concatenates what ForEachRun hands out for [start, end); a run with null data stands for count
// zero bytes, so the result compares directly with a substring of the model. Returning true from
// the callback keeps the walk going.
std::string Runs(IByteStore& store, Offset start, Offset end)
{
    std::string out;
    store.ForEachRun(start, end, [&out](const IByteStore::ByteRun& run) {
        if (run.data)
            out.append(reinterpret_cast<const char*>(run.data), size_t(run.count));
        else
            out.append(size_t(run.count), '\0');
        return true;
    });
    return out;
}

// Writes bytes at an offset of a file, growing it (sparsely) as needed.
void WriteAt(const QString& path, Offset at, const std::string& bytes)
{
    // No O_TRUNC, so bytes outside the written range stay; a pwrite past the end grows the file
    // and leaves the gap unwritten, which is how the sparse files below are built.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(at)), ssize_t(bytes.size()));
    ::close(fd);
}

// Returns fewer bytes than asked when the file ends early, and an empty string when open fails; a
// failing pread (negative result) is clamped to zero length.
std::string ReadAt(const QString& path, Offset at, size_t count)
{
    std::string out(count, '\0');
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return {};
    out.resize(size_t(std::max<ssize_t>(0, ::pread(fd, out.data(), count, off_t(at)))));
    ::close(fd);
    return out;
}

// Prompts that never block: write protection is never removed, no save-as path is given, and each
// error message is collected so a test can count and read them.
struct QuietPrompts : IDocumentPrompts {
    QStringList errors;
    bool AskRemoveWriteProtection(const QString&) override { return false; }
    QString AskSaveAsPath(const QString&) override { return {}; }
    void ShowError(const QString& message) override { errors << message; }
};

}  // namespace

// Runs the shared store contract against the mapping store.
INSTANTIATE_TYPED_TEST_SUITE_P(Mapped, ByteStoreContract, ::testing::Types<MakeMapped>);

TEST(PieceStore, RandomEditsUndoAndRedoAgreeWithAPlainModel)
{
    // Every operation on the store and on a string side by side; the histories are replayed
    // backwards and forwards and compared at each step.
    std::mt19937 random(20);
    HeadlessByteStore store;
    // 5000 random lowercase letters; insertions and overwrites use capitals, digits and
    // "<replaced>", so misplaced bytes stand out.
    std::string start(5000, '\0');
    for (char& c : start) c = char('a' + random() % 26);
    contract::Load(store, start);
    std::vector<std::string> states{start};
    std::string model = start;
    for (int step = 0; step < 4000; ++step) {  // enough runs to fill several blocks
        const Offset length = Offset(model.size());
        // The offset may equal the length, so insertions and replacements at the very end are
        // covered.
        const Offset at = Offset(random() % (model.size() + 1));
        // Delete and overwrite need a byte at the offset; when at == length they fall through to
        // the replace branch, which then replaces zero bytes and so appends.
        const int kind = int(random() % 4);
        if (kind == 0) {
            std::string bytes(size_t(1 + random() % 40), '\0');
            for (char& c : bytes) c = char('A' + random() % 26);
            store.InsertBytes(at, reinterpret_cast<const uint8_t*>(bytes.data()), Offset(bytes.size()));
            model.insert(size_t(at), bytes);
        } else if (kind == 1 && at < length) {
            // Clamped so the deletion never runs past the end.
            const Offset n = std::min<Offset>(Offset(1 + random() % 30), length - at);
            store.DeleteRange(at, n);
            model.erase(size_t(at), size_t(n));
        } else if (kind == 2 && at < length) {
            store.OverwriteByte(at, uint8_t('0' + step % 10));
            model[size_t(at)] = char('0' + step % 10);
        } else {
            // The count may be zero, making the replacement a pure insertion.
            const Offset n = std::min<Offset>(Offset(random() % 20), length - at);
            store.ReplaceRange(at, n, contract::U("<replaced>"), 10);
            model.replace(size_t(at), size_t(n), "<replaced>");
        }
        // states[i] is the content after i undo steps; a state is pushed only when UndoSteps grew
        // to states.size(), e.g. after the first insert UndoSteps is 1 and states holds one entry,
        // so the new content becomes states[1].
        if (size_t(store.UndoSteps()) == states.size())
            states.push_back(model);  // one undo step per operation that changed the store
        ASSERT_EQ(store.GetLength(), Offset(model.size())) << "step " << step;
        // Every 50 steps: full content, a random range through the run walk, and one byte, where
        // an offset equal to the length must read as 0.
        if (step % 50 == 0) {
            ASSERT_EQ(Content(store), model) << "step " << step;
            const Offset a = Offset(random() % (model.size() + 1)), b = Offset(random() % (model.size() + 1));
            EXPECT_EQ(Runs(store, std::min(a, b), std::max(a, b)), model.substr(size_t(std::min(a, b)), size_t(std::abs(b - a))));
            EXPECT_EQ(store.GetByteAt(a), a < Offset(model.size()) ? uint8_t(model[size_t(a)]) : 0);
        }
    }
    EXPECT_EQ(Content(store), model);
    // Over 1024 runs proves the edits spilled past one block of runs.
    EXPECT_GT(store.RunCount(), 1024u) << "more runs than one block holds";
    // Walks back from the last state, comparing after each undo with the state before it, until no
    // undo is left.
    for (size_t i = states.size() - 1; i > 0; --i) {
        store.Undo();
        ASSERT_EQ(Content(store), states[i - 1]) << "undo to state " << i - 1;
    }
    EXPECT_FALSE(store.CanUndo());
    // With every edit undone, the cut pieces must have been joined back into at most one run.
    EXPECT_LE(store.RunCount(), 1u) << "undoing every edit joins the runs it cut";
    for (size_t i = 1; i < states.size(); ++i) {
        store.Redo();
        ASSERT_EQ(Content(store), states[i]) << "redo to state " << i;
    }
    EXPECT_EQ(Contiguous(store), model);
    // An edit after Contiguous has gathered the bytes must still land in the right place.
    store.InsertBytes(3, contract::U("!"), 1);  // edits after gathering cut the gathered run
    model.insert(3, "!");
    EXPECT_EQ(Content(store), model);
}

TEST(PieceStore, TypingExtendsOneRunAndLargeDeletesKeepNoCopy)
{
    HeadlessByteStore store;
    contract::Load(store, std::string(1 << 20, 'x'));
    // Each byte goes right after the previous typed one, so the run count stays 3: the x's before,
    // the typed run, and the x's after.
    for (int i = 0; i < 1000; ++i)
        store.InsertBytes(500 + i, contract::U("t"), 1);
    EXPECT_EQ(store.RunCount(), 3u) << "consecutive typed bytes form one run";
    // Though the run is shared, each typed byte is still its own undo step.
    EXPECT_EQ(store.UndoSteps(), 1000);

    // A deletion of the whole content and its undo, many times: the history holds runs, so
    // the steps cost no copy of the bytes (a byte copy per step would be a gigabyte here).
    for (int i = 0; i < 1000; ++i) {
        // Deleting everything and undoing it a thousand times must keep the content intact; the
        // length check below catches a history that lost or doubled runs.
        store.DeleteRange(0, store.GetLength());
        store.Undo();
    }
    EXPECT_EQ(store.GetLength(), (1 << 20) + 1000);
    // Offset 499 is the last x before the typing began at 500, then two typed bytes.
    EXPECT_EQ(store.GetBytes(499, 502), (std::vector<uint8_t>{'x', 't', 't'}));
}

TEST(PieceStore, MappedFileIsShownInPlaceAndATruncatedFileReadsAsZeros)
{
    TempDir dir;
    const QString path = dir.file("mapped.bin");
    std::string bytes(3 * 65536, '\0');
    // Byte i is i*7 truncated to a char, so a read from a wrong offset shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    WriteAt(path, 0, bytes);

    HeadlessByteStore store(HeadlessByteStore::FileLoading::Map);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    std::string error;
    // The length is passed in rather than read from the descriptor; error is filled on failure.
    ASSERT_TRUE(store.LoadFile(fd, Offset(bytes.size()), &error)) << error;
    ::close(fd);  // the mapping outlives the descriptor
    EXPECT_EQ(Content(store), bytes);
    // A freshly mapped file is one run and leaves nothing to undo.
    EXPECT_EQ(store.RunCount(), 1u);
    EXPECT_FALSE(store.CanUndo());

    // Another program cuts the file short: the vanished pages read as zeros, no signal ends us.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 4096), 0);
    // These last 8 bytes lie beyond the new end of the file.
    const std::vector<uint8_t> tail = store.GetBytes(Offset(bytes.size()) - 8, Offset(bytes.size()));
    EXPECT_EQ(tail, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(store.GetByteAt(100), uint8_t(100 * 7)) << "pages the file still has are its own";
    // The store reports that some of its mapped bytes are gone.
    EXPECT_TRUE(store.LostFileBytes());
}

TEST(PieceStore, ASnapshotOfAMappedFileTellsItsHolesAndFilePlacesAndCopiesNothing)
{
    // A sparse file: data at 0 and at 1 MiB, a hole between (where the file system keeps one).
    TempDir dir;
    const QString path = dir.file("sparse.bin");
    WriteAt(path, 0, std::string(4096, 'h'));
    // Together with the first write, this leaves the file 1 MiB + 4096 bytes long with an
    // unwritten gap from 4096 to 1 MiB.
    WriteAt(path, Offset(1) << 20, std::string(4096, 't'));
    const Offset length = (Offset(1) << 20) + 4096;
    HeadlessByteStore store(HeadlessByteStore::FileLoading::Map);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    std::string error;
    ASSERT_TRUE(store.LoadFile(fd, length, &error)) << error;
    ::close(fd);
    // After this the content starts "hhABhh".
    store.InsertBytes(2, contract::U("AB"), 2);
    const SnapshotPtr snapshot = store.TakeSnapshot();
    store.DeleteRange(0, store.GetLength());  // the store moves on; the snapshot does not

    Offset holes = 0, fromFile = 0, total = 0;
    std::string head;
    // ForEachRun on a snapshot returns whether the walk completed; runs with null data are holes,
    // runs with fd >= 0 name a place in the file.
    ASSERT_TRUE(snapshot->ForEachRun(0, snapshot->Length(), [&](const IByteStore::ByteRun& run) {
        if (!run.data)
            holes += run.count;
        if (run.fd >= 0)
            fromFile += run.count;
        // Collects the first 8 data bytes, cutting the run that crosses the eighth.
        if (total < 8 && run.data)
            head.append(reinterpret_cast<const char*>(run.data), size_t(std::min<Offset>(run.count, 8 - total)));
        total += run.count;
        return true;
    }));
    // The two inserted bytes are the only difference from the file's length.
    EXPECT_EQ(total, length + 2);
    EXPECT_EQ(head.substr(0, 6), "hhABhh");
    EXPECT_GT(fromFile, 0) << "runs of the file say where they lie in it";
    std::string tail(8, '\0');
    // The last 8 bytes are the end of the "t" block at 1 MiB, shifted by the insertion.
    ASSERT_EQ(snapshot->Read(length + 2 - 8, 8, reinterpret_cast<uint8_t*>(tail.data())), 8);
    EXPECT_EQ(tail, "tttttttt");
    std::string middle(4, 'x');
    // Offset 500000 lies in the gap, still a gap after the 2-byte shift, so it reads as zeros
    // whether or not the file system reported a hole.
    ASSERT_EQ(snapshot->Read(500000, 4, reinterpret_cast<uint8_t*>(middle.data())), 4);
    EXPECT_EQ(middle, std::string(4, '\0'));
    // Some file systems report no holes; then holes stays 0 and the test only logs it.
    if (holes == 0)
        GTEST_LOG_(INFO) << "this file system told no holes";
}

TEST(PieceStore, SavingAFileCutShortUnderTheDocumentSaysSo)
{
    TempDir dir;
    const QString path = dir.write("cut.bin", QByteArray(3 * 65536, 'a'));
    QuietPrompts prompts;
    CZqDocument document(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
    document.SetPrompts(&prompts);
    ASSERT_TRUE(document.OnOpenDocument(path));
    // Leaves one of the three 64 KiB blocks.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 65536), 0);
    const QString copy = dir.file("copy.bin");
    // The save still succeeds but reports exactly one error about the shortened file.
    ASSERT_TRUE(document.DoSave(copy));
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains("cut the file short")) << prompts.errors[0].toStdString();
    EXPECT_EQ(QFile(copy).size(), 3 * 65536) << "the document's length, what the user saw";
    // Offset 65535 is the last surviving 'a'; 65536 is the first lost byte, saved as zero.
    EXPECT_EQ(ReadAt(copy, 65536 - 1, 2), std::string("a\0", 2));
}

TEST(PieceStore, ReloadingAMappedFileIsOneUndoStep)
{
    TempDir dir;
    const QString first = dir.write("a", "first content"), second = dir.write("b", "second");
    HeadlessByteStore store(HeadlessByteStore::FileLoading::Map);
    std::string error;
    for (const QString& path : {first, second}) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        // The second load goes into a store that already holds the first file.
        ASSERT_TRUE(store.LoadFile(fd, QFile(path).size(), &error)) << error;
        ::close(fd);
    }
    EXPECT_EQ(Content(store), "second");
    // Undoing the second load brings back the first file, and nothing earlier remains.
    store.Undo();
    EXPECT_EQ(Content(store), "first content");
    EXPECT_FALSE(store.CanUndo());
}

TEST(LargeDocument, FourGibibyteFileOpensEditsUndoesSavesAndReopens)
{
    // A sparse file past 2^32 bytes with marks at a few offsets; only touched pages cost memory.
    TempDir dir;
    const QString path = dir.file("large.bin");
    // 4 GiB plus 64 KiB, so offsets need more than 32 bits.
    const Offset size = (Offset(4) << 30) + 65536;
    // Marks straddle 2^31 and 2^32, where a 32-bit or signed 32-bit offset would go wrong.
    const std::vector<std::pair<Offset, std::string>> marks = {
        {0, "head"}, {(Offset(1) << 31) - 2, "across2G"}, {(Offset(1) << 32) - 3, "across4G"},
        {size - 4, "tail"}};
    // One byte at the last offset sets the length without filling the rest.
    WriteAt(path, size - 1, std::string(1, '\0'));
    for (const auto& [at, text] : marks) WriteAt(path, at, text);

    QuietPrompts prompts;
    CZqDocument document(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
    document.SetPrompts(&prompts);
    ASSERT_TRUE(document.OnOpenDocument(path)) << document.LastError().toStdString();
    IByteStore& store = document.Store();
    ASSERT_EQ(store.GetLength(), size);
    for (const auto& [at, text] : marks) {
        const auto got = store.GetBytes(at, at + Offset(text.size()));
        EXPECT_EQ(std::string(got.begin(), got.end()), text) << "at " << at;
    }

    // An edit at 3.5 GiB, an insertion near the start, a deletion across the 4 GiB line.
    const Offset at = (Offset(7) << 29);
    // 7 << 29 is 3.5 GiB.
    store.OverwriteByte(at, 0xAB);
    // Everything after offset 1 moves up by 2, so the overwritten byte is now at at + 2 and
    // "across4G" starts at 2^32 - 1.
    store.InsertBytes(1, contract::U("++"), 2);
    // Removes "acro" of "across4G", leaving "ss4G" at 2^32 - 1; the length becomes size + 2 - 4 =
    // size - 2.
    store.DeleteRange((Offset(1) << 32) - 1, 4);
    EXPECT_EQ(store.GetLength(), size - 2);
    EXPECT_EQ(store.GetByteAt(at + 2), 0xAB);
    EXPECT_TRUE(document.IsModified());
    // Undoing only the deletion gives back its 4 bytes: size + 2.
    store.Undo();
    EXPECT_EQ(store.GetLength(), size + 2);
    store.Redo();

    // Saves over the very file the store maps.
    ASSERT_TRUE(document.DoSave(path)) << document.LastError().toStdString();
    EXPECT_FALSE(document.IsModified());
    // The store still shows the old file's pages: they must be what they were.
    EXPECT_EQ(store.GetByteAt(at + 2), 0xAB);
    // The old "tail" at size - 4 now sits at size - 6 after the net 2-byte shrink.
    EXPECT_EQ(store.GetBytes(size - 6, size - 2), (std::vector<uint8_t>{'t', 'a', 'i', 'l'}));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(Offset(st.st_size), size - 2);
    EXPECT_EQ(ReadAt(path, 0, 6), std::string("h++ead"));
    EXPECT_EQ(ReadAt(path, at + 2, 1), std::string(1, char(0xAB)));
    // Offset 2^32 - 2 holds the zero from original 2^32 - 4, followed by the "ss4G" that survived
    // the deletion.
    EXPECT_EQ(ReadAt(path, (Offset(1) << 32) - 2, 5), std::string("\0ss4G", 5)) << "around the cut";
    EXPECT_EQ(ReadAt(path, size - 6, 4), std::string("tail"));

    // A fresh document reads the saved file from disk, not from the first store's state.
    CZqDocument reopened(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    EXPECT_EQ(reopened.Store().GetLength(), size - 2);
    EXPECT_EQ(reopened.Store().GetByteAt(at + 2), 0xAB);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
}

TEST(StoreChoice, SizeAndContentPickTheStore)
{
    // Each row gives a file size and the view its content was sniffed as, and the store that must
    // be chosen; the rows sit on both sides of each limit.
    struct Case {
        Offset size;
        ViewMode sniffed;
        StoreKind kind;
    } cases[] = {
        {1000, ViewMode::Text, StoreKind::StyledText},
        {kStyledUpTo, ViewMode::Text, StoreKind::StyledText},
        {kStyledUpTo + 1, ViewMode::Text, StoreKind::PlainText},  // no colouring for big text
        {1000, ViewMode::Hex, StoreKind::PlainText},              // binary needs no styles
        {kMappedBinaryAbove, ViewMode::Hex, StoreKind::PlainText},
        {kMappedBinaryAbove + 1, ViewMode::Hex, StoreKind::Mapped},
        {kMappedAbove, ViewMode::Text, StoreKind::PlainText},
        {kMappedAbove + 1, ViewMode::Text, StoreKind::Mapped},
        {Offset(1) << 40, ViewMode::Text, StoreKind::Mapped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStore(c.size, c.sniffed), c.kind) << c.size << " " << ViewModeName(c.sniffed);
}
