#include "values/ValueRows.h"

#include "formats/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orbvane {

bool ValueNumber::SetNumber(int64_t value, bool hexadecimal)
{
    uint64_t bits = static_cast<uint64_t>(value);
    if (size_ == 1)
        bits &= 0xFF;
    else if (size_ == 2)
        bits &= 0xFFFF;
    else if (size_ == 4 && !unsigned_)
        bits &= 0xFFFFFFFFu;
    int64_t narrowed = static_cast<int64_t>(bits);
    if (!unsigned_) {
        if (size_ == 1)
            narrowed = static_cast<int8_t>(bits);
        else if (size_ == 2)
            narrowed = static_cast<int16_t>(bits);
        else if (size_ == 4)
            narrowed = static_cast<int32_t>(bits);
    }
    const bool outside = unsigned_
        ? (static_cast<uint64_t>(narrowed) < static_cast<uint64_t>(minimum_) ||
           static_cast<uint64_t>(narrowed) > static_cast<uint64_t>(maximum_))
        : (narrowed < minimum_ || narrowed > maximum_);
    if (outside)
        return false;
    char text[32];
    if (hexadecimal) {
        // The row's own bits: a signed row shows its two's complement at its size, and no
        // row is widened past it (a WORD of 8664h is 8664h, not FFFF8664h).
        uint64_t shown = static_cast<uint64_t>(narrowed);
        if (size_ < 8)
            shown &= (uint64_t(1) << (8 * size_)) - 1;
        std::snprintf(text, sizeof text, "%" PRIX64 "h", shown);
    } else if (unsigned_) {
        std::snprintf(text, sizeof text, "%" PRIu64, static_cast<uint64_t>(narrowed));
    } else {
        std::snprintf(text, sizeof text, "%" PRId64, narrowed);
    }
    text_ = text;
    return true;
}

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// What every row reads from: the window at the caret, zero past the bytes that were read.
struct ValueInput {
    uint8_t buffer[ValueWindowSize] = {};
    size_t count = 0;
    ValueDisplayOptions options;

    bool Has(size_t size) const { return count >= size; }
    uint64_t Number(size_t size, size_t at = 0) const { return ReadUnsigned(buffer + at, size, options.bigEndian); }
};

std::string NumberText(uint64_t value, int size, bool isUnsigned, bool hexadecimal)
{
    ValueNumber row;
    row.SetUnsigned(isUnsigned);
    row.SetSize(size);
    row.SetMinimum(isUnsigned ? 0 : INT64_MIN);
    row.SetMaximum(isUnsigned ? -1 : INT64_MAX);  // -1 is the top of the unsigned range
    row.SetNumber(static_cast<int64_t>(value), hexadecimal);
    return row.Text();
}

std::string IntegerRow(const ValueInput& in, int size, bool isUnsigned)
{
    if (!in.Has(size_t(size)))
        return {};
    return NumberText(in.Number(size_t(size)), size, isUnsigned, in.options.hexadecimal);
}

// Shortest text that reads back as the same value; the raw bits in hexadecimal format.
template <typename Float, typename Bits>
std::string FloatRow(const ValueInput& in)
{
    if (!in.Has(sizeof(Float)))
        return {};
    const Bits bits = static_cast<Bits>(in.Number(sizeof(Float)));
    if (in.options.hexadecimal)
        return Format("%" PRIX64 "h", static_cast<uint64_t>(bits));
    Float value;
    std::memcpy(&value, &bits, sizeof value);
    // A NaN's sign and payload mean nothing as a number; the hexadecimal format shows them.
    if (std::isnan(value))
        return "nan";
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = int64_t(yearOfEra) + era * 400 + (month <= 2);
}

std::string DateTimeText(int64_t unixSeconds, uint32_t ticks)
{
    const int64_t days = (unixSeconds >= 0 ? unixSeconds : unixSeconds - 86399) / 86400;
    const int64_t inDay = unixSeconds - days * 86400;
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    if (year < 1 || year > 9999)
        return "invalid";
    std::string text = Format("%04d-%02u-%02uT%02d:%02d:%02d", int(year), month, day, int(inDay / 3600),
                              int(inDay / 60 % 60), int(inDay % 60));
    if (ticks != 0)
        text += Format(".%07u", ticks);
    return text + "Z";
}

