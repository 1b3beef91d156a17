#pragma once
// Reads a whole file through a read-only memory mapping.
#include "RegularFile.h"

#include <QString>
#include <cstdint>

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // False with a reason when the file cannot be opened or is too large for a document.
    // A file that opens but cannot be mapped (empty, or a special file) maps as empty.
    bool Open(const QString& path, QString* error);
    const uint8_t* data() const { return data_; }
    int64_t size() const { return size_; }

private:
    void Close();
    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;
};

