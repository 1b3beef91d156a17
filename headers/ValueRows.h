#pragma once
// The five readings of the value pane (Byte, WORD, DWORD, ASCII, Unicode) for the bytes at
// the caret. Shared by the pane and `orbvane-cli values`, so both show the same texts.
#include "headers/ValueReaders.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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

    // False (and the text unchanged) when the narrowed value lies outside the range.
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

struct ValueRowTexts {
    std::string byte;
    std::string word;
    std::string dword;
    std::string ascii;
    std::string unicode;
};

constexpr std::array<const char*, 5> ValueRowCaptions = {"Byte", "WORD", "DWORD", "ASCII", "Unicode"};

// The rows for count bytes read at the caret (at most ValueWindowSize are looked at; none
// when the caret is at the end). Every text is plain ASCII.
ValueRowTexts ReadValueRows(const uint8_t* bytes, size_t count, const ValueDisplayOptions& options);

// The row texts in caption order.
std::array<std::string, 5> ValueRowList(const ValueRowTexts& rows);

}  // namespace orbvane
