#include "scripting/PcrCipher.h"

#include "decode/Md5Digest.h"

#include <algorithm>
#include <utility>

namespace orbvane {

Rc4Stream::Rc4Stream(const uint8_t* key, size_t keyLength)
{
    static const uint8_t kZero = 0;
    if (keyLength == 0) {
        key = &kZero;
        keyLength = 1;
    }
    keyLength = std::min<size_t>(keyLength, 256);
    for (int n = 0; n < 256; ++n)
        state_[n] = uint8_t(n);
    uint8_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = uint8_t(j + state_[n] + key[size_t(n) % keyLength]);
        std::swap(state_[n], state_[j]);
    }
}

void Rc4Stream::Apply(uint8_t* bytes, size_t count)
{
    uint8_t i = i_, j = j_;
    for (size_t n = 0; n < count; ++n) {
        i = uint8_t(i + 1);
        j = uint8_t(j + state_[i]);
        std::swap(state_[i], state_[j]);
        bytes[n] ^= state_[uint8_t(state_[i] + state_[j])];
    }
    i_ = i;
    j_ = j;
}

bool ApplyPcrCipher(std::string& bytes, const std::string& passPhrase)
{
    Md5Digest digest;
    digest.Update(reinterpret_cast<const uint8_t*>(passPhrase.data()), passPhrase.size());
    const std::string key = digest.Digest();
    if (key.size() != 16)
        return false;
    Rc4Stream stream(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    stream.Apply(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace orbvane
