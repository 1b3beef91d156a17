#pragma once
// For the start-up benchmark: with ORBVANE_EXIT_AFTER_FIRST_PAINT set, the program prints the
// milliseconds since its process started and exits as soon as it is usable: once a hex or
// text control has painted rows of a document, or, when it was started without files, once
// the main window has painted.
#include <QObject>

namespace orbvane {

class CMainFrame;

// Does nothing unless the environment asks for it.
void ExitAfterFirstPaintIfAsked(CMainFrame* frame, bool expectDocument);

}  // namespace orbvane
