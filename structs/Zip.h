// ZIP archive records (little-endian).
// Stored in files byte after byte, with no padding between fields.
#pragma pack(push, 1)

typedef struct {
    // 30 bytes packed; the name and extra field follow, so the data starts 30 + FileNameLength +
    // ExtraFieldLength bytes past the header.
    DWORD Signature;    // "PK\3\4"
    WORD VersionNeeded;
    WORD Flags;
    WORD Compression;
    WORD ModificationTime;
    WORD ModificationDate;
    DWORD Crc32;
    DWORD CompressedSize;
    DWORD UncompressedSize;
    WORD FileNameLength;
    WORD ExtraFieldLength;
} ZIP_LOCAL_FILE_HEADER;

// 46 bytes packed; LocalHeaderOffset points back at the entry's local header.
typedef struct {
    DWORD Signature;    // "PK\1\2"
    WORD VersionMadeBy;
    WORD VersionNeeded;
    WORD Flags;
    WORD Compression;
    WORD ModificationTime;
    WORD ModificationDate;
    DWORD Crc32;
    DWORD CompressedSize;
    DWORD UncompressedSize;
    WORD FileNameLength;
    WORD ExtraFieldLength;
    WORD CommentLength;
    WORD DiskNumberStart;
    WORD InternalAttributes;
    DWORD ExternalAttributes;
    DWORD LocalHeaderOffset;
} ZIP_CENTRAL_DIRECTORY_HEADER;

// 22 bytes plus CommentLength bytes of comment, which is why a reader finds it by searching back
// from the end of the archive.
typedef struct {
    DWORD Signature;    // "PK\5\6"
    WORD DiskNumber;
    WORD CentralDirectoryDisk;
    WORD EntriesOnDisk;
    WORD TotalEntries;
    DWORD CentralDirectorySize;
    DWORD CentralDirectoryOffset;
    WORD CommentLength;
} ZIP_END_OF_CENTRAL_DIRECTORY;

#pragma pack(pop)
