#include "decode/RunDecode.h"

#include "decode/DecodeFamilies.h"
#include "decode/DecodeOperation.h"

namespace orbvane {

bool RunDecode(const uint8_t* input, size_t length, const std::vector<uint8_t>& key, int operation,
               std::vector<uint8_t>& result, std::string& error, std::string* warning)
{
    error.clear();
    if (warning) warning->clear();
    std::string note;
    const bool usable = length > 0 && operation >= 0 && operation < kDecodeOperationCount &&
                        !(DecodeOperationNeedsKey(operation) && key.empty());
    if (!usable) {
        result.clear();
        return false;
    }
    switch (DecodeOperation(operation)) {
    case DecodeAdd:
    case DecodeSub:
    case DecodeAnd:
    case DecodeOr:
    case DecodeXor:
    case DecodeShiftLeft:
    case DecodeShiftRight:
    case DecodeRotateLeft:
    case DecodeRotateRight:
        DecodeKeyedBytes(DecodeOperation(operation), input, length, key, result);
        break;
    case DecodeInvert: InvertBytes(input, length, result); break;
    case DecodeBase64: {
        size_t skipped = 0;
        DecodeBase64Groups(input, length, result, skipped);
        note = Base64SkippedMessage(skipped);
        break;
    }
    case DecodeInflate: InflateStream(input, length, result, error, note); break;
    case DecodeJavaScriptEscapes: DecodeJavaScriptEscapeText(input, length, result); break;
    case DecodeComputeMd5: ComputeMd5Hex(input, length, result); break;
    case DecodeAsciiToHex: AsciiToHexText(input, length, result); break;
    case DecodeHexToAscii: HexTextToAscii(input, length, result); break;
    case DecodeUtf8ToUtf16: Utf8ToUtf16Le(input, length, result); break;
    case DecodeUtf16ToUtf8: Utf16LeToUtf8(input, length, result); break;
    }
    if (warning && !result.empty()) *warning = note;
    return !result.empty();
}

std::string Base64SkippedMessage(size_t skipped)
{
    if (skipped == 0) return {};
    return "Base64 skipped " + std::to_string(skipped) + (skipped == 1 ? " character" : " characters") +
           " that " + (skipped == 1 ? "is" : "are") + " not Base64 (line breaks aside).";
}

std::vector<uint8_t> RunDecode(const std::vector<uint8_t>& input, const std::vector<uint8_t>& key,
                               int operation, std::string* error, std::string* warning)
{
    std::vector<uint8_t> result;
    std::string message;
    RunDecode(input.data(), input.size(), key, operation, result, message, warning);
    if (error) *error = message;
    return result;
}

}  // namespace orbvane
