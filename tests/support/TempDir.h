#pragma once
// A scratch folder removed with the test that made it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

    // A file or folder whose name is bytes (not UTF-8 text, say), made with the system's calls:
    // QFile would pass the name through a text encoding. Returns the whole name's bytes.
    QByteArray writeByName(const QByteArray& name, const QByteArray& bytes) const
    {
        const QByteArray path = QFile::encodeName(dir_.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0) << "cannot create " << path.toHex().constData();
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
            ::close(fd);
        }
        return path;
    }
    QByteArray makeFolderByName(const QByteArray& name) const
    {
        const QByteArray path = QFile::encodeName(dir_.path()) + '/' + name;
        EXPECT_EQ(::mkdir(path.constData(), 0700), 0) << "cannot create " << path.toHex().constData();
        return path;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace orbvane
