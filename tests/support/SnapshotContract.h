#pragma once
// What every store's snapshot promises, written once and run against each store:
// instantiate with INSTANTIATE_TYPED_TEST_SUITE_P(Name, SnapshotContract, Types) where each
// type has a static Make() returning a fresh std::unique_ptr<IByteStore>. Edits are made on
// the calling thread (the store's own); snapshots are read from others.
#include "document/ByteSnapshot.h"
#include "tests/support/ByteStoreContract.h"
#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>

namespace orbvane {

namespace snapshot_contract {

inline std::string All(const ByteSnapshot& s)
{
    std::string out(size_t(s.Length()), '\0');
    EXPECT_EQ(s.Read(0, s.Length(), reinterpret_cast<uint8_t*>(out.data())), s.Length());
    return out;
}

inline std::string Window(const ByteSnapshot& s, Offset at, Offset n)
{
    std::string out(size_t(std::max<Offset>(n, 0)), '\0');
    out.resize(size_t(s.Read(at, n, reinterpret_cast<uint8_t*>(out.data()))));
    return out;
}

// The byte at i of the concurrency test's content: 251 is prime, so no window repeats
// another at a power-of-two distance.
inline uint8_t Pattern(Offset i) { return uint8_t((i * 7) % 251); }

}  // namespace snapshot_contract

template <typename Maker>
class SnapshotContract : public ::testing::Test {
protected:
    std::unique_ptr<IByteStore> owned = Maker::Make();
    IByteStore& store = *owned;
};

TYPED_TEST_SUITE_P(SnapshotContract);

TYPED_TEST_P(SnapshotContract, EditsAfterASnapshotNeverChangeWhatItReads)
{
    using namespace snapshot_contract;
    IByteStore& store = this->store;
    contract::Load(store, "0123456789");
    const SnapshotPtr before = store.TakeSnapshot();
    store.OverwriteByte(0, 'x');
    store.InsertBytes(5, contract::U("ABC"), 3);
    store.DeleteRange(8, 2);
    const SnapshotPtr edited = store.TakeSnapshot();
    store.Undo();
    store.Undo();
    store.Undo();
    const SnapshotPtr undone = store.TakeSnapshot();
    contract::Load(store, "reloaded");

    // By hand: x replaces 0 (x123456789); ABC goes in before 5 (x1234ABC56789); then offsets
    // 8 and 9 ("56") go.
    const std::string table[] = {"0123456789", "x1234ABC789", "0123456789"};
    const SnapshotPtr snapshots[] = {before, edited, undone};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const ByteSnapshot& s = *snapshots[k];
        ASSERT_EQ(s.Length(), Offset(table[k].size()));
        EXPECT_EQ(All(s), table[k]);
        // Every window, clamped at the end.
        for (Offset at = 0; at <= s.Length(); ++at)
            for (Offset n = 0; n <= 12; ++n)
                ASSERT_EQ(Window(s, at, n), table[k].substr(size_t(at), size_t(n))) << at << "+" << n;
        EXPECT_EQ(Window(s, -1, 4), "");
        EXPECT_EQ(Window(s, s.Length() + 1, 4), "");
    }
    EXPECT_EQ(All(*store.TakeSnapshot()), "reloaded");
}

TYPED_TEST_P(SnapshotContract, RunsAndWindowsTellTheSameBytes)
{
    using namespace snapshot_contract;
    IByteStore& store = this->store;
    std::string all;
    for (int i = 0; i < 300000; ++i) all += char(Pattern(i));
    contract::Load(store, all);
    store.DeleteRange(1000, 5000);
    store.InsertBytes(70000, contract::U("inserted"), 8);
    all.erase(1000, 5000);
    all.insert(70000, "inserted");
    const SnapshotPtr s = store.TakeSnapshot();
    store.DeleteRange(0, store.GetLength());
    std::string runs;
    EXPECT_TRUE(s->ForEachRun(999, 70010, [&runs](const IByteStore::ByteRun& run) {
        runs.append(run.data ? std::string(reinterpret_cast<const char*>(run.data), size_t(run.count))
                             : std::string(size_t(run.count), '\0'));
        return true;
    }));
    EXPECT_EQ(runs, all.substr(999, 70010 - 999));
    std::string windows;
    EXPECT_TRUE(ForEachWindow(*s, 0, s->Length(), 4096, [&windows](const uint8_t* data, Offset n) {
        windows.append(reinterpret_cast<const char*>(data), size_t(n));
        return true;
    }));
    EXPECT_EQ(windows, all);
}

TYPED_TEST_P(SnapshotContract, OutlivesItsStore)
{
    using namespace snapshot_contract;
    contract::Load(this->store, "kept after the store is gone");
    this->store.InsertBytes(0, contract::U(">"), 1);
    const SnapshotPtr s = this->store.TakeSnapshot();
    this->owned.reset();
    EXPECT_EQ(All(*s), ">kept after the store is gone");
}

TYPED_TEST_P(SnapshotContract, ReadersOnOtherThreadsSeeTheSnapshotWhileTheUserEdits)
{
    using namespace snapshot_contract;
    IByteStore& store = this->store;
    constexpr Offset kLength = Offset(1) << 20;
    std::string all(size_t(kLength), '\0');
    for (Offset i = 0; i < kLength; ++i) all[size_t(i)] = char(Pattern(i));
    contract::Load(store, all);
    const SnapshotPtr s = store.TakeSnapshot();

    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, wrong{0};
    auto reader = [&](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> window(8192);
        while (!done.load()) {
            const Offset at = Offset(random() % uint32_t(kLength));
            const Offset n = s->Read(at, Offset(window.size()), window.data());
            for (Offset i = 0; i < n; ++i)
                if (window[size_t(i)] != Pattern(at + i)) {
                    ++wrong;
                    break;
                }
            ++reads;
        }
    };
    std::thread first(reader, 1u), second(reader, 2u);
    // The user's edits, on this thread, until the readers have read a good while beside them.
    std::mt19937 random(3);
    int edits = 0;
    const bool overlapped = test::PollUntil([&] {
        for (int k = 0; k < 20; ++k, ++edits) {
            const Offset at = Offset(random() % uint32_t(store.GetLength()));
            switch (edits % 4) {
            case 0: store.OverwriteByte(at, uint8_t(~Pattern(at))); break;
            case 1: store.InsertBytes(at, contract::U("edit"), 4); break;
            case 2: store.DeleteRange(at, std::min<Offset>(4096, store.GetLength() - at)); break;
            default: store.Undo(); break;
            }
        }
        // Each change also makes a new snapshot for the next to be taken beside the readers.
        store.TakeSnapshot();
        return reads.load() >= 2000 && edits >= 400;
    });
    done = true;
    first.join();
    second.join();
    EXPECT_TRUE(overlapped) << reads.load() << " reads beside " << edits << " edits";
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(All(*s), all);
}

REGISTER_TYPED_TEST_SUITE_P(SnapshotContract, EditsAfterASnapshotNeverChangeWhatItReads, RunsAndWindowsTellTheSameBytes,
                            OutlivesItsStore, ReadersOnOtherThreadsSeeTheSnapshotWhileTheUserEdits);

}  // namespace orbvane
