#include "headers/ValueRows.h"

#include <algorithm>
#include <cinttypes>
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
    int64_t narrowed = static_cast<int64_t>(bits);
    if (!unsigned_) {
        if (size_ == 1)
            narrowed = static_cast<int8_t>(bits);
        else if (size_ == 2)
            narrowed = static_cast<int16_t>(bits);
    }
    const bool outside = unsigned_
        ? (static_cast<uint64_t>(narrowed) < static_cast<uint64_t>(minimum_) ||
           static_cast<uint64_t>(narrowed) > static_cast<uint64_t>(maximum_))
        : (narrowed < minimum_ || narrowed > maximum_);
    if (outside)
        return false;
    char text[32];
    if (hexadecimal)
        std::snprintf(text, sizeof text, "%Xh", static_cast<unsigned>(static_cast<uint64_t>(narrowed) & 0xFFFFFFFFu));
    else if (unsigned_)
        std::snprintf(text, sizeof text, "%" PRIu64, static_cast<uint64_t>(narrowed));
    else
        std::snprintf(text, sizeof text, "%" PRId64, narrowed);
    text_ = text;
    return true;
}

namespace {

ValueNumber MakeUnsignedRow(int size, int64_t maximum)
{
    ValueNumber row;
    row.SetUnsigned(true);
    row.SetSize(size);
    row.SetMinimum(0);
    row.SetMaximum(maximum);
    return row;
}

}  // namespace

ValueRowTexts ReadValueRows(const uint8_t* bytes, size_t count, const ValueDisplayOptions& options)
{
    const size_t n = std::min(count, ValueWindowSize);
    uint8_t buffer[ValueWindowSize] = {};
    if (n > 0)
        std::memcpy(buffer, bytes, n);

    const uint64_t byte = buffer[0];
    // One byte alone stands for the low byte little-endian and for the high byte big-endian;
    // the zero after it in the buffer gives exactly that.
    const uint64_t word = ReadUnsigned(buffer, 2, options.bigEndian);
    // Fewer than four bytes big-endian are a big-endian number of their own, not the high
    // bytes of a zero-padded one.
    const uint64_t dword = ReadUnsigned(buffer, options.bigEndian ? std::min<size_t>(n, 4) : 4, options.bigEndian);

    ValueRowTexts rows;
    ValueNumber byteRow = MakeUnsignedRow(1, 255);
    ValueNumber wordRow = MakeUnsignedRow(2, 65535);
    ValueNumber dwordRow = MakeUnsignedRow(4, 4294967295LL);
    byteRow.SetNumber(static_cast<int64_t>(byte), options.hexadecimal);
    wordRow.SetNumber(static_cast<int64_t>(word), options.hexadecimal);
    dwordRow.SetNumber(static_cast<int64_t>(dword), options.hexadecimal);
    rows.byte = byteRow.Text();
    rows.word = wordRow.Text();
    rows.dword = dwordRow.Text();

    // The single-byte code page is Latin-1: every byte is its own character.
    for (size_t i = 0; i < n && buffer[i] != 0; ++i)
        rows.ascii += IsPrintableByte(buffer[i]) ? static_cast<char>(buffer[i]) : '?';

    for (size_t i = 0; i + 1 < n; i += 2) {
        const uint16_t unit = static_cast<uint16_t>(buffer[i] | (buffer[i + 1] << 8));
        if (unit == 0)
            break;
        // Characters beyond Latin-1 have no single-byte form.
        const uint8_t narrow = unit <= 0xFF ? static_cast<uint8_t>(unit) : static_cast<uint8_t>('?');
        rows.unicode += IsPrintableByte(narrow) ? static_cast<char>(narrow) : '?';
    }
    return rows;
}

std::array<std::string, 5> ValueRowList(const ValueRowTexts& rows)
{
    return {rows.byte, rows.word, rows.dword, rows.ascii, rows.unicode};
}

}  // namespace orbvane
