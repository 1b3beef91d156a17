#pragma once
// Reads a regular file with plain reads. Nothing is memory-mapped, so a file that another
// process truncates while it is read ends early instead of raising SIGBUS; folders, pipes
// and devices are refused with a reason, and opening never blocks.
#include "document/ByteStore.h"

#include <QString>

#include <string>

#include <sys/stat.h>

namespace orbvane {

// The one way the program, find in folders and orbvane-cli open a file to read it. The path
// is bytes as the system has them. Only a regular file is opened: its type is looked at
// before the open (opening a device can act on it, opening a FIFO waits for a writer) and
// again after it, and the open itself never waits. The descriptor (blocking reads, closed on
// exec), or -1 with the reason in error: the system's ("No such file or directory", "Is a
// directory", ...) or "not a regular file (a named pipe)" / "(a device)". info holds the
// opened file's status.
int OpenRegularFile(const std::string& path, struct stat& info, std::string& error);

class RegularFile {
public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // False with a reason when the path is not a readable regular file or is larger than
    // maxSize bytes.
    bool Open(const QString& path, Offset maxSize, QString* error);
    // The size when opened; the file may shrink or grow afterwards.
    Offset Size() const { return size_; }
    int Descriptor() const { return fd_; }
    // Up to count bytes from the current position: 0 at the end, -1 on a read error
    // (error says why).
    Offset Read(uint8_t* out, Offset count, QString* error);

private:
    int fd_ = -1;
    Offset size_ = 0;
};


// The reason given when a file is larger than maxSize.
QString TooLargeReason(Offset maxSize);

// The editing component's documents address their bytes with signed 32-bit offsets; the
// command-line tool reads files whole up to this size.
constexpr Offset MaxDocumentSize = 0x7FFFFFFF;

}  // namespace orbvane
