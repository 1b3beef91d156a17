// Single-document find over a 1 GiB buffer against memmem on the same bytes, the match
// placed at the very end so that both sides scan it all. Prints ours / memmem.
#include "bench/find/BenchTiming.h"
#include "document/find/DocumentFind.h"
#include "tests/support/InMemoryByteStore.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace orbvane;

namespace {

constexpr size_t kSize = size_t(1) << 30;

// Bytes shaped like an executable: many zeros, some text, the rest spread out.
std::string MakeDocument()
{
    std::string bytes(kSize, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < kSize; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        uint64_t word = state;
        for (size_t k = 0; k < 8 && i + k < kSize; ++k, word >>= 8) {
            const uint8_t r = uint8_t(word);
            bytes[i + k] = char(r < 96 ? 0 : r < 150 ? 'a' + r % 26 : r < 176 ? 'A' + r % 26 : r);
        }
    }
    return bytes;
}

struct Row {
    const char* what;
    std::string pattern;   // what the find looks for
    std::string inBuffer;  // what stands at the end of the buffer, and what memmem looks for
    bool matchCase;
    bool matchWord;
};

}  // namespace

int main()
{
    InMemoryByteStore store(MakeDocument());
    const Row rows[] = {
        {"hex 4D 5A 90 00 FE", std::string("MZ\x90\x00\xfe", 5), std::string("MZ\x90\x00\xfe", 5), true, false},
        {"text, match case", "CreateFileMappingW", "CreateFileMappingW", true, false},
        {"text, ignore case", "createfilemappingw", "CreateFileMappingW", false, false},
        {"text, whole word", "CreateFileMappingW", "CreateFileMappingW", true, true},
    };
    std::printf("%-22s %10s %10s %8s\n", "1 GiB document find", "ours s", "memmem s", "ratio");
    for (const Row& row : rows) {
        const std::string tail = " " + row.inBuffer;
        const int32_t at = int32_t(kSize - row.inBuffer.size());
        {
            LockedBuffer buffer(store);
            std::memcpy(const_cast<uint8_t*>(buffer.data()) + kSize - tail.size(), tail.data(), tail.size());
        }
        FindParameters p;
        p.Pattern = QByteArray::fromStdString(row.pattern);
        p.MatchCase = row.matchCase;
        p.MatchWord = row.matchWord;
        int32_t ours = -2;
        const void* theirs = nullptr;
        const BestTimes t = Alternate(
            5, [&] { ours = FindInStore(store, p, 0); },
            [&] {
                LockedBuffer buffer(store);
                theirs = memmem(buffer.data(), kSize, row.inBuffer.data(), row.inBuffer.size());
            });
        if (ours != at || theirs == nullptr) {
            std::printf("%-22s wrong result: ours %d\n", row.what, ours);
            return 1;
        }
        std::printf("%-22s %10.3f %10.3f %8.2f\n", row.what, t.ours, t.theirs, t.ours / t.theirs);
    }
    return 0;
}
