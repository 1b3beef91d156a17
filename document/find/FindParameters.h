#pragma once
// What a document search looks for, shared by the find dialog and the views.
#include <QByteArray>

#include <cstdint>

namespace orbvane {

struct FindParameters {
    bool MatchCase = false;  // off: ASCII letters compare case-insensitively
    bool MatchWord = false;  // the text component's whole-word rule (WordBoundary.h)
    QByteArray Pattern;      // the bytes to find

    int32_t PatternLength() const { return int32_t(Pattern.size()); }
};

}  // namespace orbvane
