// PNG file structures. PNG numbers are big-endian: switch the byte order to read them.
// Stored in files byte after byte, with no padding between fields.
#pragma pack(push, 1)

typedef struct {
    BYTE Signature[8];  // 89h "PNG" 0Dh 0Ah 1Ah 0Ah
} PNG_SIGNATURE;

typedef struct {
    DWORD Length;
    CHAR Type[4];
} PNG_CHUNK_HEADER;

typedef struct {
    DWORD Width;
    DWORD Height;
    BYTE BitDepth;
    BYTE ColorType;
    BYTE CompressionMethod;
    BYTE FilterMethod;
    BYTE InterlaceMethod;
} PNG_IHDR;

#pragma pack(pop)
