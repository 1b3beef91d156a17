/*
 * Defines a typed googletest suite that holds any IByteStore to one shared set of expectations.
 * The fixture creates a fresh store for each test, and the helpers in contract load a string, read
 * the whole content back as a string, and record listener callbacks as a compact text log. Each
 * test loads content, edits it through the store or a ByteStoreStream, and then checks the bytes,
 * the undo and redo state, the save point or the log. A test runs only if it is also named in
 * REGISTER_TYPED_TEST_SUITE_P.
 */
#pragma once
// What every byte store promises its callers, written once and run against each store:
// instantiate with INSTANTIATE_TYPED_TEST_SUITE_P(Name, ByteStoreContract, Types) where each
// type has a static Make() returning a fresh std::unique_ptr<IByteStore>.
#include "document/ByteStore.h"
#include "document/DataStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace orbvane {

namespace contract {

// Reads everything in a single GetBytes call from offset 0 to GetLength, and builds the string
// from the byte range, so zero bytes inside the content are kept.
inline std::string Content(IByteStore& store)
{
    const auto bytes = store.GetBytes(0, store.GetLength());
    return std::string(bytes.begin(), bytes.end());
}

inline void Load(IByteStore& store, const std::string& bytes)
{
    // Passes the string's raw bytes and its size; the size is converted to Offset, the store's
    // length type.
    store.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), Offset(bytes.size()));
}

inline const uint8_t* U(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

struct Recorder : IByteStoreListener {
    std::string log;
    // Maps User to 'u', Undo to 'z' and every other origin to 'y'; in the tests below a Redo is
    // the change that logs 'y'.
    static char Mark(ChangeOrigin o) { return o == ChangeOrigin::User ? 'u' : o == ChangeOrigin::Undo ? 'z' : 'y'; }
    void BytesInserted(Offset p, Offset n, ChangeOrigin o) override
    {
        // A user inserting one byte at offset 1 logs "+1:1u ", so a whole sequence of events can
        // be compared as one string.
        log += "+" + std::to_string(p) + ":" + std::to_string(n) + Mark(o) + " ";
    }
    void BytesDeleted(Offset p, Offset n, ChangeOrigin o) override
    {
        log += "-" + std::to_string(p) + ":" + std::to_string(n) + Mark(o) + " ";
    }
    void SavePointChanged(bool at) override { log += at ? "saved " : "dirty "; }
};

}  // namespace contract

template <typename Maker>
class ByteStoreContract : public ::testing::Test {
protected:
    // owned is declared before store, so it is initialised first and the reference binds to an
    // object that already exists.
    std::unique_ptr<IByteStore> owned = Maker::Make();
    IByteStore& store = *owned;
};

TYPED_TEST_SUITE_P(ByteStoreContract);

TYPED_TEST_P(ByteStoreContract, KeepsEveryByteValueAndLineEnd)
{
    IByteStore& store = this->store;
    std::string all;
    // Every byte value from 0 to 255, followed by mixed CR and LF endings, checks that the store
    // neither translates nor drops any byte.
    for (int i = 0; i < 256; ++i) all += char(i);
    all += "\r\n\n\r";
    contract::Load(store, all);
    EXPECT_EQ(store.GetLength(), Offset(all.size()));
    EXPECT_EQ(contract::Content(store), all);
    EXPECT_EQ(store.GetByteAt(0xFF), 0xFF);
    // A read outside the content, whether before it or at the length, returns 0.
    EXPECT_EQ(store.GetByteAt(-1), 0);
    EXPECT_EQ(store.GetByteAt(store.GetLength()), 0);
    EXPECT_FALSE(store.CanUndo()) << "a first load records no history";
    EXPECT_TRUE(store.IsAtSavePoint());
    LockedBuffer buffer(store);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.size())), all);
}

TYPED_TEST_P(ByteStoreContract, OperationsUndoAndRedoOneStepEach)
{
    IByteStore& store = this->store;
    contract::Load(store, "ABCDEF");
    store.OverwriteByte(0, 'x');
    const uint8_t zeros[3] = {0, 0, 0};
    store.InsertBytes(3, zeros, 3);
    store.DeleteRange(1, 1);
    store.ReplaceRange(0, 2, contract::U("!?"), 2);
    // Traced: ABCDEF, overwrite offset 0 gives xBCDEF, three zeros inserted at 3 give xBC000DEF,
    // deleting offset 1 gives xC000DEF, and replacing the first two bytes gives !?000DEF.
    EXPECT_EQ(contract::Content(store), std::string("!?\0\0\0DEF", 8));
    {
        // The contiguous view after edits in the middle (a gap buffer's gap is inside).
        LockedBuffer buffer(store);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.size())),
                  std::string("!?\0\0\0DEF", 8));
    }

    store.Undo();  // ReplaceRange is a single step
    EXPECT_EQ(contract::Content(store), std::string("xC\0\0\0DEF", 8));
    store.Undo();
    EXPECT_EQ(contract::Content(store), std::string("xBC\0\0\0DEF", 9));
    store.Undo();
    EXPECT_EQ(contract::Content(store), "xBCDEF");
    // The undone change was the insertion at offset 3, so the position is 3.
    EXPECT_EQ(store.CurrentPosition(), 3) << "the position follows the undone change";
    store.Undo();
    EXPECT_EQ(contract::Content(store), "ABCDEF");
    EXPECT_FALSE(store.CanUndo());
    store.Redo();
    EXPECT_EQ(contract::Content(store), "xBCDEF");
    // Only one of the four steps was redone, so three remain to redo.
    EXPECT_TRUE(store.CanRedo());
}

