#pragma once
// What a file on disk was when the document last read or wrote it: which file (device and
// inode, so a file renamed over it counts as another), its size and its modification time.
// Another program's change shows as a difference; our own save records the new state.
#include <QString>

#include <cstdint>

namespace orbvane {

struct DiskState {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;

    static DiskState OfPath(const QString& path);
    static DiskState OfDescriptor(int fd);

    bool operator==(const DiskState& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    bool operator!=(const DiskState& other) const { return !(*this == other); }
};

// How the file on disk differs from the state the document knows.
enum class DiskChange {
    None,
    Changed,   // written, replaced or renamed over by another program
    CutShort,  // shorter than the bytes the document shows from it in place
    Removed,   // no longer there
};

}  // namespace orbvane
