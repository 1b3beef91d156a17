#pragma once
// Whole small files (scripts, saved results) read and written by their names' bytes: QFile and
// QSaveFile take names as text and lose bytes that are not UTF-8. Writing goes through
// ReplacingFile, so a failure leaves the old file whole.
#include <QByteArray>
#include <QString>

namespace orbvane {

// False with the reason when the file cannot be read or is larger than limit.
bool ReadFileByName(const QString& path, qint64 limit, QByteArray* bytes, QString* error);
bool WriteFileByName(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace orbvane
