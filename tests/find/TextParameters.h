#pragma once
// Find parameters for a pattern taken as text exactly as given.
#include "FindParameters.h"

inline FindParameters Params(const QByteArray& pattern, bool matchCase, bool matchWord)
{
    FindParameters p;
    p.Pattern = pattern;
    p.MatchCase = matchCase;
    p.MatchWord = matchWord;
    return p;
}
