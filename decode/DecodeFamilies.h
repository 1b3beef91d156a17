#pragma once
// The operation families behind RunDecode. Each fills `out` with exactly its result (empty when
// nothing is produced), reusing the vector's storage; inputs are never empty.
#include "decode/DecodeOperation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

// Add, Sub, And, Or, Xor, the shifts and rotations; key is not empty.
void DecodeKeyedBytes(DecodeOperation operation, const uint8_t* in, size_t n, const std::vector<uint8_t>& key,
                      std::vector<uint8_t>& out);
// Each byte minus one.
void InvertBytes(const uint8_t* in, size_t n, std::vector<uint8_t>& out);
// `skipped` counts the characters passed over that are neither Base64 nor line breaks (wrapped
// text is expected), the characters of an incomplete last group included.
void DecodeBase64Groups(const uint8_t* in, size_t n, std::vector<uint8_t>& out, size_t& skipped);
// zlib, gzip (every member) or raw deflate. On a zlib failure `out` is empty and `error` holds
// the "ZLib Error: ..." text; a stream cut short keeps what it decoded to, with `warning` saying so.
void InflateStream(const uint8_t* in, size_t n, std::vector<uint8_t>& out, std::string& error, std::string& warning);
void DecodeJavaScriptEscapeText(const uint8_t* in, size_t n, std::vector<uint8_t>& out);
// 32 lowercase hex characters of the MD5 digest; empty if the hash service fails.
void ComputeMd5Hex(const uint8_t* in, size_t n, std::vector<uint8_t>& out);
void AsciiToHexText(const uint8_t* in, size_t n, std::vector<uint8_t>& out);
void HexTextToAscii(const uint8_t* in, size_t n, std::vector<uint8_t>& out);
void Utf8ToUtf16Le(const uint8_t* in, size_t n, std::vector<uint8_t>& out);
void Utf16LeToUtf8(const uint8_t* in, size_t n, std::vector<uint8_t>& out);

}  // namespace orbvane
