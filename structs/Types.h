// Scalar type names shared by every header of this folder.
// Read first and on its own: the names below serve every header loaded after it.

// 8-bit
typedef unsigned char BYTE;
typedef unsigned char UCHAR;
typedef unsigned char BOOLEAN;
typedef unsigned char UINT8;
typedef unsigned char uint8_t;
typedef char CHAR;
typedef char CCHAR;
typedef __int8 INT8;
typedef __int8 int8_t;

// 16-bit
typedef unsigned short WORD;
typedef unsigned short USHORT;
typedef unsigned short UINT16;
typedef unsigned short uint16_t;
typedef unsigned short ATOM;
typedef short SHORT;
typedef short INT16;
typedef short int16_t;
typedef wchar_t WCHAR;

// 32-bit
typedef unsigned long DWORD;
typedef unsigned long ULONG;
typedef unsigned int UINT;
typedef unsigned int UINT32;
typedef unsigned int uint32_t;
typedef long LONG;
typedef int INT;
typedef int INT32;
typedef int int32_t;
typedef int BOOL;
typedef long HRESULT;
typedef unsigned long LCID;

// Pointer-sized integers: 4 bytes on 32-bit Windows, 8 on 64-bit Windows.
#ifdef _WIN64
typedef unsigned __int64 ULONG_PTR;
typedef unsigned __int64 DWORD_PTR;
typedef unsigned __int64 SIZE_T;
typedef __int64 LONG_PTR;
#else
typedef unsigned long ULONG_PTR;
typedef unsigned long DWORD_PTR;
typedef unsigned long SIZE_T;
typedef long LONG_PTR;
#endif

// 64-bit
typedef unsigned __int64 QWORD;
typedef unsigned __int64 ULONGLONG;
typedef unsigned __int64 DWORD64;
typedef unsigned __int64 UINT64;
typedef unsigned __int64 uint64_t;
typedef __int64 LONGLONG;
typedef __int64 INT64;
typedef __int64 int64_t;

// Floating point
typedef float FLOAT;
typedef double DOUBLE;

// Pointers (4 bytes on 32-bit Windows, 8 on 64-bit Windows)
typedef void *PVOID;
typedef void *LPVOID;
typedef void *HANDLE;
