#pragma once
// Find, Replace and Replace all on a document's byte store. The search runs over the
// contiguous buffer taken under the document's lock, with the text component's meaning
// of "match case" (ASCII letters only) and "whole word" (WordBoundary.h).
#include "document/find/FindParameters.h"

#include "document/ByteStore.h"

#include <QByteArray>

#include <cstdint>

namespace orbvane {

// A selection [start, end).
struct ByteRange {
    Offset start = 0;
    Offset end = 0;
    bool empty() const { return end <= start; }
};

// Searches forward from the caret (a caret at or beyond the end starts at 0) to the end of
// the document, with no wrap beyond that. Returns the offset of the match or -1.
Offset FindInStore(IByteStore& store, const FindParameters& params, Offset caret);
// The same search read window by window of windowBytes (a match across two windows is
// found), with no contiguous copy of the document: FindInStore's way for stores whose bytes
// are not one run.
Offset FindInStoreByWindows(IByteStore& store, const FindParameters& params, Offset caret, Offset windowBytes);

// Replaces the selection by the replacement as one undo step and returns the caret, just
// after the inserted bytes; -1 (nothing done) when the selection is empty.
Offset ReplaceSelection(IByteStore& store, ByteRange selection, const QByteArray& replacement);

struct ReplaceAllResult {
    Offset replaced = 0;   // ranges replaced, the starting selection included
    bool wrapped = false;   // a replacement ended at the document's end and the search went on at 0
    Offset caret = 0;      // the loop ends on a failed search, which puts the caret at 0
};

// Replace all, as one undo step: the selection (the last match found) is replaced, then
// every match found searching forward from just after the inserted bytes.
// When a replacement ends at the very end of the document the search goes on at 0 once,
// and then only up to where Replace all began. So the bytes a replacement inserts are
// never searched again and a replacement that re-creates the pattern cannot loop.
ReplaceAllResult ReplaceAll(IByteStore& store, const FindParameters& params, ByteRange selection,
                            Offset caret, const QByteArray& replacement);
// The same, planned on a snapshot read window by window of windowBytes (ReplaceAll's way,
// with its window size; tests choose small windows to put matches across their edges).
ReplaceAllResult ReplaceAllByWindows(IByteStore& store, const FindParameters& params, ByteRange selection,
                                     Offset caret, const QByteArray& replacement, Offset windowBytes);

}  // namespace orbvane
