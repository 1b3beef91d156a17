#pragma once
// Maps regular files read-only, one after the other, for a scan. Unmapping a file costs a
// flush of the address translations on every processor the process runs on, which takes
// longer than reading a small file; so small files are mapped side by side into one
// reserved stretch of address space that is given back in one go when it is full.
// Anything but a regular file with bytes (folders, devices, pipes, empty or unreadable
// files) gives an empty view; opening never blocks.
#include <cstddef>
#include <cstdint>
#include <string>

class FileMapper {
public:
    struct View {
        const uint8_t* data = nullptr;
        size_t size = 0;
        bool valid() const { return data != nullptr; }
    };

    FileMapper();
    ~FileMapper();
    FileMapper(const FileMapper&) = delete;
    FileMapper& operator=(const FileMapper&) = delete;

    // The bytes stay readable until the next call or the mapper's end.
    View Map(const std::string& path);

    // Reads [offset, offset + length) of the view into memory ahead of the scan, in one
    // call rather than one page fault at a time. False when the pages cannot be read
    // (the file shrank).
    static bool Populate(View view, size_t offset, size_t length);

private:
    void ReleaseLarge();
    bool ResetArena();

    uint8_t* arena_ = nullptr;
    size_t arenaUsed_ = 0;
    void* large_ = nullptr;
    size_t largeSize_ = 0;
};
