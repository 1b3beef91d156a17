#pragma once
// The lexer's vocabulary: operators, keywords and the display names of token kinds.
// Built on first use (thread-safe) and read-only afterwards.
#include "headers/TokenType.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace orbvane {

namespace CodeAnalyzer {

// Keys view string literals, so the lexer looks words up without copying them.
const std::unordered_map<std::string_view, TokenType>& OperatorTable();
const std::unordered_map<std::string_view, TokenType>& KeywordTable();
// Display name of a token kind; empty for kinds without one.
const std::string& TokenTypeName(TokenType type);

} // namespace CodeAnalyzer

}  // namespace orbvane
