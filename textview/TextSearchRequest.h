#pragma once
// One request of the search bar: what to look for and which way.
#include <QByteArray>

namespace orbvane {

struct TextSearchRequest {
    bool MatchCase = false;
    bool Forward = true;
    QByteArray Text;  // 8-bit, at most kMaxTextSearchLength characters
};

constexpr int kMaxTextSearchLength = 259;

}  // namespace orbvane