TYPED_TEST_P(ByteStoreContract, ChangesOutsideTheBytesDoNothing)
{
    IByteStore& store = this->store;
    contract::Load(store, "abc");
    // Each of these calls lies outside the content: it writes at or past the length, uses a
    // negative offset or count, inserts zero bytes, or deletes past the end (2 plus 2 is more than
    // 3).
    store.OverwriteByte(3, 'x');
    store.OverwriteByte(-1, 'x');
    store.InsertBytes(4, contract::U("x"), 1);
    store.InsertBytes(-1, contract::U("x"), 1);
    store.InsertBytes(0, contract::U("x"), 0);
    store.DeleteRange(2, 2);
    store.DeleteRange(-1, 1);
    store.DeleteRange(0, -1);
    EXPECT_EQ(contract::Content(store), "abc");
    // A rejected call also records no undo step and leaves the save point in place.
    EXPECT_FALSE(store.CanUndo());
    EXPECT_TRUE(store.IsAtSavePoint());
    store.InsertBytes(3, contract::U("d"), 1);
    EXPECT_EQ(contract::Content(store), "abcd") << "inserting at the end appends";
}

TYPED_TEST_P(ByteStoreContract, NestedUndoGroupsAreOneStep)
{
    IByteStore& store = this->store;
    contract::Load(store, "0123");
    // An inner group merges into the outer one, so the single Undo below reverts all three
    // overwrites.
    store.BeginUndoGroup();
    store.OverwriteByte(0, 'a');
    store.BeginUndoGroup();
    store.OverwriteByte(1, 'b');
    store.EndUndoGroup();
    store.OverwriteByte(2, 'c');
    store.EndUndoGroup();
    EXPECT_EQ(contract::Content(store), "abc3");
    store.Undo();
    EXPECT_EQ(contract::Content(store), "0123");
    EXPECT_FALSE(store.CanUndo());
}

TYPED_TEST_P(ByteStoreContract, ReloadIsOneUndoableStep)
{
    IByteStore& store = this->store;
    contract::Load(store, "first");
    // Unlike the first load, a load into a store that already holds content becomes an undo step.
    contract::Load(store, "second content");
    EXPECT_EQ(contract::Content(store), "second content");
    ASSERT_TRUE(store.CanUndo());
    store.Undo();
    EXPECT_EQ(contract::Content(store), "first");
}

TYPED_TEST_P(ByteStoreContract, ReportsChangesWithTheirOriginAndTheSavePoint)
{
    IByteStore& store = this->store;
    contract::Load(store, "abc");
    store.SetSavePoint();
    contract::Recorder recorder;
    store.AddListener(&recorder);
    store.InsertBytes(1, contract::U("x"), 1);
    store.DeleteRange(0, 2);
    store.Undo();
    store.Undo();
    store.Redo();
    store.RemoveListener(&recorder);
    store.Undo();
    // Traced: leaving the save point logs "dirty" before the insert; the two undos log with 'z',
    // and the second undo returns to the save point, so "saved" follows it; the redo logs with 'y'
    // and then "dirty". The last Undo, made after the listener was removed, logs nothing.
    EXPECT_EQ(recorder.log, "dirty +1:1u -0:2u +0:2z -1:1z saved +1:1y dirty ");
    EXPECT_TRUE(store.IsAtSavePoint());
}

TYPED_TEST_P(ByteStoreContract, SavePointIsLostWhenItsStateIsOverwritten)
{
    IByteStore& store = this->store;
    contract::Load(store, "abc");
    store.InsertBytes(3, contract::U("d"), 1);
    // The save point is at abcd; the Undo returns to abc, and the insertion of z discards the redo
    // step that led back to abcd.
    store.SetSavePoint();
    store.Undo();
    EXPECT_FALSE(store.IsAtSavePoint());
    store.InsertBytes(0, contract::U("z"), 1);  // the redo branch holding the saved state goes
    store.Undo();
    EXPECT_FALSE(store.IsAtSavePoint()) << "no state of the history matches the file any more";
    EXPECT_EQ(contract::Content(store), "abc");
}

