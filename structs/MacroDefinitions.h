// Macros that decide the conditional parts of the headers in this folder.
// The program defines _WIN32, and _WIN64 or _M_IX86 for the layout target chosen.
#ifndef MACRO_DEFINITIONS_H
#define MACRO_DEFINITIONS_H

#ifndef _WIN64
#define _X86_ 1
#endif
#define WINVER 0x0601
#define _WIN32_WINNT 0x0601
#define NTDDI_VERSION 100728832
#define UNICODE 0
#define _MSC_VER 1500

#endif
