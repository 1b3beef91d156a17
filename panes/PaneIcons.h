#pragma once
// The small icons of the analysis panes, drawn rather than loaded: the navigation tree's
// image list (indexed as NavigationIcon) and the byte-order and number-format switches,
// whose pictures show the state they are in.
#include <QIcon>

namespace orbvane {

QIcon NavigationIconAt(int index);
QIcon ByteOrderIcon(bool bigEndian);
QIcon NumberFormatIcon(bool hexadecimal);

}  // namespace orbvane
