#pragma once
// Plugin scripts stored encrypted (".pcr" files): the whole file is RC4 ciphertext of the
// script, keyed with the 16-byte MD5 digest of a pass phrase, with no header, no length and no
// padding, so the plain text is exactly as long as the file. RC4 only XORs a key stream into
// the bytes, so encrypting and decrypting are one operation. This hides a script from a casual
// look; it is no protection against anyone who has the program.
#include <cstddef>
#include <cstdint>
#include <string>

namespace orbvane {

// The RC4 key stream of one key, consumed as bytes pass through it.
class Rc4Stream {
public:
    // key: 1 to 256 bytes (a longer key is cut to 256, an empty one taken as one zero byte).
    Rc4Stream(const uint8_t* key, size_t keyLength);
    // XORs the next count bytes of the key stream into bytes.
    void Apply(uint8_t* bytes, size_t count);

private:
    uint8_t state_[256];
    uint8_t i_ = 0;
    uint8_t j_ = 0;
};

// Encrypts or decrypts a whole container in place with the key made from the pass phrase's
// bytes. False, with the bytes left as they were, only when the digest could not be made.
bool ApplyPcrCipher(std::string& bytes, const std::string& passPhrase);

}  // namespace orbvane
