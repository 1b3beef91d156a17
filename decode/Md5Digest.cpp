// The MD5 digest of the input, written as 32 lowercase hex characters.
#include "decode/Md5Digest.h"

#include "decode/DecodeFamilies.h"

#include <openssl/evp.h>

namespace orbvane {

namespace {

std::string HexText(const unsigned char* digest, unsigned int length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

} // namespace

Md5Digest::Md5Digest() : context_(EVP_MD_CTX_new())
{
    failed_ = !context_ || EVP_DigestInit_ex(context_, EVP_md5(), nullptr) != 1;
}

Md5Digest::~Md5Digest()
{
    EVP_MD_CTX_free(context_);
}

void Md5Digest::Update(const uint8_t* bytes, size_t count)
{
    if (!failed_ && count > 0)
        failed_ = EVP_DigestUpdate(context_, bytes, count) != 1;
}

std::string Md5Digest::Digest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (failed_ || EVP_DigestFinal_ex(context_, digest, &length) != 1)
        return std::string();
    failed_ = true;  // finished: a second call has nothing to give
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Md5Digest::HexDigest()
{
    const std::string digest = Digest();
    return HexText(reinterpret_cast<const unsigned char*>(digest.data()), unsigned(digest.size()));
}

void ComputeMd5Hex(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(in, n, digest, &digestLength, EVP_md5(), nullptr) != 1)
        return;
    const std::string text = HexText(digest, digestLength);
    out.assign(text.begin(), text.end());
}

}  // namespace orbvane
