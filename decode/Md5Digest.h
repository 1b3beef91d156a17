#pragma once
// MD5 over bytes that arrive in pieces, for callers that hash a stream (orbvane-cli reads
// standard input piece by piece rather than holding it whole).
#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace orbvane {

class Md5Digest {
public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    void Update(const uint8_t* bytes, size_t count);
    // 32 lowercase hex characters of the digest of everything passed to Update (none at all
    // is fine); empty if the hash service failed. Ends the digest: call it once.
    std::string HexDigest();
    // The same digest as its 16 bytes; empty if the hash service failed. Ends the digest too.
    std::string Digest();

private:
    evp_md_ctx_st* context_;
    bool failed_ = false;
};

}  // namespace orbvane
