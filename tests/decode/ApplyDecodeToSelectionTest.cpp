// Applying an operation to a document's selection: the result replaces the selected bytes as
// one undo step under the document's lock and becomes the new selection.
#include "decode/ApplyDecodeToSelection.h"
#include "decode/DecodeKey.h"
#include "decode/DecodeOperation.h"
#include "tests/support/InMemoryByteStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace orbvane;

namespace {

// Each case runs on a fresh store and is undone at the end, so the single undo step must restore
// the original text exactly.
TEST(ApplyDecodeToSelection, ReplacesSelectionAsOneUndoStepAndSelectsResult)
{
    const struct {
        const char* name;
        std::string document;
        int32_t start, end;
        int operation;
        const char* key;
        std::string expected;
        int32_t selectedStart, selectedEnd;
    } cases[] = {
        {"same length", "xxABCyy", 2, 5, DecodeXor, "0x20", "xxabcyy", 2, 5},
        {"grows", "xxabcyy", 2, 5, DecodeComputeMd5, "", "xx900150983cd24fb0d6963f7d28e17f72yy", 2, 34},
        {"shrinks", "<QUJD>", 1, 5, DecodeBase64, "", "<ABC>", 1, 4},
        {"selection given backwards", "xxABCyy", 5, 2, DecodeInvert, "", "xx@AByy", 2, 5},
        {"selection past the end is clamped", "xxAz", 2, 99, DecodeAsciiToHex, "", "xx417A", 2, 6},
        {"whole document", "414", 0, 3, DecodeHexToAscii, "", std::string("A\x04", 2), 0, 2},
    };
    // Worked ends: 'grows' replaces 3 bytes with 32 hex digits, so the selection becomes 2 to 34.
    // The backwards 5,2 is taken as 2 to 5. End 99 is clamped to 4, and the two bytes there become
    // four hex digits, so 2 to 6.
    for (const auto& c : cases) {
        InMemoryByteStore store(c.document);
        const DecodeApplyOutcome outcome = ApplyDecodeToSelection(store, c.start, c.end, c.operation, ParseDecodeKey(c.key));
        EXPECT_TRUE(outcome.changed) << c.name;
        EXPECT_EQ(outcome.error, "") << c.name;
        EXPECT_EQ(store.Text(), c.expected) << c.name;
        EXPECT_EQ(outcome.selectionStart, c.selectedStart) << c.name;
        EXPECT_EQ(outcome.selectionEnd, c.selectedEnd) << c.name;
        // The delete and the insert count as one undo step.
        EXPECT_EQ(store.UndoSteps(), 1) << c.name;
        store.Undo();
        EXPECT_EQ(store.Text(), c.document) << c.name;
    }
}

// When nothing is produced there is no edit and no undo step; only the zlib case reports an error,
// and the others fail silently.
TEST(ApplyDecodeToSelection, ChangesNothingWhenNothingIsProduced)
{
    const struct {
        const char* name;
        int32_t start, end;
        int operation;
        const char* key;
        const char* error;
    } cases[] = {
        {"empty selection", 3, 3, DecodeInvert, "", ""},
        {"keyed operation without key", 0, 6, DecodeXor, "", ""},
        {"unusable key", 0, 6, DecodeAdd, "0xZZ", ""},
        {"unknown operation", 0, 6, 42, "", ""},
        {"inflate of plain text", 0, 6, DecodeInflate, "", "ZLib Error: data error"},
    };
    for (const auto& c : cases) {
        // Each case starts from the same text, so a failed case cannot leave changes behind for
        // the next.
        InMemoryByteStore store("plain text");
        const DecodeApplyOutcome outcome = ApplyDecodeToSelection(store, c.start, c.end, c.operation, ParseDecodeKey(c.key));
        EXPECT_FALSE(outcome.changed) << c.name;
        EXPECT_EQ(outcome.error, c.error) << c.name;
        EXPECT_EQ(store.Text(), "plain text") << c.name;
        EXPECT_EQ(store.UndoSteps(), 0) << c.name;
    }
}

// A result that must not be taken at face value is applied, and the warning goes with it.
TEST(ApplyDecodeToSelection, AppliesAResultWithAWarningAndKeepsTheWarning)
{
    // zlib.compress(b"The quick brown fox jumps over the lazy dog. " * 4, 9)[:12]: Python's
    // zlib.decompressobj().decompress() gives b"The quick".
    const std::string cut("\x78\xDA\x0B\xC9\x48\x55\x28\x2C\xCD\x4C\xCE\x56", 12);
    // The cut stream sits at 1 to 13 between '<' and '>', so only it is selected and the brackets
    // show that nothing else was touched.
    InMemoryByteStore store("<" + cut + ">");
    const DecodeApplyOutcome inflated = ApplyDecodeToSelection(store, 1, 13, DecodeInflate, {});
    EXPECT_TRUE(inflated.changed);
    EXPECT_EQ(inflated.error, "");
    EXPECT_EQ(inflated.warning, "The compressed data ends before the end of its stream: the result holds the 9 "
                                "bytes decoded up to there.");
    EXPECT_EQ(store.Text(), "<The quick>");

    InMemoryByteStore prose("QUJD, surely?");
    const DecodeApplyOutcome decoded = ApplyDecodeToSelection(prose, 0, 13, DecodeBase64, {});
    EXPECT_TRUE(decoded.changed);
    // Of the 13 characters, ',', ' ' and '?' are skipped, and so are the 2 letters after the two
    // full groups of 'QUJDsurely', which makes 5.
    EXPECT_EQ(decoded.warning, "Base64 skipped 5 characters that are not Base64 (line breaks aside).");
}

// onChange runs inside each edit while another thread tries the lock without waiting, so a held
// lock shows that the edit ran under it.
TEST(ApplyDecodeToSelection, EditsUnderTheDocumentLock)
{
    InMemoryByteStore store("xxABCyy");
    int changes = 0, lockedChanges = 0;
    store.onChange = [&] {
        ++changes;
        bool free = false;
        // The probe needs its own thread: a try_lock from the editing thread would not show
        // whether others are kept out.
        std::thread other([&] {
            free = store.Lock().try_lock_for(std::chrono::milliseconds(0));
            // Releases at once, so the probe never holds the lock against the edit.
            if (free) store.Lock().unlock();
        });
        other.join();
        // Counts 1 when the probe found the lock held.
        lockedChanges += !free;
    };
    ASSERT_TRUE(ApplyDecodeToSelection(store, 2, 5, DecodeInvert, {}).changed);
    EXPECT_EQ(changes, 2);  // delete, then insert
    EXPECT_EQ(lockedChanges, changes);
    // After the call the lock is free again.
    EXPECT_TRUE(store.Lock().try_lock_for(std::chrono::milliseconds(0)));
    store.Lock().unlock();
}

// %2551 becomes %51 on the first pass and Q on the second, giving QUJD, which Base64 turns into
// ABC; each pass takes the previous outcome's selection.
TEST(ApplyDecodeToSelection, ResultIsSelectedSoItCanBeDecodedAgain)
{
    InMemoryByteStore store("--%2551%2555%254A%2544--");
    DecodeApplyOutcome first = ApplyDecodeToSelection(store, 2, 22, DecodeJavaScriptEscapes, {});
    ASSERT_TRUE(first.changed);
    EXPECT_EQ(store.Text(), "--%51%55%4A%44--");
    DecodeApplyOutcome second = ApplyDecodeToSelection(store, first.selectionStart, first.selectionEnd, DecodeJavaScriptEscapes, {});
    ASSERT_TRUE(second.changed);
    DecodeApplyOutcome third = ApplyDecodeToSelection(store, second.selectionStart, second.selectionEnd, DecodeBase64, {});
    ASSERT_TRUE(third.changed);
    EXPECT_EQ(store.Text(), "--ABC--");
    // 5 is the start, 2, plus the three bytes of ABC.
    EXPECT_EQ(third.selectionEnd, 5);
    // Three undos, one for each application, restore the starting text.
    store.Undo();
    store.Undo();
    store.Undo();
    EXPECT_EQ(store.Text(), "--%2551%2555%254A%2544--");
}

} // namespace
