/*
 * Turns a journal index into little-endian bytes and back. EncodeJournalIndex writes the fields in
 * a fixed order. ParseJournalIndex reads them in the same order through a Cursor, checking each
 * field before it fills the caller's index. Neither function handles the trailing digest; the
 * caller appends it and checks it.
 */
#include "document/RecoveryJournalFormat.h"

#include <cstring>

namespace orbvane {

namespace {

constexpr uint8_t kMagic[8] = {'O', 'R', 'B', 'V', 'J', 'R', 'N', 1};
// The fixed part, from the magic through the run count: 8 + 40 + 1 + 32 + 8 + 32 + 8 + 8 = 137
// bytes.
constexpr size_t kHeaderBytes = 8 + 5 * 8 + 1 + 32 + 8 + 32 + 8 + 8;
// One run is a kind byte, then its offset and length.
constexpr size_t kRunBytes = 1 + 8 + 8;

void Put(std::vector<uint8_t>& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The cursor does no bounds checks of its own. ParseJournalIndex first checks the size against
// kHeaderBytes and the run count against what is left, so every read stays inside the buffer.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Left() const { return size_ - at_; }
    uint64_t U64()
    {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value |= uint64_t(data_[at_ + size_t(i)]) << (8 * i);
        at_ += 8;
        return value;
    }
    uint8_t U8() { return data_[at_++]; }
    void Bytes(uint8_t* out, size_t n)
    {
        std::memcpy(out, data_ + at_, n);
        at_ += n;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

std::vector<uint8_t> EncodeJournalIndex(const JournalIndex& index)
{
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    // Room for the trailer too, so appending the digest later does not reallocate.
    out.reserve(kHeaderBytes + index.runs.size() * kRunBytes + kJournalTrailerBytes);
    Put(out, index.original.size);
    Put(out, uint64_t(index.original.mtimeNs));
    Put(out, uint64_t(index.original.ctimeNs));
    Put(out, index.original.device);
    Put(out, index.original.inode);
    out.push_back(index.originalDigestKnown ? 1 : 0);
    out.insert(out.end(), index.originalDigest.begin(), index.originalDigest.end());
    Put(out, index.addedLength);
    out.insert(out.end(), index.addedDigest.begin(), index.addedDigest.end());
    Put(out, index.documentLength);
    Put(out, uint64_t(index.runs.size()));
    for (const JournalRun& run : index.runs) {
        out.push_back(uint8_t(run.kind));
        Put(out, run.offset);
        Put(out, run.length);
    }
    return out;
}

bool ParseJournalIndex(const uint8_t* data, size_t size, JournalIndex* index, std::string* error)
{
    auto fail = [error](const char* why) {
        *error = why;
        return false;
    };
    if (size < kHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return fail("not a recovery journal of this version");
    // The cursor starts past the magic, so Left() counts only the bytes after it.
    Cursor in(data + sizeof kMagic, size - sizeof kMagic);
    JournalIndex read;
    read.original.size = in.U64();
    read.original.mtimeNs = int64_t(in.U64());
    read.original.ctimeNs = int64_t(in.U64());
    read.original.device = in.U64();
    read.original.inode = in.U64();
    const uint8_t known = in.U8();
    if (known > 1)
        return fail("the journal's header is damaged");
    read.originalDigestKnown = known == 1;
    in.Bytes(read.originalDigest.data(), read.originalDigest.size());
    read.addedLength = in.U64();
    in.Bytes(read.addedDigest.data(), read.addedDigest.size());
    read.documentLength = in.U64();
    const uint64_t count = in.U64();
    // The run list must fill exactly what is left. With 34 bytes left, the count must be 2. With
    // 35 bytes left, the remainder check fails whatever the count is.
    if (count != in.Left() / kRunBytes || in.Left() % kRunBytes != 0)
        return fail("the journal's run list is cut short or too long");
    read.runs.reserve(size_t(count));
    uint64_t total = 0;
    for (uint64_t i = 0; i < count; ++i) {
        JournalRun run;
        const uint8_t kind = in.U8();
        if (kind > JournalRun::Added)
            return fail("a run of the journal has an unknown kind");
        run.kind = JournalRun::Kind(kind);
        run.offset = in.U64();
        run.length = in.U64();
        const uint64_t limit = run.kind == JournalRun::Original ? read.original.size : read.addedLength;
        // The check is written as length > limit - offset, not offset + length > limit, so a huge
        // offset cannot wrap around. An empty run is refused.
        if (run.length == 0 || run.offset > limit || run.length > limit - run.offset)
            return fail("a run of the journal lies outside the bytes it refers to");
        // This keeps the running sum from wrapping before it is compared with the document's
        // length.
        if (run.length > UINT64_MAX - total)
            return fail("the journal's runs are longer than any document");
        total += run.length;
        read.runs.push_back(run);
    }
    // The total must also fit in a signed 64-bit offset. The caller's index is written only on
    // success.
    if (total != read.documentLength || total > uint64_t(INT64_MAX))
        return fail("the journal's runs do not add up to the document's length");
    *index = std::move(read);
    return true;
}

}  // namespace orbvane
