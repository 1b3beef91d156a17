/* Pipeline seed: a macro gating a typedef'd anonymous structure through #if, gapped enumerators,
   and nested unions, arrays and bitfields. */
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned long DWORD;
#define VERSION 2
enum Kind { KindA = 1, KindB, KindC = 8 };
typedef struct _INNER { WORD w; BYTE b[3]; } INNER, *PINNER;
#if VERSION > 1
typedef struct {
    DWORD size;
    union { DWORD d; WORD w[2]; } u;
    INNER inner[2];
    struct { BYTE x : 4; BYTE y : 4; } bits;
    char name[8];
} OUTER;
#endif
