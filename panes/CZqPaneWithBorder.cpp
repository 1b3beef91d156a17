#include "CZqPaneWithBorder.h"

#include "Settings.h"

#include <QPainter>

CZqPaneWithBorder::CZqPaneWithBorder(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CZqPaneWithBorder::paintEvent(QPaintEvent* event)
{
    const ColorRef c = GetColor(6);
    QPainter(this).fillRect(rect(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
}
