#pragma once
// Which byte store a file opens on. Measured on the project's machines (bench/open,
// bench/startup): the text store costs about 5.5 ms per MiB of binary and 8 ms per MiB of
// text to load (its line index grows with line breaks) and 1.1 bytes of memory per byte
// without style bytes, 2.1 with them; the mapped store opens any size in milliseconds and
// costs only the pages shown. A binary file is read in the hex view, where the text store's
// load buys nothing: past 64 MiB (a third of a second) it opens on the mapped store. A text
// file keeps its text view up to 256 MiB (about two seconds, loaded in the background while
// the window stays responsive); past that every file opens on the mapped store, in the hex
// view only.
#include "document/ByteStore.h"
#include "document/ContentSniffer.h"

#include <QString>

namespace orbvane {

enum class StoreKind {
    StyledText,  // the text store with style bytes: syntax colouring
    PlainText,   // the text store without style bytes: binary or large text
    Mapped,      // the piece table over the file's mapping: hex view only
};

constexpr Offset kMappedAbove = Offset(256) << 20;
constexpr Offset kMappedBinaryAbove = Offset(64) << 20;
// Style bytes double the memory and add a second of first-touch time per 256 MiB; colouring
// is worth that for text files up to this size.
constexpr Offset kStyledUpTo = Offset(32) << 20;

// Files the text store holds load on a thread of their own from this size on (about a
// tenth of a second of loading), with their progress shown and a Cancel.
constexpr Offset kBackgroundLoadAbove = Offset(16) << 20;

StoreKind ChooseStore(Offset fileSize, ViewMode sniffed);

// The size and sniffed view of a file, read from its head; false when the file cannot be
// read (opening it then says why).
bool PeekFile(const QString& path, Offset* size, ViewMode* sniffed);

// Why a document on the mapped store has no text view.
QString TextViewRefusal(Offset length);

}  // namespace orbvane
