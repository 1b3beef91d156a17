#include "document/FileByName.h"

#include "document/PathBytes.h"
#include "document/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {

QString Reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

bool ReadFileByName(const QString& path, qint64 limit, QByteArray* bytes, QString* error)
{
    const int fd = ::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = Reason();
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        *error = Reason();
    } else if (st.st_size > limit) {  // a pipe says 0 and is held to the limit as it is read
        ok = false;
        *error = QStringLiteral("larger than %1 bytes").arg(limit);
    }
    QByteArray read;
    char window[65536];
    while (ok) {
        const ssize_t n = ::read(fd, window, sizeof window);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            *error = Reason();
        } else if (n == 0) {
            break;
        } else if (read.size() + n > limit) {  // grew since the look above
            ok = false;
            *error = QStringLiteral("larger than %1 bytes").arg(limit);
        } else {
            read.append(window, n);
        }
    }
    ::close(fd);
    if (ok)
        *bytes = read;
    return ok;
}

bool WriteFileByName(const QString& path, const QByteArray& bytes, QString* error)
{
    ReplacingFile file;
    std::string reason;
    if (!file.Open(PathToBytes(path).toStdString(), ReplacingFile::Special::Refuse, reason) ||
        !file.Write(bytes.constData(), size_t(bytes.size()), reason) || !file.Commit(reason)) {
        *error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

}  // namespace orbvane
