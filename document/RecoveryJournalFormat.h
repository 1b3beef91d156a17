#pragma once
// The index of a recovery journal: what a large document's unsaved state is made of, kept
// instead of a copy of its bytes. The document is a list of runs, each a stretch of the
// original file (unchanged on disk until a save) or of the journal's added bytes (a file
// that only grows: bytes once written there never change). The index names the original
// file by its identity and digest, so a restore can refuse a file that changed since.
//
// Layout, little-endian, written whole each time (it is small: it grows with the edits):
//   "ORBVJRN" 0x01
//   original file: size u64, mtime ns i64, ctime ns i64, device u64, inode u64,
//                  digest known u8, SHA-256 of the whole file [32]
//   added bytes:   length u64, SHA-256 of those bytes [32]
//   document length u64, run count u64
//   runs:          kind u8 (0 original file, 1 added bytes), offset u64, length u64
//   SHA-256 of everything above [32]
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

struct FileIdentity {
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity& o) const
    {
        return size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs && device == o.device && inode == o.inode;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

struct JournalRun {
    enum Kind : uint8_t { Original = 0, Added = 1 };
    Kind kind = Original;
    uint64_t offset = 0;
    uint64_t length = 0;
    bool operator==(const JournalRun& o) const { return kind == o.kind && offset == o.offset && length == o.length; }
};

struct JournalIndex {
    FileIdentity original;
    bool originalDigestKnown = false;
    std::array<uint8_t, 32> originalDigest{};
    uint64_t addedLength = 0;
    std::array<uint8_t, 32> addedDigest{};
    uint64_t documentLength = 0;
    std::vector<JournalRun> runs;
};

constexpr size_t kJournalTrailerBytes = 32;

// The index without its trailing digest (the caller appends the digest of these bytes).
std::vector<uint8_t> EncodeJournalIndex(const JournalIndex& index);

// Reads an index without its trailing digest (the caller checks that first). Every run is
// checked to lie inside the original file or the added bytes, and the runs to add up to the
// document's length. False with a reason for anything else.
bool ParseJournalIndex(const uint8_t* data, size_t size, JournalIndex* index, std::string* error);

}  // namespace orbvane
