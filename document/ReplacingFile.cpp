#include "document/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orbvane {

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

unsigned CurrentUmask()
{
    // The kernel reports it since Linux 4.7; umask() itself can only be read by setting it,
    // which would race with every other thread that creates a file.
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mask & 0777u;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return unsigned(mask) & 0777u;
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

void ReplacingFile::Discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool ReplacingFile::Open(const std::string& target, Special special, std::string& error)
{
    Discard();
    inPlace_ = false;
    if (target.empty()) {
        error = Reason(ENOENT);
        return false;
    }
    target_ = target;
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // The file the link names is the one replaced; the link itself stays as it is.
        char* resolved = ::realpath(target.c_str(), nullptr);
        if (!resolved) {
            error = "a symbolic link to nothing that can be written (" + Reason(errno) + ")";
            return false;
        }
        target_ = resolved;
        std::free(resolved);
    }

    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        error = Reason(errno);
        return false;
    }
    if (exists && S_ISDIR(old.st_mode)) {
        error = Reason(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        if (special == Special::Refuse) {
            error = "it is not a regular file (a device or a pipe)";
            return false;
        }
        // Written into, as a shell redirection would: replacing /dev/null with a plain file
        // (as root) would break the whole machine.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            error = Reason(errno);
            return false;
        }
        inPlace_ = true;
        return true;
    }
    // Renaming over a file we may not write would defeat its protection (root may, as always).
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        error = Reason(errno);
        return false;
    }

    // A name the folder is unlikely to show and that cannot collide: the target's name (cut
    // short enough to stay under the file system's limit) and a unique suffix.
    std::string name = NameOf(target_).substr(0, 200);
    std::string pattern = FolderOf(target_) + "/." + name + ".part-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error = Reason(errno);
        return false;
    }
    temporary_ = buffer.data();

    if (exists) {
        // Owner and group first: changing them clears the set-user and set-group bits, which
        // the mode then puts back.
        struct stat fresh {};
        if (::fstat(fd_, &fresh) != 0) {
            error = Reason(errno);
            Discard();
            return false;
        }
        if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
            ::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            const int why = errno;
            error = "its owner and group (" + std::to_string(old.st_uid) + ":" + std::to_string(old.st_gid) +
                    ") cannot be kept: " + Reason(why) + "; nothing was written";
            Discard();
            return false;
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            const int why = errno;
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(old.st_mode & 07777));
            error = std::string("its mode (") + mode + ") cannot be kept: " + Reason(why) + "; nothing was written";
            Discard();
            return false;
        }
    } else if (::fchmod(fd_, 0666 & ~CurrentUmask()) != 0) {
        // A new file gets what any program's new file gets, not the temporary file's 0600.
        error = Reason(errno);
        Discard();
        return false;
    }
    return true;
}

bool ReplacingFile::Write(const void* bytes, size_t size, std::string& error)
{
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, std::min<size_t>(size, size_t(1) << 30));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = Reason(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ReplacingFile::Commit(std::string& error)
{
    if (fd_ < 0) {
        error = Reason(EBADF);
        return false;
    }
    // Delayed write errors (a full disk on a network file system) surface at the sync or the
    // close; a device or pipe cannot be synced, and need not be.
    if (!inPlace_ && ::fsync(fd_) != 0 && errno != EINVAL) {
        error = Reason(errno);
        Discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        error = Reason(errno);
        Discard();
        return false;
    }
    if (inPlace_)
        return true;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = Reason(errno);
        Discard();
        return false;
    }
    temporary_.clear();
    return true;
}

}  // namespace orbvane
