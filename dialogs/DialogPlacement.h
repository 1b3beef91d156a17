#pragma once
// Where a tool window goes so that it does not cover what it points at (the Find window and
// the match it found): below the place, else above it, else beside it, always on the screen.
#include <QPoint>
#include <QRect>

namespace orbvane {

// The new top-left of window (its frame, in screen coordinates) so that it stays clear of
// avoid within screen; its own place when it does not cover avoid.
QPoint PlaceClearOf(const QRect& window, const QRect& avoid, const QRect& screen);

}  // namespace orbvane
