// Condition texts: the lexer in both white-space modes, then evaluation by
// program and directly. Nothing may crash, hang or read outside the text.
#include "headers/ConditionEvaluator.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace orbvane;

namespace {

void LexAll(const std::string& text, bool skipWhiteSpace, bool nameFirst)
{
    Lexer::CommonLexer lexer(text.data(), text.data() + text.size());
    lexer.SetSkipWhiteSpace(skipWhiteSpace);
    lexer.SetNameFirst(nameFirst);
    Lexer::CommonToken token;
    const char* previousEnd = text.data();
    while (lexer.Next(token)) {
        const char* end = token.text + token.length;
        if (token.length == 0 || token.text < previousEnd || end > text.data() + text.size())
            std::abort();  // a token outside the text or one that does not move on
        previousEnd = end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    LexAll(text, false, false);
    LexAll(text, true, true);

    const ConditionLookup lookup = [](const std::string& name, uint32_t& value) {
        value = static_cast<uint32_t>(name.size());
        return !name.empty();
    };
    uint32_t value = 0;
    EvaluateCondition(text, lookup, value);

    const auto tokens = PrepareConditionTokens(text);
    if (const auto root = ParseCondition(tokens))
        root->Evaluate(value);
    return 0;
}
