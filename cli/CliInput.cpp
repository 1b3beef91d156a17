#include "cli/CliInput.h"

#include "cli/CliProgress.h"
#include "cli/CliUsage.h"
#include "document/ByteSnapshot.h"
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/PathBytes.h"
#include "document/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbvane {

bool ReadFileWindow(const std::string& path, int64_t offset, size_t maxBytes, bool endAllowed,
                    std::vector<uint8_t>& bytes, std::string& error)
{
    struct stat info {};
    const int fd = OpenRegularFile(path, info, error);
    if (fd < 0) {
        error = CannotRead(path, error);
        return false;
    }
    if (endAllowed ? offset > info.st_size : offset >= info.st_size) {
        ::close(fd);
        error = "OFFSET " + std::to_string(offset) + " is past the end of '" + ShownName(path) + "' (" +
                std::to_string(info.st_size) + (info.st_size == 1 ? " byte)" : " bytes)");
        return false;
    }
    bytes.resize(size_t(std::min<int64_t>(int64_t(maxBytes), info.st_size - offset)));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(offset + int64_t(got)));
        if (n > 0) {
            got += size_t(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = CannotRead(path, std::strerror(errno));
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

bool ReadFileHead(const std::string& path, size_t count, std::vector<uint8_t>& head, int64_t& length,
                  std::string& error)
{
    struct stat info {};
    const int fd = OpenRegularFile(path, info, error);
    if (fd < 0)
        return false;
    head.resize(count);
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, off_t(got));
        if (n > 0) {
            got += size_t(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    head.resize(got);
    length = info.st_size;
    return true;
}

namespace {
// What standard input is; a folder given with "<" cannot be read.
bool StatStandardInput(struct stat& info, std::string& error)
{
    if (::fstat(STDIN_FILENO, &info) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    return true;
}
}  // namespace

bool ReadStandardInputInPieces(const std::function<void(const uint8_t*, size_t)>& take, std::string& error)
{
    struct stat info {};
    if (!StatStandardInput(info, error))
        return false;
    // Small enough to stay in the cache between the read and the work on it.
    std::vector<uint8_t> piece(size_t(256) << 10);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, piece.data(), piece.size());
        if (n > 0) {
            take(piece.data(), size_t(n));
        } else if (n == 0) {
            return true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd wait{STDIN_FILENO, POLLIN, 0};
            ::poll(&wait, 1, -1);
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
}

LoadedBytes::LoadedBytes() = default;

LoadedBytes::~LoadedBytes()
{
    Release();
}

void LoadedBytes::Release()
{
    std::free(buffer_);
    buffer_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    document_.reset();
}

namespace {

std::string TooLarge(int64_t maxSize)
{
    return "too large (" + ByteCountText(uint64_t(maxSize) + 1) + " at most)";
}

} // namespace

bool LoadedBytes::LoadFile(const std::string& path, int64_t maxSize, std::string& error)
{
    Release();
    struct stat info {};
    const int fd = OpenRegularFile(path, info, error);
    if (fd < 0)
        return false;
    if (info.st_size > maxSize) {
        ::close(fd);
        error = TooLarge(maxSize);
        return false;
    }
    // The document's name keeps the bytes that are not UTF-8 (PathFromBytes): it opens this file.
    const QString name = PathFromBytes(QByteArray::fromStdString(path));
    ::close(fd);
    // A file given by path opens as the program opens it: a document on the headless store,
    // read (never mapped, so a file truncated meanwhile cannot fault) in one pass.
    document_ = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    if (!document_->OnOpenDocument(name)) {
        const QString message = document_->LastError();
        error = message.mid(message.indexOf(QLatin1Char('\n')) + 1).toStdString();
        document_.reset();
        return false;
    }
    IByteStore& store = document_->Store();
    data_ = store.LockedBufferPointer();  // one thread here: nobody else edits the store
    size_ = size_t(store.GetLength());
    return true;
}

bool LoadedBytes::LoadStandardInput(int64_t maxSize, std::string& error)
{
    Release();
    struct stat info {};
    if (!StatStandardInput(info, error))
        return false;
    if (S_ISREG(info.st_mode)) {
        // The size only refuses what is too large early; the read itself goes to the end as
        // it is then, so a file that shrinks or grows meanwhile gives what was there.
        off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (position < 0)
            position = 0;
        if (int64_t(info.st_size) - int64_t(position) > maxSize) {
            error = TooLarge(maxSize);
            return false;
        }
    }
    return ReadDescriptor(STDIN_FILENO, maxSize, error);
}

bool LoadedBytes::ReadDescriptor(int fd, int64_t maxSize, std::string& error)
{
    // One buffer grown by doubling; realloc moves large blocks by remapping, not copying.
    size_t capacity = size_t(1) << 20;
    size_t used = 0;
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (!buffer) {
        error = std::strerror(ENOMEM);
        return false;
    }
    for (;;) {
        if (used == capacity) {
            if (int64_t(capacity) > maxSize) {
                std::free(buffer);
                error = TooLarge(maxSize);
                return false;
            }
            uint8_t* grown = static_cast<uint8_t*>(std::realloc(buffer, capacity * 2));
            if (!grown) {
                std::free(buffer);
                error = std::strerror(ENOMEM);
                return false;
            }
            buffer = grown;
            capacity *= 2;
        }
        const ssize_t n = ::read(fd, buffer + used, capacity - used);
        if (n > 0) {
            used += size_t(n);
        } else if (n == 0) {
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd wait{fd, POLLIN, 0};
            ::poll(&wait, 1, -1);
        } else {
            error = std::strerror(errno);
            std::free(buffer);
            return false;
        }
    }
    if (int64_t(used) > maxSize) {
        std::free(buffer);
        error = TooLarge(maxSize);
        return false;
    }
    buffer_ = buffer;
    data_ = buffer;
    size_ = used;
    return true;
}

MappedFile::MappedFile() = default;
MappedFile::~MappedFile() = default;

bool MappedFile::Open(const std::string& path, std::string& error)
{
    struct stat info {};
    const int fd = OpenRegularFile(path, info, error);
    if (fd < 0)
        return false;
    store_ = std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map);
    // The mapping keeps a descriptor of its own.
    const bool shown = info.st_size == 0 || store_->LoadFile(fd, Offset(info.st_size), &error);
    ::close(fd);
    if (!shown) {
        store_.reset();
        return false;
    }
    snapshot_ = store_->TakeSnapshot();
    return true;
}

bool MappedFile::CutShort() const
{
    return store_ && store_->LostFileBytes();
}

}  // namespace orbvane
