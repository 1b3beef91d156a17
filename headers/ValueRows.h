#pragma once
// The five readings of the value pane (Byte, WORD, DWORD, ASCII, Unicode) for the bytes at
// the caret. Shared by the pane and `orbvane-cli values`, so both show the same texts.
#include "ValueReaders.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Bytes the value pane reads from the caret.
constexpr size_t ValueWindowSize = 200;

// A numeric row: narrows a value to its size and shows it unless it falls outside the range.
class ValueNumber {
public:
    void SetUnsigned(bool isUnsigned) { m_unsigned = isUnsigned; }
    void SetSize(int byteSize) { m_size = byteSize; }
    void SetMinimum(int64_t minimum) { m_minimum = minimum; }
    void SetMaximum(int64_t maximum) { m_maximum = maximum; }

    // False (and the text unchanged) when the narrowed value lies outside the range.
    bool SetNumber(int64_t value, bool hexadecimal);
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
    int64_t m_minimum = 0;
    int64_t m_maximum = 0;
    int m_size = 1;
    bool m_unsigned = false;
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
