#include "net/DownloadBody.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orbvane {

namespace {
constexpr size_t kBlock = size_t(4) << 20;

// Up to count bytes of the file from offset; fewer only at its end or on a read error.
size_t ReadFileAt(int fd, int64_t offset, uint8_t* out, size_t count)
{
    size_t got = 0;
    while (got < count) {
        const ssize_t r = ::pread(fd, out + got, count - got, offset + int64_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    return got;
}
}  // namespace

DownloadBody::DownloadBody(size_t spillSize, std::string folder) : spillSize_(spillSize), folder_(std::move(folder))
{
    if (folder_.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        folder_ = tmp && *tmp ? tmp : "/tmp";
    }
}

DownloadBody::~DownloadBody() { Clear(); }

bool DownloadBody::Append(const uint8_t* data, size_t length)
{
    if (!error_.empty())
        return false;
    if (fd_ < 0 && size_t(size_) + length > spillSize_ && !Spill())
        return false;
    if (fd_ >= 0) {
        if (!WriteToFile(data, length))
            return false;
        size_ += int64_t(length);
        return true;
    }
    while (length > 0) {
        if (blocks_.empty() || blocks_.back().size() == kBlock) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::min(kBlock, std::max(length, size_t(64) << 10)));
        }
        std::string& back = blocks_.back();
        const size_t n = std::min(length, kBlock - back.size());
        back.append(reinterpret_cast<const char*>(data), n);
        data += n;
        length -= n;
        size_ += int64_t(n);
    }
    return true;
}

bool DownloadBody::Spill()
{
    std::string pattern = folder_ + "/orbvane-download-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = "no temporary file in " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    // Nothing is left behind, whatever becomes of the program.
    ::unlink(name.data());
    fd_ = fd;
    // What is still in memory goes first, in order.
    bool frontBlock = true;
    for (const std::string& block : blocks_) {
        const size_t skip = frontBlock ? frontOffset_ : 0;
        frontBlock = false;
        if (!WriteToFile(reinterpret_cast<const uint8_t*>(block.data()) + skip, block.size() - skip))
            return false;
    }
    blocks_.clear();
    frontOffset_ = 0;
    return true;
}

bool DownloadBody::WriteToFile(const uint8_t* data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::pwrite(fd_, data, length, fileSize_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = std::string("the temporary file could not be written: ") + std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        length -= size_t(n);
        fileSize_ += n;
    }
    return true;
}

std::string DownloadBody::Head(size_t n) const
{
    std::string head;
    if (fd_ >= 0) {
        head.resize(size_t(std::min<int64_t>(int64_t(n), size_)));
        head.resize(ReadFileAt(fd_, fileRead_, reinterpret_cast<uint8_t*>(head.data()), head.size()));
        return head;
    }
    size_t offset = frontOffset_;
    for (const std::string& block : blocks_) {
        if (head.size() >= n)
            break;
        head.append(block, offset, std::min(block.size() - offset, n - head.size()));
        offset = 0;
    }
    return head;
}

size_t DownloadBody::Take(uint8_t* out, size_t count)
{
    size_t taken = 0;
    if (fd_ >= 0) {
        taken = ReadFileAt(fd_, fileRead_, out, size_t(std::min<int64_t>(int64_t(count), size_)));
        fileRead_ += int64_t(taken);
        size_ -= int64_t(taken);
        return taken;
    }
    while (taken < count && !blocks_.empty()) {
        std::string& front = blocks_.front();
        const size_t n = std::min(count - taken, front.size() - frontOffset_);
        std::memcpy(out + taken, front.data() + frontOffset_, n);
        taken += n;
        frontOffset_ += n;
        if (frontOffset_ == front.size()) {
            blocks_.pop_front();
            frontOffset_ = 0;
        }
    }
    size_ -= int64_t(taken);
    return taken;
}

std::string DownloadBody::TakeAll()
{
    std::string all(size_t(size_), '\0');
    all.resize(Take(reinterpret_cast<uint8_t*>(all.data()), all.size()));
    return all;
}

void DownloadBody::Clear()
{
    blocks_.clear();
    frontOffset_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    fileRead_ = fileSize_ = 0;
    size_ = 0;
}

}  // namespace orbvane
