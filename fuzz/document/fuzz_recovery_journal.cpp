// The recovery journal's index reader on any bytes: whatever it accepts must refer only to
// bytes that exist, add up to its document's length, and survive being written and read
// again unchanged.
#include "document/RecoveryJournalFormat.h"

#include <cstdlib>
#include <vector>

using namespace orbvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that any read past the end is caught.
    std::vector<uint8_t> file(data, data + size);
    JournalIndex index;
    std::string error;
    if (!ParseJournalIndex(file.data(), file.size(), &index, &error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    uint64_t total = 0;
    for (const JournalRun& run : index.runs) {
        const uint64_t limit = run.kind == JournalRun::Original ? index.original.size : index.addedLength;
        if (run.length == 0 || run.offset + run.length > limit || run.offset + run.length < run.offset)
            std::abort();
        total += run.length;
    }
    if (total != index.documentLength)
        std::abort();
    const std::vector<uint8_t> written = EncodeJournalIndex(index);
    JournalIndex again;
    if (!ParseJournalIndex(written.data(), written.size(), &again, &error) || again.runs != index.runs ||
        again.original != index.original || again.documentLength != index.documentLength ||
        again.addedLength != index.addedLength || again.addedDigest != index.addedDigest ||
        again.originalDigestKnown != index.originalDigestKnown || again.originalDigest != index.originalDigest)
        std::abort();
    return 0;
}
