#include "dialogs/DialogPlacement.h"

#include <algorithm>

namespace orbvane {

namespace {

constexpr int kGap = 8;

int Clamp(int value, int low, int high)
{
    return high < low ? low : std::clamp(value, low, high);
}

}  // namespace

QPoint PlaceClearOf(const QRect& window, const QRect& avoid, const QRect& screen)
{
    if (avoid.isEmpty() || !window.intersects(avoid))
        return window.topLeft();
    const int x = Clamp(window.x(), screen.left(), screen.right() + 1 - window.width());
    const int y = Clamp(window.y(), screen.top(), screen.bottom() + 1 - window.height());
    if (avoid.bottom() + 1 + kGap + window.height() <= screen.bottom() + 1)
        return QPoint(x, avoid.bottom() + 1 + kGap);
    if (avoid.top() - kGap - window.height() >= screen.top())
        return QPoint(x, avoid.top() - kGap - window.height());
    if (avoid.right() + 1 + kGap + window.width() <= screen.right() + 1)
        return QPoint(avoid.right() + 1 + kGap, y);
    if (avoid.left() - kGap - window.width() >= screen.left())
        return QPoint(avoid.left() - kGap - window.width(), y);
    return window.topLeft();  // nowhere clear on this screen: left where the user put it
}

}  // namespace orbvane
