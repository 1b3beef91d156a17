#pragma once
// A small dialog with a file's location, size, dates and permissions.
#include <QString>

class QWidget;

namespace orbvane {

void ShowFileProperties(QWidget* parent, const QString& path);

}  // namespace orbvane
