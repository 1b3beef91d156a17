#pragma once
// A scratch folder removed with the test that made it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <ftw.h>

namespace orbvane {

class TempDir {
public:
    TempDir() = default;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Removed by the names' bytes: QTemporaryDir removes through a text decoding and leaves
    // behind files whose names are not UTF-8.
    ~TempDir()
    {
        if (dir_.isValid())
            ::nftw(QFile::encodeName(dir_.path()).constData(),
                   [](const char* p, const struct stat*, int, struct FTW*) {
                       std::remove(p);
                       return 0;
                   },
                   16, FTW_DEPTH | FTW_PHYS);
    }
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
