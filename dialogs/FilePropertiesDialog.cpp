#include "dialogs/FilePropertiesDialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

namespace orbvane {

void ShowFileProperties(QWidget* parent, const QString& path)
{
    const QFileInfo info(path);
    const QLocale locale;
    QString text;
    text += QStringLiteral("Location: %1\n").arg(info.absolutePath());
    text += QStringLiteral("Size: %1 bytes\n").arg(locale.toString(info.size()));
    text += QStringLiteral("Modified: %1\n").arg(locale.toString(info.lastModified(), QLocale::LongFormat));
    text += QStringLiteral("Accessed: %1\n").arg(locale.toString(info.lastRead(), QLocale::LongFormat));
    text += QStringLiteral("Read-only: %1").arg(info.isWritable() ? QStringLiteral("No") : QStringLiteral("Yes"));
    QMessageBox box(QMessageBox::Information, info.fileName(), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace orbvane
