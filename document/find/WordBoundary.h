#pragma once
// The two meanings of "whole word" used by the searches.
#include <cstddef>
#include <cstdint>

namespace orbvane {

// The text component's meaning (8-bit document, default word characters). Bytes fall
// into classes: line ends (CR, LF), space (other bytes below 0x20 and the blank), word
// (ASCII letters and digits, '_', every byte from 0x80) and punctuation (the rest).
// [start, end) is a whole word when
//   - start is 0, or the byte at start is word or punctuation and its class differs from
//     the byte before it; and
//   - end is the buffer's size, or the byte before end is word or punctuation and its
//     class differs from the byte at end.
// So a match that begins or ends with a blank or a line end is only found at the very
// start or end of the buffer.
bool IsEditorWholeWord(const uint8_t* data, size_t size, size_t start, size_t end);
// The same test given the match's first and last bytes and its neighbours, where a
// neighbour of -1 stands for the edge of the buffer.
bool IsEditorWholeWordBetween(int before, uint8_t first, uint8_t last, int after);

// Find in folders: the bytes around [start, end) are not ASCII letters or digits; the
// start and the end of the file count as boundaries.
bool IsAlnumBounded(const uint8_t* data, size_t size, size_t start, size_t end);

}  // namespace orbvane
