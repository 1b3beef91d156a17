#pragma once
// One entry point for every decode operation. Pure: no state is kept between calls, so it is
// safe on any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

// Runs `operation` (a DecodeOperation value) over the input with the key bytes. Returns whether
// anything was produced; `result` then holds exactly the produced bytes (its storage is reused,
// so a caller decoding repeatedly can keep one buffer). Nothing is produced for an empty input,
// a missing key where one is needed, an unknown operation, or a failure; a failure that the user
// must be told about (inflate errors) leaves its message in `error`, otherwise `error` is cleared.
// A result the user must not take at face value comes with `warning` (when asked for): an
// inflated stream that was cut short, or Base64 that skipped characters outside its alphabet.
bool RunDecode(const uint8_t* input, size_t length, const std::vector<uint8_t>& key, int operation,
               std::vector<uint8_t>& result, std::string& error, std::string* warning = nullptr);

// Convenience form: the produced bytes, empty when nothing was produced.
std::vector<uint8_t> RunDecode(const std::vector<uint8_t>& input, const std::vector<uint8_t>& key,
                               int operation, std::string* error = nullptr, std::string* warning = nullptr);

// The Base64 warning for `skipped` characters, empty for none.
std::string Base64SkippedMessage(size_t skipped);

}  // namespace orbvane
