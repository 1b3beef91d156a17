#pragma once
// The caret position a status line shows for a text control: "Ln %ld    Col %ld    Len %ld".
#include <QString>

class QsciScintilla;

namespace orbvane {

struct TextCaretStatus {
    long line = 0;    // counted from 1
    long column = 0;  // counted from 0
    long length = 0;  // of the selection
};

// lineAfterCaret: take the line of the position one past the caret (the main frame's rule,
// which shows the next line while the caret stands before a bare line feed).
TextCaretStatus TextCaretStatusOf(const QsciScintilla& text, bool lineAfterCaret);
QString FormatTextCaretStatus(const TextCaretStatus& status);

}  // namespace orbvane
