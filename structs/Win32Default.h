// Windows names that are not plain numbers: handles, string and buffer pointers.
// Builds on the scalar names of Types.h, which is loaded before every other header.
#ifndef WIN32_DEFAULT_H
#define WIN32_DEFAULT_H

#include "MacroDefinitions.h"

typedef void *HMODULE;
typedef void *HINSTANCE;
typedef void *HWND;
typedef void *HKEY;
typedef void *HGLOBAL;
typedef void *LPCVOID;
typedef char *LPSTR;
typedef char *LPCSTR;
typedef wchar_t *LPWSTR;
typedef wchar_t *LPCWSTR;
typedef BYTE *PBYTE;
typedef BYTE *LPBYTE;
typedef WORD *PWORD;
typedef DWORD *PDWORD;
typedef DWORD *LPDWORD;
typedef LONG *PLONG;
typedef ULONGLONG *PULONGLONG;

#endif
