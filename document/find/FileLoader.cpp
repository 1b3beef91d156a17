#include "document/find/FileLoader.h"

#include "document/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

FileLoader::~FileLoader()
{
    Close();
}

void FileLoader::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FileLoader::Open(const std::string& path)
{
    Close();
    size_ = 0;
    bytesRead_ = 0;
    atEnd_ = true;
    struct stat st {};
    std::string ignored;  // a file that is not read is skipped without a word
    fd_ = OpenRegularFile(path, st, ignored);
    if (fd_ < 0)
        return false;
    if (st.st_size <= 0) {
        Close();
        return false;
    }
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    atEnd_ = false;
    return true;
}

bool FileLoader::NextWindow(size_t keep, size_t capacity)
{
    if (atEnd_ || fd_ < 0) return false;
    if (keep > size_) keep = size_;
    if (buffer_.size() < capacity) buffer_.resize(capacity);
    if (keep > 0 && keep < size_) std::memmove(buffer_.data(), buffer_.data() + size_ - keep, keep);
    size_ = keep;
    const size_t before = size_;
    while (size_ < capacity) {
        const ssize_t n = ::read(fd_, buffer_.data() + size_, capacity - size_);
        if (n > 0) {
            size_ += size_t(n);
            bytesRead_ += uint64_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            atEnd_ = true;
            Close();
            break;
        }
    }
    return size_ > before;
}

}  // namespace orbvane
