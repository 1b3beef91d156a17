#pragma once
// SHA-256 through OpenSSL (which uses the processor's SHA instructions where it has them):
// the digests that recovery keeps beside its copies, and of the files a journal refers to.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orbvane {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, size_t count);
    // The digest of everything so far; more may be added afterwards (a growing file's prefix).
    Sha256Digest Digest() const;
    // False once the library failed; the digest is then all zeros and must not be trusted.
    bool Ok() const { return ok_; }

    static Sha256Digest Of(const void* data, size_t count);

private:
    void* context_;
    bool ok_;
};

std::string HexOf(const Sha256Digest& digest);

}  // namespace orbvane
