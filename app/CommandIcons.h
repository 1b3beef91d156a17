#pragma once
// The picture of a command on the ribbon and in menus.
#include <QIcon>

class QStyle;

QIcon CommandIcon(int id, const QStyle* style);
