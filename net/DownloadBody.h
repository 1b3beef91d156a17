#pragma once
// A received body on its way to a document. The first bytes stay in memory; a body that
// grows past the spill size goes on to an unnamed temporary file, so a large download is not
// held in memory beside the document that takes it. It is handed on from the front, in
// pieces, by whoever opens it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace orbvane {

class DownloadBody {
public:
    static constexpr size_t kDefaultSpillSize = size_t(8) << 20;

    // folder: where the temporary file goes (empty: TMPDIR, else /tmp).
    explicit DownloadBody(size_t spillSize = kDefaultSpillSize, std::string folder = {});
    ~DownloadBody();
    DownloadBody(const DownloadBody&) = delete;
    DownloadBody& operator=(const DownloadBody&) = delete;

    // False when the bytes could not be kept (Error() says why); nothing after that is kept.
    bool Append(const uint8_t* data, size_t length);
    int64_t Size() const { return size_; }
    // A copy of the first bytes not yet taken, at most n.
    std::string Head(size_t n) const;
    // Moves up to count bytes from the front into out; returns how many.
    size_t Take(uint8_t* out, size_t count);
    std::string TakeAll();
    void Clear();
    bool Spilled() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

private:
    bool Spill();
    bool WriteToFile(const uint8_t* data, size_t length);

    size_t spillSize_;
    std::string folder_;
    std::deque<std::string> blocks_;  // in memory, before the spill
    size_t frontOffset_ = 0;          // bytes of the first block already taken
    int fd_ = -1;                     // the spill file, unlinked as soon as it is made
    int64_t fileRead_ = 0;            // bytes of the file already taken
    int64_t fileSize_ = 0;
    int64_t size_ = 0;                // bytes not yet taken
    std::string error_;
};

}  // namespace orbvane
