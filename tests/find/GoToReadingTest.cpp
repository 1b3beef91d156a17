// The "Go to" dialog's reading of its text and the targets in both views.
#include "document/find/GoToReading.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orbvane;

namespace {

struct HexCase {
    const char* text;
    GoToType type;
    GoToOrigin origin;
    int64_t activeEnd;
    int64_t expectedOffset;
    bool selectsByte;
    int64_t length = 100;
};

TEST(GoTo, HexViewTargets)
{
    const HexCase cases[] = {
        {"0x0A", GoToType::Absolute, GoToOrigin::Begin, 50, 10, true},
        {"0Ah", GoToType::Absolute, GoToOrigin::Begin, 50, 10, true},
        {"10", GoToType::Absolute, GoToOrigin::Begin, 50, 10, true},
        {"1", GoToType::Relative, GoToOrigin::End, 50, 99, true},
        {"0x10", GoToType::Relative, GoToOrigin::Current, 50, 66, true},
        {"-60", GoToType::Relative, GoToOrigin::Current, 50, 0, true},  // below 0 means 0
        {"5", GoToType::Relative, GoToOrigin::Begin, 50, 5, true},
        {"100", GoToType::Absolute, GoToOrigin::Begin, 50, 100, false},  // at or past the end: caret at the end
        {"0xFFFFFFFFFF", GoToType::Absolute, GoToOrigin::Begin, 50, 100, false},
        {"-99999999999", GoToType::Absolute, GoToOrigin::Begin, 50, 0, true},
        {"2147483647", GoToType::Relative, GoToOrigin::Current, 50, 100, false},  // no overflow
        {"zz", GoToType::Absolute, GoToOrigin::Begin, 50, 0, true},            // unreadable: 0
        // Past 2^31 and 2^32 in a 5 GiB document: nothing is cut to 32 bits.
        {"0x100000010", GoToType::Absolute, GoToOrigin::Begin, 50, 0x100000010, true, 5LL << 30},
        {"80000000h", GoToType::Relative, GoToOrigin::Current, 0x100000000, 0x180000000, true, 7LL << 30},
        {"16", GoToType::Relative, GoToOrigin::End, 50, (5LL << 30) - 16, true, 5LL << 30},
        {"99999999999999999999999", GoToType::Absolute, GoToOrigin::Begin, 50, 5LL << 30, false, 5LL << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int64_t n = ReadGoToNumber(c.text, GoToFormatOf(c.text));
        const HexGoToTarget t = HexGoTo(c.type, c.origin, n, c.activeEnd, c.length);
        EXPECT_EQ(t.offset, c.expectedOffset);
        EXPECT_EQ(t.selectsByte, c.selectsByte);
    }
}

TEST(GoTo, ReadsNumbersLikeTheIntegerReader)
{
    EXPECT_EQ(GoToFormatOf("0x1"), GoToFormat::Hex0x);
    EXPECT_EQ(GoToFormatOf("1Fh"), GoToFormat::HexSuffix);
    EXPECT_EQ(GoToFormatOf("1F"), GoToFormat::Decimal);
    EXPECT_EQ(ReadGoToNumber("1F", GoToFormat::Decimal), 1);
    EXPECT_EQ(ReadGoToNumber("  -0x1f", GoToFormat::Hex0x), -31);
    EXPECT_EQ(ReadGoToNumber("0xg", GoToFormat::Hex0x), 0);
    EXPECT_EQ(ReadGoToNumber("80000000h", GoToFormat::HexSuffix), 0x80000000LL);
    EXPECT_EQ(ReadGoToNumber("-4294967296", GoToFormat::Decimal), -4294967296LL);
    EXPECT_EQ(ReadGoToNumber("0x7FFFFFFFFFFFFFFFFF", GoToFormat::Hex0x), int64_t(1) << 62) << "saturates";
    EXPECT_EQ(ReadGoToNumber("-99999999999999999999", GoToFormat::Decimal), -(int64_t(1) << 62));
    EXPECT_EQ(ReadGoToNumber("", GoToFormat::Decimal), 0);
}

TEST(GoTo, TextViewTargets)
{
    const TextGoToTarget line = TextGoTo(GoToType::Absolute, GoToOrigin::End, 25, 7, 500);
    EXPECT_TRUE(line.isLine);
    EXPECT_EQ(line.value, 25);
    EXPECT_EQ(TextGoTo(GoToType::Relative, GoToOrigin::Current, 3, 7, 500).value, 10);
    EXPECT_EQ(TextGoTo(GoToType::Relative, GoToOrigin::End, 3, 7, 500).value, 497);
    EXPECT_FALSE(TextGoTo(GoToType::Relative, GoToOrigin::Begin, 3, 7, 500).isLine);
}

}  // namespace
