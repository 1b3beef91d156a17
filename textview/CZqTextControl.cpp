#include "textview/CZqTextControl.h"

#include "textview/ScintillaByteStore.h"

#include <QFont>
#include <algorithm>
#include <cstring>

namespace orbvane {

CZqTextControl::CZqTextControl(const TextAppearance& appearance, QWidget* parent) : QsciScintilla(parent)
{
    ApplyCreationSettings();
    ApplyAppearance(appearance);
}

CZqTextControl::~CZqTextControl() = default;

void CZqTextControl::ApplyCreationSettings()
{
    // Bytes are opaque: 8-bit, no encoding conversion, line ends never rewritten.
    setUtf8(false);
    SendScintilla(SCI_SETCODEPAGE, 0);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 0);
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
}

void CZqTextControl::ApplyAppearance(const TextAppearance& a)
{
    QFont font(a.FontFace, a.FontSize);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setColor(a.Text);
    setPaper(a.Back);
    setSelectionForegroundColor(a.SelectionText);
    setSelectionBackgroundColor(a.SelectionBack);
    setMarginsForegroundColor(a.LineNumbers);
    if (a.LineNumbersShown) {
        setMarginLineNumbers(0, true);
        setMarginWidth(0, QStringLiteral("0000000"));
    } else {
        setMarginWidth(0, 0);
    }
    setMarginWidth(1, 0);
    SendScintilla(SCI_SETINDENTATIONGUIDES, a.IndentationGuides);
}

namespace {
constexpr int kBookmarkIndicator = 30;
}

void CZqTextControl::MarkRanges(const std::vector<MarkedRange>& ranges)
{
    SendScintilla(SCI_INDICSETSTYLE, kBookmarkIndicator, INDIC_FULLBOX);
    SendScintilla(SCI_INDICSETALPHA, kBookmarkIndicator, 160);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, kBookmarkIndicator, 160);
    SendScintilla(SCI_INDICSETUNDER, kBookmarkIndicator, 1);
    // Each range carries its own colour in the indicator's value.
    SendScintilla(SCI_INDICSETFLAGS, kBookmarkIndicator, SC_INDICFLAG_VALUEBEFORE);
    SendScintilla(SCI_SETINDICATORCURRENT, kBookmarkIndicator);
    const Offset length = ByteLength();
    SendScintilla(SCI_INDICATORCLEARRANGE, 0, length);
    for (const MarkedRange& r : ranges) {
        if (r.start >= length)
            continue;
        SendScintilla(SCI_SETINDICATORVALUE, static_cast<unsigned long>(SC_INDICVALUEBIT | (r.backColor & SC_INDICVALUEMASK)));
        SendScintilla(SCI_INDICATORFILLRANGE, r.start, std::min(r.length, length - r.start));
    }
}

void CZqTextControl::ShowStore(IByteStore& store)
{
    auto* scintillaStore = dynamic_cast<ScintillaByteStore*>(&store);
    if (!scintillaStore)
        return;
    SendScintilla(SCI_SETDOCPOINTER, 0UL, scintillaStore->DocumentPointer());
    // The document pointer brings the document's own settings; these belong to the control.
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 0);
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
}

void CZqTextControl::SelectBytes(Offset start, Offset end)
{
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(std::max<Offset>(start, 0)), long(std::max<Offset>(end, 0)));
    SendScintilla(SCI_SCROLLCARET);
}

Offset CZqTextControl::SelectionStartOffset() const
{
    return Offset(SendScintilla(SCI_GETSELECTIONSTART));
}

Offset CZqTextControl::SelectionEndOffset() const
{
    return Offset(SendScintilla(SCI_GETSELECTIONEND));
}

Offset CZqTextControl::ByteLength() const
{
    return Offset(SendScintilla(SCI_GETLENGTH));
}

QByteArray CZqTextControl::Bytes(Offset start, Offset end) const
{
    start = std::max<Offset>(start, 0);
    end = std::min(end, ByteLength());
    if (end <= start)
        return {};
    const auto* p = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), long(end - start)));
    return p ? QByteArray(p, qsizetype(end - start)) : QByteArray();
}

Offset CZqTextControl::CaretOffset() const
{
    return Offset(SendScintilla(SCI_GETCURRENTPOS));
}

void CZqTextControl::SetOvertype(bool on)
{
    SendScintilla(SCI_SETOVERTYPE, on ? 1UL : 0UL);
}

}  // namespace orbvane
