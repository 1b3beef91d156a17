#pragma once
// The readings of the value pane for the bytes at the caret: the five classic rows (Byte,
// WORD, DWORD, ASCII, Unicode) first, then integers of every width, floating point, a UTF-8
// character, dates, a GUID and the bits of the byte. Shared by the pane and
// `orbvane-cli values`, so both show the same rows under the same captions.
#include "values/ValueReaders.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

// Bytes the value pane reads from the caret.
constexpr size_t ValueWindowSize = 200;

// A numeric row: narrows a value to its size and shows it unless it falls outside the range.
class ValueNumber {
public:
    void SetUnsigned(bool isUnsigned) { unsigned_ = isUnsigned; }
    void SetSize(int byteSize) { size_ = byteSize; }
    void SetMinimum(int64_t minimum) { minimum_ = minimum; }
    void SetMaximum(int64_t maximum) { maximum_ = maximum; }

    // False (and the text unchanged) when the narrowed value lies outside the range. The
    // hexadecimal text is the row's own bits, never sign-extended past its size.
    bool SetNumber(int64_t value, bool hexadecimal);
    const std::string& Text() const { return text_; }
    void Clear() { text_.clear(); }

private:
    std::string text_;
    int64_t minimum_ = 0;
    int64_t maximum_ = 0;
    int size_ = 1;
    bool unsigned_ = false;
};

struct ValueRow {
    const char* caption;
    std::string text;  // UTF-8; empty when too few bytes follow the caret for the row
};

// The captions in row order; the first five are the classic rows.
const std::vector<const char*>& ValueRowCaptions();

// Every row for count bytes read at the caret (at most ValueWindowSize are looked at).
// Byte, WORD and DWORD count missing bytes as zero (the caret at the end reads 0); the
// other numbers, dates and the GUID need all their bytes and are empty without them.
std::vector<ValueRow> ReadValueRows(const uint8_t* bytes, size_t count, const ValueDisplayOptions& options);

// Dates as the rows show them, for callers that hold the number already. "invalid" when
// the value names no date between the years 1 and 9999 (or no valid DOS field).
std::string FileTimeText(uint64_t ticks);
std::string UnixTimeText(uint32_t seconds);
std::string DosDateText(uint16_t date);
std::string DosTimeText(uint16_t time);

}  // namespace orbvane
