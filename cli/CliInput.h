#pragma once
// How orbvane-cli reads its inputs, which may be anything a path can name: regular files
// through OpenRegularFile, standard input in pieces or whole, never mapped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

class ByteSnapshot;
class CZqDocument;
class HeadlessByteStore;

// The first count bytes of a regular file (fewer when it is shorter), and its whole length.
bool ReadFileHead(const std::string& path, size_t count, std::vector<uint8_t>& head, int64_t& length,
                  std::string& error);

// Up to maxBytes of a regular file from offset. The offset must fall on a byte of the file, or
// may be its length when endAllowed (a caret after the last byte); otherwise error says why.
bool ReadFileWindow(const std::string& path, int64_t offset, size_t maxBytes, bool endAllowed,
                    std::vector<uint8_t>& bytes, std::string& error);

// Standard input piece by piece into a buffer that is reused, each piece passed to take:
// for work that needs no more than a piece at a time, at the speed of reading.
bool ReadStandardInputInPieces(const std::function<void(const uint8_t*, size_t)>& take, std::string& error);

// The whole content of a file or of standard input. A file named by path opens as a document
// on the headless store; standard input is read into one buffer, never mapped, whatever it
// is: another process may cut a file short while we use it, and a mapping would then fault.
class LoadedBytes {
public:
    LoadedBytes();
    ~LoadedBytes();
    LoadedBytes(const LoadedBytes&) = delete;
    LoadedBytes& operator=(const LoadedBytes&) = delete;

    bool LoadFile(const std::string& path, int64_t maxSize, std::string& error);
    bool LoadStandardInput(int64_t maxSize, std::string& error);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    bool ReadDescriptor(int fd, int64_t maxSize, std::string& error);
    void Release();

    uint8_t* buffer_ = nullptr;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::unique_ptr<CZqDocument> document_;
};

// A regular file named by path, shown in place as the program shows a large file (mapped,
// copied nowhere) and read through a snapshot in windows: a file of any size costs what is
// looked at. A file another program cuts short meanwhile reads as zeros where it lost bytes,
// without a fault; CutShort() then says what was read cannot be trusted.
class MappedFile {
public:
    MappedFile();
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Open(const std::string& path, std::string& error);
    const ByteSnapshot& Bytes() const { return *snapshot_; }
    bool CutShort() const;

private:
    std::unique_ptr<HeadlessByteStore> store_;
    std::shared_ptr<const ByteSnapshot> snapshot_;
};

}  // namespace orbvane
