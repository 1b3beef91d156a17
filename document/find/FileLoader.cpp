#include "FileLoader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

FileLoader::~FileLoader()
{
    Unmap();
}

void FileLoader::Unmap()
{
    if (mapping_) ::munmap(mapping_, mappingSize_);
    mapping_ = nullptr;
    mappingSize_ = 0;
}

FileLoader::View FileLoader::Load(const std::string& path)
{
    Unmap();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    View view;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t size = size_t(st.st_size);
        if (size >= MappedFileSize) {
            void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                mapping_ = p;
                mappingSize_ = size;
                view = {static_cast<const uint8_t*>(p), size, true};
            }
        } else {
            if (buffer_.size() < size) buffer_.resize(size);
            size_t got = 0;
            while (got < size) {
                const ssize_t n = ::read(fd, buffer_.data() + got, size - got);
                if (n > 0)
                    got += size_t(n);
                else if (n == 0 || errno != EINTR)
                    break;
            }
            if (got > 0) view = {buffer_.data(), got, false};
        }
    }
    ::close(fd);
    return view;
}

bool FileLoader::Populate(View view, size_t offset, size_t length)
{
    if (!view.mapped || offset >= view.size || length == 0) return true;
    static const size_t pageSize = size_t(::sysconf(_SC_PAGESIZE));
    const size_t begin = offset / pageSize * pageSize;
    if (length > view.size - offset) length = view.size - offset;
    void* at = const_cast<uint8_t*>(view.data + begin);
    const size_t span = offset + length - begin;
    if (::madvise(at, span, MADV_POPULATE_READ) == 0) return true;
    if (errno == EINVAL) {  // kernels before 5.14: let the scan fault the pages in
        ::madvise(at, span, MADV_WILLNEED);
        return true;
    }
    return errno != EFAULT && errno != EIO;
}
