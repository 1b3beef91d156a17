#include "document/find/FolderPattern.h"

#include "document/HexDigits.h"

namespace orbvane {

static bool EndsWith(const std::string& s, char c)
{
    return !s.empty() && s.back() == c;
}

static FolderPattern AsText(const std::string& utf8Text)
{
    FolderPattern result;
    result.bytes = QByteArray(utf8Text.data(), qsizetype(utf8Text.size()));
    if (result.bytes.isEmpty()) result.error = "The search text is empty.";
    return result;
}

// The hexadecimal reading, or an empty pattern when the text is not one.
static QByteArray ReadHexDigits(std::string digits)
{
    if (EndsWith(digits, 'h')) digits.pop_back();
    QByteArray bytes;
    size_t i = 0;
    while (i < digits.size()) {
        if (digits[i] == ' ') {
            ++i;
            continue;
        }
        const int high = HexDigitValue(digits[i]);
        const int low = i + 1 < digits.size() ? HexDigitValue(digits[i + 1]) : -2;
        if (high < 0 || low == -1) return {};
        bytes.append(char(low == -2 ? high : high * 16 + low));
        i += 2;
    }
    return bytes;
}

FolderPattern ReadFolderPattern(const std::string& utf8Text)
{
    const bool hexPrefix = utf8Text.compare(0, 2, "0x") == 0;
    if (!hexPrefix && !EndsWith(utf8Text, 'h')) return AsText(utf8Text);
    FolderPattern result;
    result.bytes = ReadHexDigits(hexPrefix ? utf8Text.substr(2) : utf8Text);
    if (!result.bytes.isEmpty()) {
        result.isHex = true;
        return result;
    }
    // Only texts that give no bytes at all come here, so no valid pattern changes meaning.
    result = AsText(utf8Text);
    result.hexReadAsText = true;
    result.note = "'" + utf8Text + "' is not a hexadecimal pattern; searching for it as text.";
    return result;
}

}  // namespace orbvane
