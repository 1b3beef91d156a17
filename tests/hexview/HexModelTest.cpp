/*
 * Tests three things: the selection rule for Shift extension from an anchor, the grouping of bytes
 * into the runs a double click picks, and the blank-separated hex text placed on the clipboard.
 */
#include "hexview/ByteRuns.h"
#include "hexview/HexClipboardText.h"
#include "hexview/HexSelection.h"
#include "tests/support/InMemoryByteStore.h"

#include <gtest/gtest.h>

using namespace orbvane;

TEST(HexSelection, ShiftExtensionKeepsTheAnchorByteSelected)
{
    struct Case {
        int64_t B;
        int64_t Start, End;
        bool Forward;
    } cases[] = {
        {11, 10, 11, true},   // Shift+Right from anchor 10
        {9, 9, 11, false},    // Shift+Left from anchor 10
        {26, 10, 26, true},   // Shift+Down
        {0, 0, 11, false},    // Ctrl+Shift+Home
        {500, 10, 100, true}, // limited to the length
    };
    for (const Case& c : cases) {
        HexSelection s;
        // Each case starts from a caret at 10 in a 100-byte document. Extending right gives [10,
        // B) and extending left gives [B, 11), so byte 10 stays inside; a B past the length is cut
        // to 100.
        s.Collapse(10);
        s.ExtendTo(c.B, 100);
        SCOPED_TRACE(c.B);
        EXPECT_EQ(s.Start, c.Start);
        EXPECT_EQ(s.End, c.End);
        EXPECT_EQ(s.Forward, c.Forward);
        EXPECT_EQ(s.Anchor, 10);
    }
}

TEST(ByteRuns, DoubleClickRuns)
{
    // Indices 2 to 6 hold letters, 0-1 and 7-10 hold zeros, 11 holds 0xFF and 12 is the last byte,
    // so each run ends at a byte of another kind or at the end of the document.
    std::vector<uint8_t> bytes = {0, 0, 'H', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0xFF, 'a'};
    InMemoryByteStore store(bytes);
    struct Case {
        int64_t At, Start, End;
    } cases[] = {{4, 2, 7}, {2, 2, 7}, {6, 2, 7}, {0, 0, 2}, {9, 7, 11}, {11, 11, 12}, {12, 12, 13}};
    for (const Case& c : cases) {
        const ByteRun run = FindByteRun(store, c.At);
        EXPECT_EQ(run.Start, c.Start) << c.At;
        EXPECT_EQ(run.End, c.End) << c.At;
    }
}

TEST(ByteRuns, LongRunsCrossReadChunks)
{
    std::vector<uint8_t> bytes(20000, 0x41);
    bytes[3] = 0;
    bytes[15000] = 0;
    InMemoryByteStore store(bytes);
    // The run around 9000 reaches back to byte 4 and forward to 15000, 10996 bytes, so the search
    // cannot stop after a short read in either direction.
    const ByteRun run = FindByteRun(store, 9000);
    EXPECT_EQ(run.Start, 4);
    EXPECT_EQ(run.End, 15000);
}

TEST(HexClipboardText, DigitsWithSingleBlanks)
{
    const uint8_t mz[] = {0x4D, 0x5A, 0x90};
    EXPECT_EQ(HexText(mz, 3), QByteArray("4D 5A 90"));
    // A single byte gets no blank, and a length of zero gives an empty array.
    EXPECT_EQ(HexText(mz, 1), QByteArray("4D"));
    EXPECT_TRUE(HexText(mz, 0).isEmpty());
}
