// Every value row against Python: the expected texts below were printed by a script over
// the same bytes with struct.unpack ('<'/'>' b B h H i I q Q f d), datetime (FILETIME as
// datetime(1601,1,1) + timedelta(microseconds=t//10) with the 100 ns digit appended, Unix time
// from 1970, DOS fields through datetime.date/time, "invalid" where they raise), uuid.UUID
// (bytes_le for little-endian, bytes for big-endian) and bytes.decode('utf-8').
#include "values/ValueRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace orbvane;

namespace {

// Turns two-digit hex pairs separated by single spaces into bytes, reading one pair every three
// characters. "e9 41" is read at i = 0 and i = 3 and gives two bytes.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // The i + 1 < size test requires both digits of a pair, so a lone trailing digit is dropped
    // and an empty string gives no bytes. A pair that is not hex makes std::stoul throw, which
    // fails the test.
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Runs ReadValueRows with the chosen byte order and number format, and keys each row's text by its
// caption, so tests look rows up by name rather than by position. If two rows shared a caption,
// the later one would overwrite the earlier in the map.
std::map<std::string, std::string> Rows(const std::vector<uint8_t>& bytes, bool bigEndian, bool hex = false)
{
    ValueDisplayOptions options;
    options.bigEndian = bigEndian;
    options.hexadecimal = hex;
    std::map<std::string, std::string> rows;
    // An empty vector may give a null data(); the length passed with it is then zero.
    for (const ValueRow& row : ReadValueRows(bytes.data(), bytes.size(), options))
        rows[row.caption] = row.text;
    return rows;
}

// The nineteen captions, in the order each PythonCase lists its expected texts; the classic rows
// such as Byte and WORD are not compared against Python.
const char* const kCaptions[] = {"Int8", "UInt8", "Int16", "UInt16", "Int32", "UInt32", "Int64", "UInt64", "QWORD",
                                 "Float", "Double", "UTF-8", "Unix time", "FILETIME", "DOS date", "DOS time",
                                 "DOS time & date", "GUID", "Bits"};

// One input and the texts expected for it: the bytes in FromHex form, the byte order to read them
// in, and one text per caption.
struct PythonCase {
    const char* bytes;
    bool bigEndian;
    std::vector<std::string> expected;  // in kCaptions order
};

// Each byte string appears twice, read once little-endian and once big-endian, so every row is
// checked in both orders over the same bytes. An expected text of "invalid" marks bytes the row
// must reject rather than print.
const PythonCase kPythonCases[] = {
{"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false, {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0.0", "0.0", "U+0000", "1970-01-01T00:00:00Z", "1601-01-01T00:00:00Z", "invalid", "00:00:00", "invalid", "{00000000-0000-0000-0000-000000000000}", "00000000"}},
    {"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", true, {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0.0", "0.0", "U+0000", "1970-01-01T00:00:00Z", "1601-01-01T00:00:00Z", "invalid", "00:00:00", "invalid", "{00000000-0000-0000-0000-000000000000}", "00000000"}},
    {"ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff", false, {"-1", "255", "-1", "65535", "-1", "4294967295", "-1", "18446744073709551615", "18446744073709551615", "nan", "nan", "invalid", "2106-02-07T06:28:15Z", "invalid", "invalid", "invalid", "invalid", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "11111111"}},
    {"ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff", true, {"-1", "255", "-1", "65535", "-1", "4294967295", "-1", "18446744073709551615", "18446744073709551615", "nan", "nan", "invalid", "2106-02-07T06:28:15Z", "invalid", "invalid", "invalid", "invalid", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "11111111"}},
    {"64 86 21 52 00 00 00 00 f0 3f 01 02 03 04 05 06 07 08", false, {"100", "100", "-31132", "34404", "1377928804", "1377928804", "1377928804", "1377928804", "1377928804", "173436108800.0", "6.807872845e-315", "d U+0064", "2013-08-31T06:00:04Z", "1601-01-01T00:02:17.7928804Z", "2047-03-04", "16:51:08", "2021-01-01T16:51:08", "{52218664-0000-0000-F03F-010203040506}", "01100100"}},
    {"64 86 21 52 00 00 00 00 f0 3f 01 02 03 04 05 06 07 08", true, {"100", "100", "25734", "25734", "1686511954", "1686511954", "7243513686743056384", "7243513686743056384", "7243513686743056384", "1.9794117499427374e+22", "1.7515074342054488e+176", "d U+0064", "2023-06-11T19:32:34Z", "invalid", "2030-04-06", "12:36:12", "1996-10-18T12:36:12", "{64862152-0000-0000-F03F-010203040506}", "01100100"}},
    {"00 80 35 0c d1 df d6 01 33 22 11 00 55 44 77 66 88 99 aa bb cc dd ee ff", false, {"0", "0", "-32768", "32768", "204832768", "204832768", "132539328000000000", "132539328000000000", "132539328000000000", "1.3982251396251332e-31", "8.539094660076717e-300", "U+0000", "1976-06-28T17:59:28Z", "2021-01-01T00:00:00Z", "invalid", "16:00:00", "1986-01-21T16:00:00", "{0C358000-DFD1-01D6-3322-110055447766}", "00000000"}},
    {"00 80 35 0c d1 df d6 01 33 22 11 00 55 44 77 66 88 99 aa bb cc dd ee ff", true, {"0", "0", "128", "128", "8402188", "8402188", "36087126195951105", "36087126195951105", "36087126195951105", "1.1773973141368406e-38", "2.884982145288627e-306", "U+0000", "1970-04-08T05:56:28Z", "1715-05-11T12:10:19.5951105Z", "invalid", "00:04:00", "2006-08-12T00:04:00", "{0080350C-D1DF-D601-3322-110055447766}", "00000000"}},
    {"87 56 48 0c d1 df d6 01 00 00 00 00 00 00 00 00", false, {"-121", "135", "22151", "22151", "206067335", "206067335", "132539328001234567", "132539328001234567", "132539328001234567", "1.5433477930462951e-31", "8.539094661714058e-300", "invalid", "1976-07-13T00:55:35Z", "2021-01-01T00:00:00.1234567Z", "2023-04-07", "10:52:14", "1986-02-08T10:52:14", "{0C485687-DFD1-01D6-0000-000000000000}", "10000111"}},
    {"87 56 48 0c d1 df d6 01 00 00 00 00 00 00 00 00", true, {"-121", "135", "-30890", "34646", "-2024388596", "2270578700", "-8694682810694248959", "9752061263015302657", "9752061263015302657", "-1.6120743302501275e-34", "-2.574229779856353e-273", "invalid", "2041-12-13T20:18:20Z", "invalid", "2047-10-22", "16:58:44", "invalid", "{8756480C-D1DF-D601-0000-000000000000}", "10000111"}},
    {"c3 a9 41 41 41 41 41 41 41 41 41 41 41 41 41 41", false, {"-61", "195", "-22077", "43459", "1094822339", "1094822339", "4702111234475010499", "4702111234475010499", "4702111234475010499", "12.1039457321167", "2261634.5098163798", "\xc3""\xa9"" U+00E9", "2004-09-10T13:18:59Z", "invalid", "invalid", "21:14:06", "2012-10-01T21:14:06", "{4141A9C3-4141-4141-4141-414141414141}", "11000011"}},
    {"c3 a9 41 41 41 41 41 41 41 41 41 41 41 41 41 41", true, {"-61", "195", "-15447", "50089", "-1012317887", "3282649409", "-4347872216726027967", "14098871856983523649", "14098871856983523649", "-338.5097961425781", "-9.099037364789331e+17", "\xc3""\xa9"" U+00E9", "2074-01-08T15:03:29Z", "invalid", "invalid", "invalid", "invalid", "{C3A94141-4141-4141-4141-414141414141}", "11000011"}},
    {"e2 82 ac 00 00 00 00 00 00 00 00 00 00 00 00 00", false, {"-30", "226", "-32030", "33506", "11305698", "11305698", "11305698", "11305698", "11305698", "1.5842657245520156e-38", "5.585757e-317", "\xe2""\x82""\xac"" U+20AC", "1970-05-11T20:28:18Z", "1601-01-01T00:00:01.1305698Z", "2045-07-02", "16:23:04", "1980-05-12T16:23:04", "{00AC82E2-0000-0000-0000-000000000000}", "11100010"}},
    {"e2 82 ac 00 00 00 00 00 00 00 00 00 00 00 00 00", true, {"-30", "226", "-7550", "57986", "-494752768", "3800214528", "-2124946958165475328", "16321797115544076288", "16321797115544076288", "-1.2052353178783827e+21", "-3.4407692700666366e+166", "\xe2""\x82""\xac"" U+20AC", "2090-06-03T23:08:48Z", "invalid", "2093-04-02", "invalid", "invalid", "{E282AC00-0000-0000-0000-000000000000}", "11100010"}},
    {"f0 9f 98 80 00 00 00 00 00 00 00 00 00 00 00 00", false, {"-16", "240", "-24592", "40944", "-2137481232", "2157486064", "2157486064", "2157486064", "2157486064", "-1.401637018033798e-38", "1.0659397456e-314", "\xf0""\x9f""\x98""\x80"" U+1F600", "2038-05-14T21:41:04Z", "1601-01-01T00:03:35.7486064Z", "invalid", "invalid", "invalid", "{80989FF0-0000-0000-0000-000000000000}", "11110000"}},
    {"f0 9f 98 80 00 00 00 00 00 00 00 00 00 00 00 00", true, {"-16", "240", "-3937", "61599", "-257976192", "4036991104", "-1107999307786616832", "17338744765922934784", "17338744765922934784", "-3.951398219926808e+29", "-3.139385647393571e+234", "\xf0""\x9f""\x98""\x80"" U+1F600", "2097-12-04T10:25:04Z", "invalid", "invalid", "invalid", "invalid", "{F09F9880-0000-0000-0000-000000000000}", "11110000"}},
    {"c0 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false, {"-64", "192", "-32576", "32960", "32960", "32960", "32960", "32960", "32960", "4.618679738414597e-41", "1.62844e-319", "invalid", "1970-01-01T09:09:20Z", "1601-01-01T00:00:00.0032960Z", "invalid", "16:06:00", "invalid", "{000080C0-0000-0000-0000-000000000000}", "11000000"}},
    {"c0 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00", true, {"-64", "192", "-16256", "49280", "-1065353216", "3229614080", "-4575657221408423936", "13871086852301127680", "13871086852301127680", "-4.0", "-512.0", "invalid", "2072-05-04T19:01:20Z", "invalid", "invalid", "invalid", "invalid", "{C0800000-0000-0000-0000-000000000000}", "11000000"}},
    {"ed a0 80 00 00 00 00 00 00 00 00 00 00 00 00 00", false, {"-19", "237", "-24339", "41197", "8429805", "8429805", "8429805", "8429805", "8429805", "1.1812672801057665e-38", "4.164877e-317", "invalid", "1970-04-08T13:36:45Z", "1601-01-01T00:00:00.8429805Z", "2060-07-13", "20:07:26", "invalid", "{0080A0ED-0000-0000-0000-000000000000}", "11101101"}},
    {"ed a0 80 00 00 00 00 00 00 00 00 00 00 00 00 00", true, {"-19", "237", "-4704", "60832", "-308248576", "3986718720", "-1323917552958570496", "17122826520750981120", "17122826520750981120", "-6.209043009540735e+27", "-1.1649057579671397e+220", "invalid", "2096-05-01T13:52:00Z", "invalid", "invalid", "invalid", "invalid", "{EDA08000-0000-0000-0000-000000000000}", "11101101"}},
    {"00 00 80 3f 18 2d 44 54 00 00 00 00 00 00 00 00", false, {"0", "0", "0", "0", "1065353216", "1065353216", "6072027779770089472", "6072027779770089472", "6072027779770089472", "1.0", "8.619199499175524e+97", "U+0000", "2003-10-05T11:26:56Z", "invalid", "invalid", "00:00:00", "invalid", "{3F800000-2D18-5444-0000-000000000000}", "00000000"}},
    {"00 00 80 3f 18 2d 44 54 00 00 00 00 00 00 00 00", true, {"0", "0", "0", "0", "32831", "32831", "141008476914772", "141008476914772", "141008476914772", "4.600602988224807e-41", "6.96674442159873e-310", "U+0000", "1970-01-01T09:07:11Z", "1601-06-13T04:54:07.6914772Z", "invalid", "00:00:00", "2044-01-31T00:00:00", "{0000803F-182D-4454-0000-000000000000}", "00000000"}},
    {"c4 28 64 52 2f 30 b7 b3 a7 c9 ba 81 00 00 00 00", false, {"-60", "196", "10436", "10436", "1382295748", "1382295748", "-5496871840378509116", "12949872233331042500", "12949872233331042500", "244984119296.0", "-1.4430066023285776e-59", "invalid", "2013-10-20T19:02:28Z", "invalid", "2000-06-04", "05:06:08", "2021-03-04T05:06:08", "{526428C4-302F-B3B7-A7C9-BA8100000000}", "11000100"}},
    {"c4 28 64 52 2f 30 b7 b3 a7 c9 ba 81 00 00 00 00", true, {"-60", "196", "-15320", "50216", "-1003985838", "3290981458", "-4312086339065432141", "14134657734644119475", "14134657734644119475", "-673.5675048828125", "-2.249753750035996e+20", "invalid", "2074-04-15T01:30:58Z", "invalid", "2078-01-08", "invalid", "invalid", "{C4286452-2F30-B7B3-A7C9-BA8100000000}", "11000100"}},
    {"0a 00 00 00 7f 00 00 00 00 00 00 00 00 00 00 00", false, {"10", "10", "10", "10", "10", "10", "545460846602", "545460846602", "545460846602", "1.401298464324817e-44", "2.694934654575e-312", "U+000A", "1970-01-01T00:00:10Z", "1601-01-01T15:09:06.0846602Z", "invalid", "00:00:20", "invalid", "{0000000A-007F-0000-0000-000000000000}", "00001010"}},
    {"0a 00 00 00 7f 00 00 00 00 00 00 00 00 00 00 00", true, {"10", "10", "2560", "2560", "167772160", "167772160", "720575942509985792", "720575942509985792", "720575942509985792", "6.162975822039155e-33", "1.625975312963086e-260", "U+000A", "1975-04-26T19:22:40Z", "3884-05-31T22:24:10.9985792Z", "invalid", "01:16:00", "invalid", "{0A000000-7F00-0000-0000-000000000000}", "00001010"}},
    {"ff ff ff 7f ff ff ff ff ff ff ff 7f 00 00 00 00", false, {"-1", "255", "-1", "65535", "2147483647", "2147483647", "-2147483649", "18446744071562067967", "18446744071562067967", "nan", "nan", "invalid", "2038-01-19T03:14:07Z", "invalid", "invalid", "invalid", "invalid", "{7FFFFFFF-FFFF-FFFF-FFFF-FF7F00000000}", "11111111"}},
    {"ff ff ff 7f ff ff ff ff ff ff ff 7f 00 00 00 00", true, {"-1", "255", "-1", "65535", "-129", "4294967167", "-549755813889", "18446743523953737727", "18446743523953737727", "nan", "nan", "invalid", "2106-02-07T06:26:07Z", "invalid", "invalid", "invalid", "invalid", "{FFFFFF7F-FFFF-FFFF-FFFF-FF7F00000000}", "11111111"}},
    {"ff 3f c0 d1 5e 5a c8 24 00 00 00 00 00 00 00 00", false, {"-1", "255", "16383", "16383", "-775929857", "3519037439", "2650467743999999999", "2650467743999999999", "2650467743999999999", "-103213424640.0", "1.7154755737836484e-131", "invalid", "2081-07-06T14:23:59Z", "9999-12-31T23:59:59.9999999Z", "invalid", "invalid", "invalid", "{D1C03FFF-5A5E-24C8-0000-000000000000}", "11111111"}},
    {"ff 3f c0 d1 5e 5a c8 24 00 00 00 00 00 00 00 00", true, {"-1", "255", "-193", "65343", "-12599087", "4282368209", "-54112665041450972", "18392631408668100644", "18392631408668100644", "-2.548837072153648e+38", "-8.710098288224606e+304", "invalid", "2105-09-14T10:43:29Z", "invalid", "invalid", "invalid", "invalid", "{FF3FC0D1-5E5A-C824-0000-000000000000}", "11111111"}},
    {"00 40 c0 d1 5e 5a c8 24 00 00 00 00 00 00 00 00", false, {"0", "0", "16384", "16384", "-775929856", "3519037440", "2650467744000000000", "2650467744000000000", "2650467744000000000", "-103213432832.0", "1.7154755737836486e-131", "U+0000", "2081-07-06T14:24:00Z", "invalid", "invalid", "08:00:00", "invalid", "{D1C04000-5A5E-24C8-0000-000000000000}", "00000000"}},
    {"00 40 c0 d1 5e 5a c8 24 00 00 00 00 00 00 00 00", true, {"0", "0", "64", "64", "4243665", "4243665", "18226403973187620", "18226403973187620", "18226403973187620", "5.946641247608975e-39", "1.8638547798838395e-307", "U+0000", "1970-02-19T02:47:45Z", "1658-10-04T08:59:57.3187620Z", "invalid", "00:02:00", "2076-06-17T00:02:00", "{0040C0D1-5E5A-C824-0000-000000000000}", "00000000"}},
};

}  // namespace

// For every input and every caption, compares the row text with the one recorded from Python. A
// missing caption makes rows.at throw std::out_of_range, which gtest reports as a failure.
TEST(ValueRows, AgreeWithPythonStructAndDatetime)
{
    for (const PythonCase& c : kPythonCases) {
        const auto rows = Rows(FromHex(c.bytes), c.bigEndian);
        // Checked before indexing, so a case with too few expected texts stops the test instead of
        // reading past its vector.
        ASSERT_EQ(c.expected.size(), std::size(kCaptions));
        for (size_t i = 0; i < std::size(kCaptions); ++i) {
            const std::string caption = kCaptions[i];
            const std::string& ours = rows.at(caption);
            const std::string& python = c.expected[i];
            // Every failure message names the bytes, the byte order and the caption, since one
            // loop covers many rows.
            const std::string where = std::string(c.bytes) + (c.bigEndian ? " BE " : " LE ") + caption;
            // Floating-point texts are compared by value, not as strings, because the row may
            // print a different number of digits than Python for the same value.
            if (caption == "Float" || caption == "Double") {
                // Python prints the shortest text for a double; both texts must name the
                // same value of the row's own width.
                if (python == "nan") {
                    // NaN never compares equal to itself, so a parsed comparison would always
                    // fail; the row's text must be exactly "nan".
                    EXPECT_EQ(ours, "nan") << where;
                } else if (caption == "Float") {
                    // Both texts are parsed with strtof at the row's 32-bit width, so any two
                    // decimal texts that round to the same float agree. A text that does not parse
                    // gives 0 and can only match a zero.
                    EXPECT_EQ(std::strtof(ours.c_str(), nullptr), std::strtof(python.c_str(), nullptr)) << where << ": " << ours;
                } else {
                    // The same check for Double, parsed with strtod at 64 bits.
                    EXPECT_EQ(std::strtod(ours.c_str(), nullptr), std::strtod(python.c_str(), nullptr)) << where << ": " << ours;
                }
            } else {
                // Every other row must match Python's text byte for byte, including "invalid" and
                // the UTF-8 row's character followed by its code point.
                EXPECT_EQ(ours, python) << where;
            }
        }
    }
}

// With hexadecimal on, each integer row shows only the bits of its own width, in upper-case digits
// with an "h" suffix. Float and Double show their stored bits instead of a number.
TEST(ValueRows, HexadecimalShowsEachRowsOwnBits)
{
    // 0x8664 is the AMD64 machine type: never FFFF8664h, in any row.
    const auto machine = Rows(FromHex("64 86 21 52 00 00 f0 3f"), false, true);
    // WORD, UInt16 and Int16 all read the first two bytes little-endian, and the signed row gets
    // no sign extension in hex.
    EXPECT_EQ(machine.at("WORD"), "8664h");
    EXPECT_EQ(machine.at("UInt16"), "8664h");
    EXPECT_EQ(machine.at("Int16"), "8664h");
    // Int8 reads only the first byte.
    EXPECT_EQ(machine.at("Int8"), "64h");
    // Four bytes read little-endian put the last one highest, so the bytes 64 86 21 52 show as
    // 52218664h.
    EXPECT_EQ(machine.at("DWORD"), "52218664h");
    // QWORD reads all eight bytes the same way.
    EXPECT_EQ(machine.at("QWORD"), "3FF0000052218664h");
    EXPECT_EQ(machine.at("Double"), "3FF0000052218664h");  // the bits, as struct.pack('<d') stores them
    // With all bits set, each signed row prints its own width of Fs, never -1 and never a wider
    // value.
    const auto ones = Rows(FromHex("ff ff ff ff ff ff ff ff"), false, true);
    EXPECT_EQ(ones.at("Int8"), "FFh");
    EXPECT_EQ(ones.at("Int32"), "FFFFFFFFh");
    EXPECT_EQ(ones.at("Int64"), "FFFFFFFFFFFFFFFFh");
    // Float shows the four bytes' bits, not the NaN they would decode to.
    EXPECT_EQ(ones.at("Float"), "FFFFFFFFh");
    // Four bytes are enough for the Float row.
    const auto one = Rows(FromHex("00 00 80 3f"), false, true);
    EXPECT_EQ(one.at("Float"), "3F800000h");  // struct.pack('<f', 1.0)
}

// Rows that need more bytes than are given show empty text, while the classic rows read what is
// there.
TEST(ValueRows, RowsWithoutTheirBytesAreEmptyAndTheClassicRowsKeepTheirZeros)
{
    // Two bytes are enough for the 16-bit rows but not for Int32, Float, GUID or the combined DOS
    // row.
    const auto two = Rows(FromHex("e9 41"), false);
    EXPECT_EQ(two.at("WORD"), "16873");
    EXPECT_EQ(two.at("DWORD"), "16873");  // the classic rows count missing bytes as zero
    EXPECT_EQ(two.at("Int16"), "16873");
    // Int32 needs four bytes, so with two its text is empty rather than a padded value.
    EXPECT_EQ(two.at("Int32"), "");
    EXPECT_EQ(two.at("Float"), "");
    EXPECT_EQ(two.at("GUID"), "");
    EXPECT_EQ(two.at("DOS time & date"), "");
    EXPECT_EQ(two.at("UTF-8"), "invalid");  // E9 starts three bytes
    // Unlike an empty input, a cut-off sequence that has bytes but cannot finish is reported as
    // invalid.
    const auto cut = Rows(FromHex("e2 82"), false);
    EXPECT_EQ(cut.at("UTF-8"), "invalid");
    // No bytes at all, read big-endian.
    const auto none = Rows({}, true);
    // Byte is a classic row, so with nothing to read it still shows zero.
    EXPECT_EQ(none.at("Byte"), "0");
    // Bits and UTF-8 are newer rows, so with no bytes they are empty.
    EXPECT_EQ(none.at("Bits"), "");
    EXPECT_EQ(none.at("UTF-8"), "");
}

// The five classic captions must come first, in a fixed order; each caption in kCaptions must then
// appear exactly once.
TEST(ValueRows, CaptionsKeepTheClassicFiveFirst)
{
    const auto& captions = ValueRowCaptions();
    // Asserted first so that begin() + 5 below stays inside the list; the list must hold the five
    // classic captions plus the nineteen others.
    ASSERT_GE(captions.size(), 5u + std::size(kCaptions));
    const std::vector<std::string> first(captions.begin(), captions.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::string>{"Byte", "WORD", "DWORD", "ASCII", "Unicode"}));
    // Counting each caption catches both a missing row and a duplicate, which Rows would otherwise
    // hide by keeping only one text per caption.
    for (const char* caption : kCaptions)
        EXPECT_EQ(std::count(captions.begin(), captions.end(), std::string(caption)), 1) << caption;
}
