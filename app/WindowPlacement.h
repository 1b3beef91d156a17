#pragma once
// Where a restored main window may stand: wholly on the screen's available area.
#include <QRect>

namespace orbvane {

// The window's frame rectangle moved (and, when larger than the area, shrunk) so that it
// lies inside the available area; unchanged when it already does.
QRect FitOnScreen(const QRect& window, const QRect& available);

}  // namespace orbvane
