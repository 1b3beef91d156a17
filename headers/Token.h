#pragma once
// One significant token of a preprocessed header.
#include "headers/TokenType.h"

#include <cstdint>
#include <string>

namespace orbvane {

namespace CodeAnalyzer {

struct Token {
    std::string text;
    int32_t endOffset = 0;
    int32_t startOffset = 0;
    int32_t line = 0;
    int32_t length = 0;
    int32_t file = 0;  // index into the lexer's Files()
    TokenType type = TokenType::Invalid;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
