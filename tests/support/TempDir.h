#pragma once
// A scratch folder removed with the test that made it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace orbvane {

class TempDir {
public:
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QString p = file(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace orbvane
