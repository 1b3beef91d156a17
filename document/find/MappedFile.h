#pragma once
// A regular file mapped read-only. Anything else (folders, devices, pipes, empty or
// unreadable files) gives an invalid object; opening never blocks.
#include <cstddef>
#include <cstdint>
#include <string>

class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool valid() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // Reads [offset, offset + length) into memory ahead of the scan, in one call rather
    // than one page fault at a time. False when the pages cannot be read (the file shrank).
    bool Populate(size_t offset, size_t length) const;

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
