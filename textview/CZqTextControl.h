#pragma once
// The text control: the editing component showing a document's bytes as text. It displays
// the component document of the document's byte store, so its own typing, undo and redo
// land in the document's one history.
#include "document/ByteStore.h"
#include "textview/TextAppearance.h"

#include <Qsci/qsciscintilla.h>

#include <vector>

namespace orbvane {

class CZqTextControl : public QsciScintilla {
    Q_OBJECT
public:
    explicit CZqTextControl(const TextAppearance& appearance, QWidget* parent = nullptr);
    ~CZqTextControl() override;

    // Shows the store's bytes (a store of the editing component; other stores cannot be
    // shown as text and leave the control empty).
    void ShowStore(IByteStore& store);

    // [start, end) selected, the caret at end, scrolled into view.
    void SelectBytes(Offset start, Offset end);
    Offset SelectionStartOffset() const;
    Offset SelectionEndOffset() const;
    Offset CaretOffset() const;
    Offset ByteLength() const;
    // The bytes of [start, end), clamped to the text.
    QByteArray Bytes(Offset start, Offset end) const;
    void SetOvertype(bool on);
    // Colours, font, line numbers and indentation guides.
    void ApplyAppearance(const TextAppearance& appearance);

    struct MarkedRange {
        Offset start;
        Offset length;
        uint32_t backColor;  // red in the low byte
    };
    // Bookmarked bytes: each range drawn in its colour behind the text, replacing any earlier
    // marks. An indicator rather than a style, so that the lexers' colouring stays.
    void MarkRanges(const std::vector<MarkedRange>& ranges);

private:
    void ApplyCreationSettings();
};

}  // namespace orbvane
