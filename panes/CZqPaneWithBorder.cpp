/*
 * Paints the whole pane in the line colour; WA_OpaquePaintEvent tells Qt this fill covers every
 * pixel, so no background is drawn first.
 */
#include "panes/CZqPaneWithBorder.h"

#include "settings/Settings.h"
#include "settings/ToQColor.h"

#include <QPainter>

namespace orbvane {

CZqPaneWithBorder::CZqPaneWithBorder(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CZqPaneWithBorder::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(rect(), ToQColor(GetColor(ColorRole::Line)));
}

}  // namespace orbvane
