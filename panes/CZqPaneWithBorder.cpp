#include "CZqPaneWithBorder.h"

#include "Settings.h"
#include "ToQColor.h"

#include <QPainter>

CZqPaneWithBorder::CZqPaneWithBorder(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CZqPaneWithBorder::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(rect(), ToQColor(GetColor(ColorRole::Line)));
}
