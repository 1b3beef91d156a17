/*
 * Keeps a restored window on the screen: an empty area, or one already containing the window,
 * leaves it as is; otherwise it is capped to the area's size and clamped inside.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace orbvane {

QRect FitOnScreen(const QRect& window, const QRect& available)
{
    if (available.isEmpty() || available.contains(window))
        return window;
    QRect fitted(window.topLeft(), window.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

}  // namespace orbvane
