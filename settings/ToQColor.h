#pragma once
// The one conversion of a stored colour for painting. Header only: the settings library stays
// free of Qt Gui, which the widget layers that include this bring with them.
#include "settings/Colors.h"

#include <QColor>

namespace orbvane {

inline QColor ToQColor(ColorRef c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace orbvane
