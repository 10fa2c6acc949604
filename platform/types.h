// Basic types shared by the game and the platform layer.
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int BOOL;

typedef intptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

// Opaque handles. A window is a small record owned by the message layer.
struct WINDOWREC;
typedef WINDOWREC* HWND;
struct INSTANCEREC;
typedef INSTANCEREC* HINSTANCE;
struct ICONREC;
typedef ICONREC* HICON;
struct CURSORREC;
typedef CURSORREC* HCURSOR;
typedef int HFILE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// One palette entry as the display palette keeps it.
struct PALENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALENTRY) == 4, "palette entries are four bytes");
