#ifdef __clang__
typedef unsigned short wchar_t;
#endif
enum Color { RED, GREEN, BLUE };
typedef char NAME16[16];
typedef struct { int x, y; } PT;
typedef int *PINT;
typedef PINT PINT2;
typedef NAME16 NAME16_AGAIN;

struct Mixed { char c; int i; short s; };
struct WithEnum { int a; enum Color c; int b; };
struct Wide { char c; long long v; unsigned long long u; double d; long int li; unsigned x; signed char sc; };
struct Named { NAME16 s; int n; NAME16_AGAIN t; char z; };
struct Bits { unsigned a:1, b:3; unsigned c:28; char d; unsigned short e:4; unsigned int f:5; };
struct BitTypes { char a:3; char b:6; short c:4; int d:1; long long e:40; int f:30; int g:3; };
struct ZeroWidth { char a; int :0; char b; int c:3; int :0; int d:2; };
struct Rect { PT topLeft; PT bottomRight; char tag; };
struct TwoPoints { char c; PT a, b; };
#pragma pack(push, 1)
struct Pack1 { char c; int i; short s; double d; };
#pragma pack(pop)
#pragma pack(2)
struct Pack2 { char c; int i; double d; long long q; };
#pragma pack()
#pragma pack(push, 4)
struct Pack4 { char c; double d; short s; };
#pragma pack(push, 8)
struct Pack8 { char c; double d; };
#pragma pack(pop)
struct Pack4Again { char c; long long q; };
#pragma pack(pop)
struct AttrPacked { char c; int i; short s; } __attribute__((packed));
struct __attribute__((packed)) AttrPackedFront { char c; double d; };
struct WithUnion { char c; union { int i; double d; } u; char t; };
union Plain { char c; int i; short s[3]; };
struct Arrays { char g[2][3]; int n[4*4]; char **argv; volatile int v; const char *name; int (*cb)(int); char z; };
struct Nested { char c; struct { short s; double d; } inner; union { char b; int w; }; char z; };
struct OfStructs { char c; PT pts[3]; struct Mixed m[2]; };
struct Pointers { char c; PINT2 p; void *v; PT *pp; char after; };
struct Floats { float f; char c; long double ld; char e; double d[2]; };
/* With a 4-byte int on both targets, big alone takes 400000 bytes. */
struct Big { int big[100000]; int after; };
/* The flexible array data adds no bytes of its own. */
struct Flexible { short n; int data[]; };
struct Spellings { signed char a; unsigned char b; short int c; unsigned short int d; long unsigned int e; long long int f; signed g; unsigned long long int h; _Bool k; };
struct UnionBits { char c; union { unsigned a:4; unsigned short b:9; } u; };
