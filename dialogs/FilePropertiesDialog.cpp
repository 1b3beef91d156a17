#include "dialogs/FilePropertiesDialog.h"

#include "document/PathBytes.h"

#include <QDateTime>
#include <QLocale>
#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

QDateTime TimeOf(const timespec& t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

void ShowFileProperties(QWidget* parent, const QString& path)
{
    // By the name's bytes: QFileInfo decodes them and shows another file's details, or none.
    const QByteArray bytes = PathToBytes(path);
    struct stat st {};
    const QLocale locale;
    QString text;
    text += QStringLiteral("Location: %1\n").arg(PathForDisplay(PathFolder(path)));
    if (::stat(bytes.constData(), &st) != 0) {
        text += QStringLiteral("The file cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        text += QStringLiteral("Size: %1 bytes\n").arg(locale.toString(qint64(st.st_size)));
        text += QStringLiteral("Modified: %1\n").arg(locale.toString(TimeOf(st.st_mtim), QLocale::LongFormat));
        text += QStringLiteral("Accessed: %1\n").arg(locale.toString(TimeOf(st.st_atim), QLocale::LongFormat));
        const bool writable = ::access(bytes.constData(), W_OK) == 0;
        text += QStringLiteral("Read-only: %1").arg(writable ? QStringLiteral("No") : QStringLiteral("Yes"));
    }
    QMessageBox box(QMessageBox::Information, PathForDisplay(PathFileName(path)), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace orbvane
