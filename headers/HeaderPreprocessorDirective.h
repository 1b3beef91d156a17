#pragma once

#include <cstddef>
#include <string>

namespace orbvane {

enum class DirectiveKind { None, If, Ifdef, Ifndef, Else, Elif, Endif, Define, Undef, Include };

struct HeaderDirective {
    DirectiveKind kind = DirectiveKind::None;
    std::string argument;  // the text after the directive word
};

// Recognises a directive line from its '#' on. The words are matched as
// prefixes, so "#ifdefX" is ifdef with the argument "X"; no space may follow
// the '#'. Anything unknown ("#pragma", "# define") is DirectiveKind::None.
HeaderDirective ClassifyDirective(const char* text, std::size_t length);

// The file name of an include argument: between the first and the last double
// quote, else between the first '<' and the first '>'; empty otherwise.
std::string IncludeFileName(const std::string& argument);

}  // namespace orbvane
