#pragma once
// How orbvane-cli writes its output: in one piece or in large pieces, every failure reported.
#include <cstdint>
#include <string>

namespace orbvane {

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

}  // namespace orbvane
