// Every decode operation on any bytes and key. The first byte picks the operation, the second
// the key's length; the rest is the key and then the input. Nothing may crash, and what is
// produced must fit the operation's own bound (inflate aside, no operation grows its input
// more than twice).
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int operation = data[0] % kDecodeOperationCount;
    const size_t keyLength = std::min<size_t>(data[1] % 17, size - 2);
    const std::vector<uint8_t> key(data + 2, data + 2 + keyLength);
    // Exactly the input's bytes, so that any read past its end is caught.
    const std::vector<uint8_t> input(data + 2 + keyLength, data + size);
    std::vector<uint8_t> result;
    std::string error;
    const bool produced = RunDecode(input.data(), input.size(), key, operation, result, error);
    if (!produced && !result.empty())
        std::abort();
    if (operation != DecodeInflate && operation != DecodeComputeMd5 && result.size() > 2 * input.size() + 64)
        std::abort();
    return 0;
}
