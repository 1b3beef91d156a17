/*
 * Writes raw bytes to a descriptor until all are out, and to standard output after flushing stdio.
 * OutputBuffer::Flush passes its gathered text to WriteStandardOutput, which writes it through
 * WriteAll and reports any failure on standard error.
 */
#include "cli/CliOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace orbvane {

bool WriteAll(int fd, const void* bytes, size_t size, std::string& error)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // Loops because write may take only part of the bytes. EINTR retries at once, and EAGAIN waits
    // in poll until the descriptor can take more.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n > 0) {
            p += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            ::poll(&wait, 1, -1);
        } else {
            // A write of 0 bytes while bytes remain is reported as a failure, since looping on it
            // would make no progress.
            error = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
    }
    return true;
}

bool WriteStandardOutput(const std::string& command, const void* bytes, size_t size)
{
    std::string error;
    // Flushes stdio first, so text printed earlier with printf comes out before these bytes.
    if (std::fflush(stdout) != 0)
        error = std::strerror(errno);
    else if (!WriteAll(STDOUT_FILENO, bytes, size, error))
        ;
    else
        return true;
    std::fprintf(stderr, "orbvane-cli %s: standard output: %s\n", command.c_str(), error.c_str());
    return false;
}

void OutputBuffer::Flush()
{
    // Once ok_ is false, later text is cleared unwritten, so a failure is reported only once.
    if (ok_ && !text_.empty())
        ok_ = WriteStandardOutput(command_, text_);
    text_.clear();
}

}  // namespace orbvane
