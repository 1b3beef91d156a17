#pragma once
// The hex control's selection: [Start, End) with the caret at the End side when Forward,
// and the Anchor the selection grows from.
#include <algorithm>
#include <cstdint>

namespace orbvane {

struct HexSelection {
    int64_t Start = 0;
    int64_t End = 0;
    bool Forward = true;
    int64_t Anchor = 0;

    bool IsEmpty() const { return End <= Start; }
    int64_t ActiveEnd() const { return Forward ? End : Start; }

    // From a (the caret side) and b (the anchor side), both limited to the length; the anchor
    // moves to the start (forwards) or the end (backwards) only when asked.
    void SetFrom(int64_t a, int64_t b, int64_t length, bool setAnchor)
    {
        Forward = a >= b;
        Start = std::clamp<int64_t>(Forward ? b : a, 0, length);
        End = std::clamp<int64_t>(Forward ? a : b, 0, length);
        if (setAnchor)
            Anchor = Forward ? Start : End;
    }
    // Shift+key extension: the anchor byte always stays selected.
    void ExtendTo(int64_t b, int64_t length) { SetFrom(b, b >= Anchor ? Anchor : Anchor + 1, length, false); }
    void Collapse(int64_t offset)
    {
        Start = End = Anchor = offset;
        Forward = true;
    }
};

}  // namespace orbvane
