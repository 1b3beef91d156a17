#include "document/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

namespace {
QString Reason(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}
}  // namespace

QString TooLargeReason(Offset maxSize)
{
    return QStringLiteral("The file is too large (%1 bytes at most here).").arg(maxSize);
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RegularFile::Open(const QString& path, Offset maxSize, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking: a pipe without a writer must not hang the open.
    fd_ = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        *error = Reason(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        *error = Reason(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("Is a directory");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = QStringLiteral("Not a regular file");
        return false;
    }
    if (st.st_size > maxSize) {
        *error = TooLargeReason(maxSize);
        return false;
    }
    // Regular files never block; reads go back to blocking mode for plain semantics.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    size_ = st.st_size;
    return true;
}

Offset RegularFile::Read(uint8_t* out, Offset count, QString* error)
{
    for (;;) {
        const ssize_t n = ::read(fd_, out, size_t(count));
        if (n >= 0)
            return Offset(n);
        if (errno != EINTR) {
            *error = Reason(errno);
            return -1;
        }
    }
}

}  // namespace orbvane