TYPED_TEST_P(ByteStoreContract, StreamReadsUpToTheLastByteSeeksAndInserts)
{
    IByteStore& store = this->store;
    contract::Load(store, "0123456789");
    ByteStoreStream stream(store);
    uint8_t buf[16] = {};
    // Origin 0 counts from the start; the value this Seek returns is 10, the store's length, not
    // the new position 6.
    EXPECT_EQ(stream.Seek(6, 0), 10);
    EXPECT_EQ(stream.Read(buf, 4), 4) << "a read may end at the last byte";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "6789");
    EXPECT_EQ(stream.Read(buf, 1), 0) << "nothing past the end";
    EXPECT_EQ(stream.Read(nullptr, 1), 0);

    // Origin 2 counts back from the end, so 3 gives position 7.
    stream.Seek(3, 2);  // back from the end
    EXPECT_EQ(stream.Read(buf, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "789");
    // Origin 1 is relative to the current position, 10 here; moving 100 back is clamped to 0.
    stream.Seek(-100, 1);
    EXPECT_EQ(stream.Read(buf, 1), 1);
    EXPECT_EQ(buf[0], '0');
    stream.Seek(1000, 0);  // clamped to the length
    stream.Write(contract::U("AB"), 2);
    EXPECT_EQ(contract::Content(store), "0123456789AB");
    stream.Seek(0, 0);
    stream.Write(contract::U("<"), 1);
    EXPECT_EQ(contract::Content(store), "<0123456789AB") << "writing inserts, never overwrites";
}

TYPED_TEST_P(ByteStoreContract, LargeContentSurvivesScatteredEdits)
{
    IByteStore& store = this->store;
    // One MiB of bytes following the pattern i * 7, cut to a char, so the content is not uniform.
    std::string bytes(1 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    contract::Load(store, bytes);
    std::string expected = bytes;
    // Each edit is mirrored on expected. The delete runs after the insertion, so its offset refers
    // to the content that already includes XYZ.
    for (Offset at : {Offset(900000), Offset(10), Offset(500000), Offset(1048000)}) {
        store.InsertBytes(at, contract::U("XYZ"), 3);
        expected.insert(size_t(at), "XYZ");
        store.DeleteRange(at / 2, 5);
        expected.erase(size_t(at / 2), 5);
    }
    EXPECT_EQ(store.GetLength(), Offset(expected.size()));
    EXPECT_TRUE(contract::Content(store) == expected);
    while (store.CanUndo()) store.Undo();
    EXPECT_TRUE(contract::Content(store) == bytes);
}

TYPED_TEST_P(ByteStoreContract, LoadsFromASourceThatEndsEarlyOrFails)
{
    IByteStore& store = this->store;
    const std::string text = "0123456789";
    size_t at = 0;
    // A source that gives three bytes at a time and ends after seven: the file shrank.
    auto shrinking = [&](uint8_t* out, Offset count) -> Offset {
        // n is the smallest of 3, the requested count and what is left of the seven bytes: calls
        // give 3, 3, 1 and then 0, which ends the load.
        const size_t n = std::min<size_t>({3, size_t(count), 7 - at});
        std::copy(text.begin() + at, text.begin() + at + n, out);
        at += n;
        return Offset(n);
    };
    // LoadFrom returns the bytes actually loaded, 7, not the 10 announced.
    EXPECT_EQ(store.LoadFrom(10, shrinking), 7);
    EXPECT_EQ(contract::Content(store), "0123456");
    EXPECT_FALSE(store.CanUndo());
    EXPECT_TRUE(store.IsAtSavePoint());
    // The store is no longer empty, so it returns -1 and keeps its content.
    EXPECT_EQ(store.LoadFrom(3, shrinking), -1) << "only an empty store loads from a source";
    EXPECT_EQ(contract::Content(store), "0123456");

    // A second, empty store, because the first one already holds content.
    auto owned = TypeParam::Make();
    int calls = 0;
    // The first call writes one byte and returns 1; every later call returns -1 to signal a read
    // error.
    auto failing = [&](uint8_t* out, Offset) -> Offset { return ++calls == 1 ? (out[0] = 'x', 1) : -1; };
    EXPECT_EQ(owned->LoadFrom(5, failing), -1);
    EXPECT_EQ(owned->GetLength(), 0) << "a failed read leaves nothing half-loaded";
}

// Every TYPED_TEST_P above has to appear in this list; the order of the names does not matter.
REGISTER_TYPED_TEST_SUITE_P(ByteStoreContract, LoadsFromASourceThatEndsEarlyOrFails, KeepsEveryByteValueAndLineEnd, OperationsUndoAndRedoOneStepEach,
                            ChangesOutsideTheBytesDoNothing, NestedUndoGroupsAreOneStep, ReloadIsOneUndoableStep,
                            ReportsChangesWithTheirOriginAndTheSavePoint, SavePointIsLostWhenItsStateIsOverwritten,
                            StreamReadsUpToTheLastByteSeeksAndInserts, LargeContentSurvivesScatteredEdits);

}  // namespace orbvane
