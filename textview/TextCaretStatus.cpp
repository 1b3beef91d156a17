/*
 * Reads the caret's line, column and selection length from a Scintilla control, and formats them
 * as the status-line text.
 */
#include "textview/TextCaretStatus.h"

#include <Qsci/qsciscintilla.h>
#include <cstdlib>

namespace orbvane {

TextCaretStatus TextCaretStatusOf(const QsciScintilla& text, bool lineAfterCaret)
{
    const long caret = text.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long lineProbe = lineAfterCaret ? caret + 1 : caret;
    TextCaretStatus s;
    // Scintilla counts lines from 0, hence the added 1.
    s.line = text.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(lineProbe)) + 1;
    // The column always comes from the caret itself, so only the line follows the one-past rule.
    s.column = text.SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, static_cast<unsigned long>(caret));
    // The absolute difference keeps the length non-negative whichever end comes first.
    s.length = std::labs(text.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) -
                         text.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    return s;
}

QString FormatTextCaretStatus(const TextCaretStatus& s)
{
    return QStringLiteral("Ln %1    Col %2    Len %3").arg(s.line).arg(s.column).arg(s.length);
}

}  // namespace orbvane
