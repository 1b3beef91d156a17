/*
 * Maps files read-only in one of two ways. Files up to 16 MiB go into a reserved PROT_NONE stretch
 * of address space, placed page-aligned one after another. Larger files get a mapping of their
 * own, unmapped at the next Map or at destruction. When a small file no longer fits, ResetArena
 * maps the reservation anew over itself, dropping every earlier small mapping in one call, so a
 * View lasts only until the next Map. Populate prefaults a range of a View.
 */
#include "FileMapper.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef MADV_POPULATE_READ
// Lets the code build against headers without the flag; a kernel that does not know it makes
// madvise fail with EINVAL, which Populate handles.
#define MADV_POPULATE_READ 22
#endif

namespace {

// 256 MiB of address space; PROT_NONE with MAP_NORESERVE commits no memory for it.
constexpr size_t ArenaSize = size_t(256) << 20;
constexpr size_t LargeFile = size_t(16) << 20;  // larger files get a mapping of their own

size_t PageSize()
{
    // Read once, on the first call, and reused.
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

FileMapper::FileMapper()
{
    ResetArena();
}

FileMapper::~FileMapper()
{
    ReleaseLarge();
    if (arena_) ::munmap(arena_, ArenaSize);
}

bool FileMapper::ResetArena()
{
    // Mapping the reservation anew over the old one drops every file mapped into it at once.
    void* p = ::mmap(arena_, ArenaSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | (arena_ ? MAP_FIXED : 0),
                     -1, 0);
    // If the remap fails, the old reservation is unmapped and arena_ becomes null, so Map then
    // gives every file a mapping of its own.
    if (p == MAP_FAILED) {
        if (arena_) ::munmap(arena_, ArenaSize);
        arena_ = nullptr;
        return false;
    }
    arena_ = static_cast<uint8_t*>(p);
    arenaUsed_ = 0;
    return true;
}

void FileMapper::ReleaseLarge()
{
    if (large_) ::munmap(large_, largeSize_);
    large_ = nullptr;
    largeSize_ = 0;
}

FileMapper::View FileMapper::Map(const std::string& path)
{
    ReleaseLarge();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    View view;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t size = size_t(st.st_size);
        // Rounds up to whole pages so the next file starts page-aligned, as MAP_FIXED needs: with
        // 4096-byte pages a 5000-byte file takes 8192 bytes of the arena.
        const size_t span = (size + PageSize() - 1) / PageSize() * PageSize();
        void* p = MAP_FAILED;
        // The arena is reset only when this file does not fit; the arena_ test sends the file to
        // its own mapping when the reservation is gone.
        if (size <= LargeFile && (arenaUsed_ + span <= ArenaSize || ResetArena()) && arena_) {
            // MAP_FIXED replaces the reserved PROT_NONE pages at that address with the file's
            // pages.
            p = ::mmap(arena_ + arenaUsed_, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
            if (p != MAP_FAILED) arenaUsed_ += span;
        } else {
            // ReleaseLarge ran at the start of Map, so at most one large mapping exists at a time.
            p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                large_ = p;
                largeSize_ = size;
            }
        }
        // The View stays empty on any failure; the mapping outlives the close of fd that follows.
        if (p != MAP_FAILED) view = {static_cast<const uint8_t*>(p), size};
    }
    ::close(fd);
    return view;
}

bool FileMapper::Populate(View view, size_t offset, size_t length)
{
    // Empty views, offsets past the end and zero lengths count as success.
    if (!view.valid() || offset >= view.size || length == 0) return true;
    // madvise needs a page-aligned start, so the range is widened down to a page boundary: offset
    // 5000 with length 100 and 4096-byte pages gives begin 4096 and span 1004.
    const size_t begin = offset / PageSize() * PageSize();
    if (length > view.size - offset) length = view.size - offset;
    void* at = const_cast<uint8_t*>(view.data + begin);
    const size_t span = offset + length - begin;
    if (::madvise(at, span, MADV_POPULATE_READ) == 0) return true;
    if (errno == EINVAL) {  // kernels before 5.14: let the scan fault the pages in
        ::madvise(at, span, MADV_WILLNEED);
        return true;
    }
    // Only EFAULT and EIO mean the pages could not be read; any other error still reports true.
    return errno != EFAULT && errno != EIO;
}
