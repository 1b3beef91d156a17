// A numeric value row: narrowing to its size, the range that leaves it unchanged, and the
// texts of either number format.
#include "values/ValueRows.h"

#include <gtest/gtest.h>

using namespace orbvane;

TEST(ValueNumber, NarrowsToItsSizeAndKeepsItsTextOutsideItsRange)
{
    struct Case {
        bool isUnsigned;
        int size;
        int64_t minimum, maximum;
        int64_t value;
        bool hex;
        bool accepted;
        const char* text;  // after a first SetNumber(7) and then this one
    } cases[] = {
        {true, 1, 0, 255, 0x1FF, false, true, "255"},            // the low 8 bits
        {true, 2, 0, 65535, 0x12345, false, true, "9029"},       // the low 16 bits: 2345h
        {true, 4, 0, 4294967295LL, 0x1FFFFFFFFLL, false, false, "7"},  // a 4-byte row is not narrowed
        {false, 1, -128, 127, 0xFF, false, true, "-1"},           // sign-extended
        {false, 2, -32768, 32767, 0x8000, true, true, "8000h"},  // hex shows the row's own 16 bits
        {false, 2, 0, 100, 0xFFFF, false, false, "7"},            // -1 is below the minimum
        {true, 1, 10, 20, 5, false, false, "7"},
        {true, 8, 0, -1, -1, true, true, "FFFFFFFFFFFFFFFFh"},    // unsigned range: -1 is the top
        {true, 2, 0, 65535, 0x8664, true, true, "8664h"},         // never sign-extended
        {false, 4, INT32_MIN, INT32_MAX, 0xFFFFFFFF, false, true, "-1"},
        {false, 4, INT32_MIN, INT32_MAX, 0xFFFFFFFF, true, true, "FFFFFFFFh"},
        {true, 8, 0, -1, -1, false, true, "18446744073709551615"},
    };
    for (const Case& c : cases) {
        ValueNumber row;
        row.SetUnsigned(c.isUnsigned);
        row.SetSize(c.size);
        row.SetMaximum(127);
        ASSERT_TRUE(row.SetNumber(7, false));
        row.SetMinimum(c.minimum);
        row.SetMaximum(c.maximum);
        EXPECT_EQ(row.SetNumber(c.value, c.hex), c.accepted) << c.value;
        EXPECT_EQ(row.Text(), c.text) << "value " << c.value << " size " << c.size;
    }
}
