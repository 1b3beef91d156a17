#pragma once

#include <cstddef>
#include <string>

namespace orbvane {

enum class DirectiveKind { None, If, Ifdef, Ifndef, Else, Elif, Endif, Define, Undef, Include, Pragma };

struct HeaderDirective {
    DirectiveKind kind = DirectiveKind::None;
    std::string argument;  // the text after the directive word
};

// Recognises a directive line from its '#' on: white space may follow the '#', and the
// directive's word must end there ("#ifdefX" is no directive this program knows). Anything
// unknown ("#error", "#line") is DirectiveKind::None.
HeaderDirective ClassifyDirective(const char* text, std::size_t length);

// The file name of an include argument: between the first and the last double
// quote, else between the first '<' and the first '>'; empty otherwise.
std::string IncludeFileName(const std::string& argument);

}  // namespace orbvane
