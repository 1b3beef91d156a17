#pragma once
// Find parameters for a pattern taken as text exactly as given.
#include "document/find/FindParameters.h"

namespace orbvane {

inline FindParameters Params(const QByteArray& pattern, bool matchCase, bool matchWord)
{
    FindParameters p;
    p.Pattern = pattern;
    p.MatchCase = matchCase;
    p.MatchWord = matchWord;
    return p;
}

}  // namespace orbvane
