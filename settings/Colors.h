#pragma once
// Colours as the settings file keeps them, and the entries of the colour table by role.
#include <cstdint>

namespace orbvane {

using ColorRef = uint32_t;  // red in the low byte, then green and blue; the high byte 0

constexpr ColorRef Rgb(int r, int g, int b)
{
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}

constexpr int ColorTableSize = 34;

// The colour table's entries. Each value is the entry's index, the position its preset colours
// are listed at, so the numbers must not change. Entries 1 to 19 are shades of the panes with no
// value in the settings file and no single use, so they are named by their number; from 20 on
// the name is the "Colors" value that overrides the entry.
enum class ColorRole : int {
    Background = 0,  // hex control, text control, panes
    Pane1,
    Pane2,
    Pane3,
    Pane4,
    Pane5,
    Line,  // the hex control's lines, and the frame every pane paints around its controls
    Pane7,
    Pane8,
    Pane9,
    Pane10,
    Pane11,
    Pane12,
    Pane13,
    Pane14,
    Pane15,
    Pane16,
    Pane17,
    Pane18,  // also the captions of the plugin gallery
    Pane19,
    Comment,
    Keyword,
    Identifier,
    LineNumbers,  // also the hex control's offset column
    Number,
    Operator,
    PlainText,  // also the hex control's bytes
    Preprocessor,
    String,
    Functions,
    Tags,
    Attributes,
    SelectedTextFore,
    SelectedTextBack,
};
static_assert(int(ColorRole::SelectedTextBack) + 1 == ColorTableSize, "one role per colour table entry");

}  // namespace orbvane
