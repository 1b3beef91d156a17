#include "MappedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

MappedFile::MappedFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            data_ = static_cast<const uint8_t*>(p);
            size_ = size_t(st.st_size);
        }
    }
    ::close(fd);
}

MappedFile::~MappedFile()
{
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

bool MappedFile::Populate(size_t offset, size_t length) const
{
    if (!data_ || offset >= size_ || length == 0) return true;
    static const size_t pageSize = size_t(::sysconf(_SC_PAGESIZE));
    const size_t begin = offset / pageSize * pageSize;
    if (length > size_ - offset) length = size_ - offset;
    void* at = const_cast<uint8_t*>(data_ + begin);
    const size_t span = offset + length - begin;
    if (::madvise(at, span, MADV_POPULATE_READ) == 0) return true;
    if (errno == EINVAL) {  // kernels before 5.14: let the scan fault the pages in
        ::madvise(at, span, MADV_WILLNEED);
        return true;
    }
    return errno != EFAULT && errno != EIO;
}