bool IsLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool DosDateFields(uint16_t date, unsigned& year, unsigned& month, unsigned& day)
{
    year = 1980 + (date >> 9);
    month = (date >> 5) & 0x0F;
    day = date & 0x1F;
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    return day <= kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool DosTimeFields(uint16_t time, unsigned& hour, unsigned& minute, unsigned& second)
{
    hour = time >> 11;
    minute = (time >> 5) & 0x3F;
    second = 2 * (time & 0x1F);
    return hour < 24 && minute < 60 && second < 60;
}

std::string DosDateTimeRow(const ValueInput& in)
{
    // FAT and ZIP store the time word first, then the date word.
    if (!in.Has(4))
        return {};
    unsigned year, month, day, hour, minute, second;
    if (!DosDateFields(uint16_t(in.Number(2, 2)), year, month, day) ||
        !DosTimeFields(uint16_t(in.Number(2, 0)), hour, minute, second))
        return "invalid";
    return Format("%04u-%02u-%02uT%02u:%02u:%02u", year, month, day, hour, minute, second);
}

std::string GuidRow(const ValueInput& in)
{
    // Windows byte order: the first three fields are numbers in the byte order, the last
    // eight bytes stand as they are.
    if (!in.Has(16))
        return {};
    const uint8_t* b = in.buffer;
    return Format("{%08" PRIX64 "-%04" PRIX64 "-%04" PRIX64 "-%02X%02X-%02X%02X%02X%02X%02X%02X}", in.Number(4, 0),
                  in.Number(2, 4), in.Number(2, 6), b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

// The one character that starts at the caret, strictly: no overlong forms, no surrogates,
// nothing past U+10FFFF.
std::string Utf8Row(const ValueInput& in)
{
    if (!in.Has(1))
        return {};
    const uint8_t* b = in.buffer;
    size_t length = 0;
    uint32_t c = 0, minimum = 0;
    if (b[0] < 0x80) {
        length = 1, c = b[0];
    } else if (b[0] >= 0xC2 && b[0] < 0xE0) {
        length = 2, c = b[0] & 0x1F, minimum = 0x80;
    } else if (b[0] >= 0xE0 && b[0] < 0xF0) {
        length = 3, c = b[0] & 0x0F, minimum = 0x800;
    } else if (b[0] >= 0xF0 && b[0] < 0xF5) {
        length = 4, c = b[0] & 0x07, minimum = 0x10000;
    } else {
        return "invalid";
    }
    if (!in.Has(length))
        return "invalid";
    for (size_t i = 1; i < length; ++i) {
        if ((b[i] & 0xC0) != 0x80)
            return "invalid";
        c = (c << 6) | (b[i] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return "invalid";
    std::string text;
    // Control characters have no face of their own: the code point alone says what they are.
    if (!(c < 0x20 || (c >= 0x7F && c < 0xA0))) {
        AppendUtf8(text, c);
        text += ' ';
    }
    return text + Format("U+%04X", c);
}

std::string BitsRow(const ValueInput& in)
{
    if (!in.Has(1))
        return {};
    std::string text;
    for (int bit = 7; bit >= 0; --bit)
        text += (in.buffer[0] >> bit) & 1 ? '1' : '0';
    return text;
}

std::string AsciiRow(const ValueInput& in)
{
    // The single-byte code page is Latin-1: every byte is its own character.
    std::string text;
    for (size_t i = 0; i < in.count && in.buffer[i] != 0; ++i)
        text += IsPrintableByte(in.buffer[i]) ? static_cast<char>(in.buffer[i]) : '?';
    return text;
}

std::string UnicodeRow(const ValueInput& in)
{
    std::string text;
    for (size_t i = 0; i + 1 < in.count; i += 2) {
        const uint16_t unit = static_cast<uint16_t>(in.buffer[i] | (in.buffer[i + 1] << 8));
        if (unit == 0)
            break;
        // Characters beyond Latin-1 have no single-byte form.
        const uint8_t narrow = unit <= 0xFF ? static_cast<uint8_t>(unit) : static_cast<uint8_t>('?');
        text += IsPrintableByte(narrow) ? static_cast<char>(narrow) : '?';
    }
    return text;
}

using RowReader = std::string (*)(const ValueInput&);

struct RowKind {
    const char* caption;
    RowReader read;
};

// Every row in its place: the pane, the tool and the captions all read this table.
const RowKind kRows[] = {
    // One byte alone stands for the low byte little-endian and for the high byte
    // big-endian; the zero after it in the buffer gives exactly that.
    {"Byte", [](const ValueInput& in) { return NumberText(in.buffer[0], 1, true, in.options.hexadecimal); }},
    {"WORD", [](const ValueInput& in) { return NumberText(in.Number(2), 2, true, in.options.hexadecimal); }},
    // Fewer than four bytes big-endian are a big-endian number of their own, not the high
    // bytes of a zero-padded one.
    {"DWORD",
     [](const ValueInput& in) {
         const size_t size = in.options.bigEndian ? std::min<size_t>(in.count, 4) : 4;
         return NumberText(in.Number(size), 4, true, in.options.hexadecimal);
     }},
    {"ASCII", AsciiRow},
    {"Unicode", UnicodeRow},
    {"Int8", [](const ValueInput& in) { return IntegerRow(in, 1, false); }},
    {"UInt8", [](const ValueInput& in) { return IntegerRow(in, 1, true); }},
    {"Int16", [](const ValueInput& in) { return IntegerRow(in, 2, false); }},
    {"UInt16", [](const ValueInput& in) { return IntegerRow(in, 2, true); }},
    {"Int32", [](const ValueInput& in) { return IntegerRow(in, 4, false); }},
    {"UInt32", [](const ValueInput& in) { return IntegerRow(in, 4, true); }},
    {"Int64", [](const ValueInput& in) { return IntegerRow(in, 8, false); }},
    {"UInt64", [](const ValueInput& in) { return IntegerRow(in, 8, true); }},
    {"QWORD", [](const ValueInput& in) { return IntegerRow(in, 8, true); }},
    {"Float", FloatRow<float, uint32_t>},
    {"Double", FloatRow<double, uint64_t>},
    {"UTF-8", Utf8Row},
    {"Unix time", [](const ValueInput& in) { return in.Has(4) ? UnixTimeText(uint32_t(in.Number(4))) : std::string(); }},
    {"FILETIME", [](const ValueInput& in) { return in.Has(8) ? FileTimeText(in.Number(8)) : std::string(); }},
    {"DOS date", [](const ValueInput& in) { return in.Has(2) ? DosDateText(uint16_t(in.Number(2))) : std::string(); }},
    {"DOS time", [](const ValueInput& in) { return in.Has(2) ? DosTimeText(uint16_t(in.Number(2))) : std::string(); }},
    {"DOS time & date", DosDateTimeRow},
    {"GUID", GuidRow},
    {"Bits", BitsRow},
};

}  // namespace

std::string FileTimeText(uint64_t ticks)
{
    // Windows refuses times with the top bit set; the rest run to the year 30828, past
    // what ISO 8601's four year digits can say.
    if (ticks > uint64_t(INT64_MAX))
        return "invalid";
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    const int64_t seconds = int64_t(ticks / 10000000) - kSecondsFrom1601To1970;
    return DateTimeText(seconds, uint32_t(ticks % 10000000));
}

std::string UnixTimeText(uint32_t seconds)
{
    // Unsigned, as PE time stamps and most formats store it: 1970 to 2106.
    return DateTimeText(int64_t(seconds), 0);
}

std::string DosDateText(uint16_t date)
{
    unsigned year, month, day;
    if (!DosDateFields(date, year, month, day))
        return "invalid";
    return Format("%04u-%02u-%02u", year, month, day);
}

std::string DosTimeText(uint16_t time)
{
    unsigned hour, minute, second;
    if (!DosTimeFields(time, hour, minute, second))
        return "invalid";
    return Format("%02u:%02u:%02u", hour, minute, second);
}

const std::vector<const char*>& ValueRowCaptions()
{
    static const std::vector<const char*> captions = [] {
        std::vector<const char*> list;
        for (const RowKind& row : kRows)
            list.push_back(row.caption);
        return list;
    }();
    return captions;
}

std::vector<ValueRow> ReadValueRows(const uint8_t* bytes, size_t count, const ValueDisplayOptions& options)
{
    ValueInput in;
    in.count = std::min(count, ValueWindowSize);
    in.options = options;
    if (in.count > 0)
        std::memcpy(in.buffer, bytes, in.count);
    std::vector<ValueRow> rows;
    rows.reserve(std::size(kRows));
    for (const RowKind& row : kRows)
        rows.push_back({row.caption, row.read(in)});
    return rows;
}

}  // namespace orbvane
