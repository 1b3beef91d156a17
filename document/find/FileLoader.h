#pragma once
// Gives the bytes of regular files, one file after the other, for a scan. Files from
// MappedFileSize on are mapped read-only; smaller ones are read into one reused buffer,
// because setting up and tearing down a mapping costs more than reading a small file.
// Anything but a regular file with bytes (folders, devices, pipes, empty or unreadable
// files) gives an empty view; opening never blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FileLoader {
public:
    static constexpr size_t MappedFileSize = size_t(1) << 20;

    struct View {
        const uint8_t* data = nullptr;
        size_t size = 0;
        bool mapped = false;
        bool valid() const { return data != nullptr; }
    };

    FileLoader() = default;
    ~FileLoader();
    FileLoader(const FileLoader&) = delete;
    FileLoader& operator=(const FileLoader&) = delete;

    // The bytes stay readable until the next call or the loader's end.
    View Load(const std::string& path);

    // Brings [offset, offset + length) of a mapped view into memory ahead of the scan, in
    // one call rather than a page fault at a time. False when the pages cannot be read
    // (the file shrank).
    static bool Populate(View view, size_t offset, size_t length);

private:
    void Unmap();

    std::vector<uint8_t> buffer_;
    void* mapping_ = nullptr;
    size_t mappingSize_ = 0;
};
