#include "document/Sha256.h"

#include <openssl/evp.h>

namespace orbvane {

namespace {
EVP_MD_CTX* Context(void* p)
{
    return static_cast<EVP_MD_CTX*>(p);
}
}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new())
{
    ok_ = context_ && EVP_DigestInit_ex(Context(context_), EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(Context(context_));
}

void Sha256::Update(const void* data, size_t count)
{
    if (ok_ && count > 0)
        ok_ = EVP_DigestUpdate(Context(context_), data, count) == 1;
}

Sha256Digest Sha256::Digest() const
{
    Sha256Digest digest{};
    if (!ok_)
        return digest;
    // Finished on a copy, so the running digest can go on.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned int length = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy, Context(context_)) != 1 ||
        EVP_DigestFinal_ex(copy, digest.data(), &length) != 1 || length != digest.size())
        digest.fill(0);
    EVP_MD_CTX_free(copy);
    return digest;
}

Sha256Digest Sha256::Of(const void* data, size_t count)
{
    Sha256 sha;
    sha.Update(data, count);
    return sha.Digest();
}

std::string HexOf(const Sha256Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : digest) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

}  // namespace orbvane
