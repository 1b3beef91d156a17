// The text control as the byte store: every operation, undo groups, the stream.
#include "CZqTextControl.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string Content(IByteStore& store)
{
    const auto bytes = store.GetBytes(0, store.GetLength());
    return std::string(bytes.begin(), bytes.end());
}

void Load(IByteStore& store, const std::string& bytes)
{
    store.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
}

struct Recorder : IByteStoreListener {
    std::string log;
    void BytesInserted(int32_t p, int32_t n) override { log += "+" + std::to_string(p) + ":" + std::to_string(n) + " "; }
    void BytesDeleted(int32_t p, int32_t n) override { log += "-" + std::to_string(p) + ":" + std::to_string(n) + " "; }
    void SavePointChanged(bool at) override { log += at ? "saved " : "dirty "; }
};

}  // namespace

TEST(ByteStore, KeepsEveryByteValueAndLineEnd)
{
    CZqTextControl store;
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    all += "\r\n\n\r";
    Load(store, all);
    EXPECT_EQ(store.GetLength(), int32_t(all.size()));
    EXPECT_EQ(Content(store), all);
    EXPECT_EQ(store.GetByteAt(0xFF), 0xFF);
    EXPECT_EQ(store.GetByteAt(-1), 0);
    EXPECT_EQ(store.GetByteAt(store.GetLength()), 0);
    EXPECT_FALSE(store.CanUndo()) << "a first load records no history";
    LockedBuffer buffer(store);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), size_t(buffer.size())), all);
}

TEST(ByteStore, OperationsUndoAndRedoOneStepEach)
{
    CZqTextControl store;
    Load(store, "ABCDEF");
    store.OverwriteByte(0, 'x');
    const uint8_t zeros[3] = {0, 0, 0};
    store.InsertBytes(3, zeros, 3);
    store.DeleteRange(1, 1);
    const uint8_t repl[2] = {'!', '?'};
    store.ReplaceRange(0, 2, repl, 2);
    EXPECT_EQ(Content(store), std::string("!?\0\0\0DEF", 8));

    store.Undo();  // ReplaceRange is a single step
    EXPECT_EQ(Content(store), std::string("xC\0\0\0DEF", 8));
    store.Undo();
    EXPECT_EQ(Content(store), std::string("xBC\0\0\0DEF", 9));
    store.Undo();
    EXPECT_EQ(Content(store), "xBCDEF");
    EXPECT_EQ(store.CurrentPosition(), 3) << "the position follows the undone change";
    store.Undo();
    EXPECT_EQ(Content(store), "ABCDEF");
    EXPECT_FALSE(store.CanUndo());
    store.Redo();
    EXPECT_EQ(Content(store), "xBCDEF");
    EXPECT_TRUE(store.CanRedo());
}

TEST(ByteStore, NestedUndoGroupsAreOneStep)
{
    CZqTextControl store;
    Load(store, "0123");
    store.BeginUndoGroup();
    store.OverwriteByte(0, 'a');
    store.BeginUndoGroup();
    store.OverwriteByte(1, 'b');
    store.EndUndoGroup();
    store.OverwriteByte(2, 'c');
    store.EndUndoGroup();
    EXPECT_EQ(Content(store), "abc3");
    store.Undo();
    EXPECT_EQ(Content(store), "0123");
    EXPECT_FALSE(store.CanUndo());
}

TEST(ByteStore, ReloadIsOneUndoableStep)
{
    CZqTextControl store;
    Load(store, "first");
    Load(store, "second content");
    EXPECT_EQ(Content(store), "second content");
    ASSERT_TRUE(store.CanUndo());
    store.Undo();
    EXPECT_EQ(Content(store), "first");
}

TEST(ByteStore, ReportsChangesAndSavePoint)
{
    CZqTextControl store;
    Load(store, "abc");
    store.SetSavePoint();
    Recorder recorder;
    store.AddListener(&recorder);
    const uint8_t x = 'x';
    store.InsertBytes(1, &x, 1);
    store.DeleteRange(0, 2);
    store.Undo();
    store.Undo();
    store.RemoveListener(&recorder);
    EXPECT_EQ(recorder.log, "dirty +1:1 -0:2 +0:2 -1:1 saved ");
    EXPECT_TRUE(store.IsAtSavePoint());
}

TEST(DataStream, ReadsUpToTheLastByteSeeksAndInserts)
{
    CZqTextControl store;
    Load(store, "0123456789");
    IDataStream& stream = store;
    uint8_t buf[16] = {};
    EXPECT_EQ(stream.Seek(6, 0), 10);
    EXPECT_EQ(stream.Read(buf, 4), 4) << "a read may end at the last byte";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "6789");
    EXPECT_EQ(stream.Read(buf, 1), 0) << "nothing past the end";
    EXPECT_EQ(stream.Read(nullptr, 1), 0);

    stream.Seek(3, 2);  // back from the end
    EXPECT_EQ(stream.Read(buf, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "789");
    stream.Seek(-100, 1);
    EXPECT_EQ(stream.Read(buf, 1), 1);
    EXPECT_EQ(buf[0], '0');
    stream.Seek(1000, 0);  // clamped to the length
    stream.Write(reinterpret_cast<const uint8_t*>("AB"), 2);
    EXPECT_EQ(Content(store), "0123456789AB");
    stream.Seek(0, 0);
    stream.Write(reinterpret_cast<const uint8_t*>("<"), 1);
    EXPECT_EQ(Content(store), "<0123456789AB") << "writing inserts, never overwrites";
}
