#pragma once
// A file written in full beside its target and put in the target's place only when every byte
// and the close succeeded, so a failure at any point leaves the old file as it was. The new file
// gets the old one's owner, group and mode before it takes its place; when they cannot be kept
// (a file of another user), nothing is written and the reason says so. Paths are bytes: no text
// encoding stands between the caller's name and the file system.
#include <cstddef>
#include <string>

namespace orbvane {

class ReplacingFile {
public:
    // What to do when the target is a device or a pipe: a plain file must never take its place.
    enum class Special {
        Refuse,         // a document is saved to files only
        WriteInPlace,   // command-line outputs: /dev/stdout, a FIFO, /dev/null are written into
    };

    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Without Commit() the temporary file goes and the target is untouched.
    ~ReplacingFile();

    // Creates the temporary file in the target's folder (a symbolic link is followed, so the
    // file it names is replaced and the link stays). False with the reason, nothing created.
    bool Open(const std::string& target, Special special, std::string& error);
    // The descriptor to write to (a regular temporary file unless InPlace()).
    int Descriptor() const { return fd_; }
    bool InPlace() const { return inPlace_; }

    // All of the bytes, retrying short writes; false with the reason.
    bool Write(const void* bytes, size_t size, std::string& error);
    // Flushes to the disk, closes and renames over the target, checking each step.
    bool Commit(std::string& error);
    // Gives up: the temporary file is removed, the target left alone.
    void Discard();

private:
    int fd_ = -1;
    bool inPlace_ = false;
    std::string target_;     // the file replaced (the link's destination when given a link)
    std::string temporary_;  // beside it, removed unless renamed
};

// The process's file-creation mask, read without changing it (other threads may be creating
// files at the same moment).
unsigned CurrentUmask();

}  // namespace orbvane
