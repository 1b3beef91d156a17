/*
 * Fills a DiskState from stat or fstat; an empty path, a negative descriptor or a failed call
 * gives the default state with exists false.
 */
#include "document/DiskState.h"

#include "document/PathBytes.h"

#include <sys/stat.h>

namespace orbvane {

namespace {

DiskState FromStat(const struct stat& st)
{
    DiskState state;
    state.exists = true;
    state.device = uint64_t(st.st_dev);
    state.inode = uint64_t(st.st_ino);
    state.size = int64_t(st.st_size);
    // Seconds and nanoseconds joined into one count, so tv_sec 2 and tv_nsec 5 give 2000000005.
    state.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return state;
}

}  // namespace

DiskState DiskState::OfPath(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(PathToBytes(path).constData(), &st) != 0)
        return DiskState();
    return FromStat(st);
}

DiskState DiskState::OfDescriptor(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return DiskState();
    return FromStat(st);
}

}  // namespace orbvane
