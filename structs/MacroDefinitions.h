// Macros that decide the conditional parts of the headers in this folder.
// Values are decimal: conditions read only the leading decimal number of a definition.
#ifndef MACRO_DEFINITIONS_H
#define MACRO_DEFINITIONS_H

#define _WIN32 1
#define _M_IX86 600
#define _X86_ 1
#define WINVER 1537
#define _WIN32_WINNT 1537
#define NTDDI_VERSION 100728832
#define UNICODE 0
#define _MSC_VER 1500

#endif
