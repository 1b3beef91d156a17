#pragma once
// Texts fit for JSON: every string orbvane-cli prints as JSON is valid UTF-8.
#include <string>

namespace orbvane {

// Every byte as the character of the same number (Latin-1), in UTF-8: how the program shows
// the 8-bit texts of headers and of the data under a structure.
std::string Latin1ToUtf8Text(const std::string& bytes);
// Valid UTF-8 sequences kept, every other byte as its Latin-1 character: for texts that are
// UTF-8 by intent but may carry raw bytes (file names).
std::string ValidUtf8(const std::string& text);

}  // namespace orbvane
