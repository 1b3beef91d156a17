/*
 * Opens and reads regular files with plain descriptors. OpenRegularFile looks at the path's type
 * with stat before opening and with fstat after, returning a blocking descriptor or -1 with a
 * reason. RegularFile uses it, keeps the size seen at the open, and reads with EINTR retried.
 */
#include "document/RegularFile.h"

#include "document/PathBytes.h"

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

// Why a file of this type is not read, or empty for a regular file.
std::string NotRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return std::string();
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(mode))
        return "not a regular file (a named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "not a regular file (a device)";
    return "not a regular file";
}

}  // namespace

int OpenRegularFile(const std::string& path, struct stat& info, std::string& error)
{
    if (::stat(path.c_str(), &info) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Looking at the type before the open means a device or FIFO is never opened at all.
    error = NotRegular(info.st_mode);
    if (!error.empty())
        return -1;
    // O_NONBLOCK: should the path have become a FIFO since, opening still does not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // The path may have been replaced between the stat and the open, so the file actually opened
    // is looked at again.
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    error = NotRegular(info.st_mode);
    if (!error.empty()) {
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait anyway; blocking mode keeps them simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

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
    struct stat st {};
    std::string reason;
    // On failure, fd_ is -1 and the destructor closes nothing.
    fd_ = OpenRegularFile(PathToBytes(path).toStdString(), st, reason);
    if (fd_ < 0) {
        *error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    if (st.st_size > maxSize) {
        *error = TooLargeReason(maxSize);
        return false;
    }
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    size_ = st.st_size;
    return true;
}

Offset RegularFile::Read(uint8_t* out, Offset count, QString* error)
{
    for (;;) {
        // A short read is returned as it is, so callers loop until it returns 0.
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
