/*
 * Maps a file read-only and privately over its whole length, failing only on open, stat, directory
 * or size errors; the mapping is undone on the next Open or on destruction.
 */
#include "MappedFile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

MappedFile::~MappedFile()
{
    Close();
}

void MappedFile::Close()
{
    if (data_)
        munmap(const_cast<uint8_t*>(data_), size_t(size_));
    data_ = nullptr;
    size_ = 0;
}

bool MappedFile::Open(const QString& path, QString* error)
{
    // Reopening drops the earlier mapping first, so data() points into one file at most.
    Close();
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (error) *error = S_ISDIR(st.st_mode) ? QStringLiteral("Is a directory") : QString::fromLocal8Bit(strerror(errno));
        ::close(fd);
        return false;
    }
    if (st.st_size > MaxDocumentSize) {
        if (error) *error = QStringLiteral("The file is too large (2 GiB at most).");
        ::close(fd);
        return false;
    }
    // A zero length cannot be mapped, and a failed mapping still returns true, leaving data() null
    // and size() 0.
    if (st.st_size > 0) {
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            madvise(p, size_t(st.st_size), MADV_SEQUENTIAL);
            data_ = static_cast<const uint8_t*>(p);
            size_ = st.st_size;
        }
    }
    ::close(fd);
    return true;
}
