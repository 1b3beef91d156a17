#pragma once
// A read-only mapping of a whole regular file, for stores that show a file's bytes in place.
// A mapped file that another program truncates would raise SIGBUS on the next read of a
// vanished page: while a mapping lives, such a page is replaced by a page of zeros instead,
// and the mapping remembers that its bytes are no longer the file's.
#include "document/ByteStore.h"

#include <memory>
#include <string>

namespace orbvane {

class FileMapping {
public:
    // Maps length bytes of the open descriptor from offset 0 (the descriptor may be closed
    // afterwards). Null with a reason when the system refuses.
    static std::shared_ptr<FileMapping> Map(int fd, Offset length, std::string* error);
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    const uint8_t* Data() const { return data_; }
    Offset Length() const { return length_; }
    // True when the file is now shorter than the mapping, or a read already found a page
    // that the file no longer has: those bytes read as zeros.
    bool LostPages() const;
    bool Contains(const uint8_t* p) const { return p >= data_ && p < data_ + length_; }
    // Where the next stretch of the file's data at or after offset begins, and where the
    // stretch that starts there ends: holes of a sparse file (which read as zeros) lie
    // between. Without a file system that tells, the whole file is one stretch.
    Offset NextData(Offset offset) const;
    Offset DataEnd(Offset offset) const;
    // The mapped file, open for reading while the mapping lives; -1 when it could not be kept.
    int Descriptor() const { return fd_; }

private:
    FileMapping(uint8_t* data, Offset length, int slot, int fd) : data_(data), length_(length), slot_(slot), fd_(fd) {}

    uint8_t* data_;
    Offset length_;
    int slot_;
    int fd_;  // kept for the questions about holes
};

}  // namespace orbvane
