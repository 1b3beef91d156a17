#pragma once
// What every subcommand of orbvane-cli shares: help and usage errors, reading inputs that
// may be anything a path can name, writing output in one piece, text fit for JSON, the
// progress line and the shipped header folder.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct stat;
class QString;

namespace orbvane {

class CZqDocument;

// ---- Help and usage ----

// Whether "--help" or "-h" stands among args[0, end).
bool WantsHelp(const std::vector<std::string>& args, size_t end = size_t(-1));
// The subcommand's usage, options and examples on standard output; CliOk.
int PrintCommandHelp(const std::string& command);
// "orbvane-cli COMMAND: message" and the usage on standard error; CliUsage.
int UsageError(const std::string& command, const std::string& message);
// "orbvane-cli COMMAND: message" on standard error; CliUsage.
int InputError(const std::string& command, const std::string& message);
// The FILE operands of a subcommand that takes no options: every argument, "--" ending
// the options; CliOk, or the usage error for an unknown option or no file at all.
int CollectFileOperands(const std::string& command, const std::vector<std::string>& args,
                        std::vector<std::string>& files);
// "cannot read 'path': reason", the path as ShownName shows it.
std::string CannotRead(const std::string& path, const std::string& reason);
// A file name as messages show it: valid UTF-8 kept, a backslash, control bytes and bytes of
// no valid sequence escaped (\\, \n, \t, \xFF).
std::string ShownName(const std::string& path);
// The name as the program's documents take it; false when that text would name another
// file (bytes that are not valid in the file system's encoding).
bool NameFromBytes(const std::string& path, QString& name);

// A byte offset: decimal digits, or hexadecimal digits after "0x". Nothing else (no sign,
// no blanks), and no value beyond the signed 64-bit range.
bool ParseByteOffset(const std::string& text, int64_t& offset);

// ---- Reading (every file is opened with OpenRegularFile of document/RegularFile.h) ----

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

// ---- Writing ----

// Writes all bytes to a descriptor, retrying partial writes; false with the reason.
bool WriteAll(int fd, const void* bytes, size_t size, std::string& error);
// Writes to standard output after whatever stdio holds for it; reports a failure on
// standard error as "orbvane-cli COMMAND: standard output: reason".
bool WriteStandardOutput(const std::string& command, const void* bytes, size_t size);
inline bool WriteStandardOutput(const std::string& command, const std::string& text)
{
    return WriteStandardOutput(command, text.data(), text.size());
}

// Output of any length in large writes: text is gathered and written whenever a good piece
// has come together, so that a long output is neither written line by line nor held whole.
class OutputBuffer {
public:
    explicit OutputBuffer(std::string command) : command_(std::move(command)) { text_.reserve(kPiece + kPiece / 4); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    OutputBuffer& operator<<(const std::string& text) { return Add(text.data(), text.size()); }
    OutputBuffer& operator<<(const char* text) { return Add(text, std::char_traits<char>::length(text)); }
    OutputBuffer& operator<<(char c) { return Add(&c, 1); }
    OutputBuffer& Add(const char* text, size_t size)
    {
        text_.append(text, size);
        if (text_.size() >= kPiece)
            Flush();
        return *this;
    }
    // Writes what is left; false (the failure reported once) if any write failed.
    bool Finish()
    {
        Flush();
        return ok_;
    }

private:
    static constexpr size_t kPiece = size_t(1) << 20;
    void Flush();

    const std::string command_;
    std::string text_;
    bool ok_ = true;
};

// ---- Text for JSON ----

// Every byte as the character of the same number (Latin-1), in UTF-8: how the program shows
// the 8-bit texts of headers and of the data under a structure.
std::string Latin1ToUtf8Text(const std::string& bytes);
// Valid UTF-8 sequences kept, every other byte as its Latin-1 character: for texts that are
// UTF-8 by intent but may carry raw bytes (file names).
std::string ValidUtf8(const std::string& text);

// ---- Progress ----

// One line on standard error, rewritten in place while a long step runs, cleared when the
// step ends. Only when standard error is a terminal; otherwise it does nothing at all.
class ProgressLine {
public:
    explicit ProgressLine(const std::string& command);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool Enabled() const { return enabled_; }
    // Any thread; the line shows it with the time taken so far at the next repaint.
    void Set(const std::string& text);

private:
    void PaintLocked();
    void Run();

    const std::string command_;
    const bool enabled_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string text_;
    std::string painted_;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point start_;
    std::thread painter_;
};

// "12.5 MiB"
std::string ByteCountText(uint64_t bytes);

// ---- Shipped headers ----

// The program folder by the program's own rule (settings), from the folder of this
// executable; empty when it cannot be told.
std::string ProgramFolder();

// The "Types.h" the program ships in the structs folder of its program folder (beside the
// executable, or ../share/orbvane when the executable sits in a bin folder), or empty;
// lookedAt gets the path it looked for.
std::string ShippedTypesHeader(std::string& lookedAt);

}  // namespace orbvane
