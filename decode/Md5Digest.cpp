// The MD5 digest of the input, written as 32 lowercase hex characters.
#include "DecodeFamilies.h"

#include <openssl/evp.h>

void ComputeMd5Hex(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    out.clear();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(in, n, digest, &digestLength, EVP_md5(), nullptr) != 1)
        return;
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < digestLength; ++i) {
        out.push_back(uint8_t(kDigits[digest[i] >> 4]));
        out.push_back(uint8_t(kDigits[digest[i] & 15]));
    }
}
