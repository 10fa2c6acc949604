// The dialogue list and the player's state between frames.
#pragma once

#include "../platform/types.h"

struct DLGITEM {
    BYTE bKind;
    int nArg;
    char achText[28];
};

// Item kinds.
constexpr BYTE DLG_FACE = 0;
constexpr BYTE DLG_SLIDE_IN = 1;
constexpr BYTE DLG_TEXT = 2;
constexpr BYTE DLG_SLIDE_OUT = 3;
constexpr BYTE DLG_END = 4;
constexpr BYTE DLG_SCENE = 5;
constexpr BYTE DLG_MUSIC = 6;
constexpr BYTE DLG_SHAKE = 7;
constexpr BYTE DLG_STAGE_END = 8;
constexpr BYTE DLG_FADE = 9;

constexpr int kDlgItems = 500;
// Bytes of a text line, without its terminator.
constexpr int kDlgLineBytes = 24;

// The page being typed: three lines, the line and byte being typed, the frames since the last
// typed character and the page-wait counter.
extern char gaszDlgLine[3][25];
extern int gnDlgLine;
extern int gnDlgChar;
extern int gnDlgTick;
extern int gnDlgWait;

// The bytes of a text line kept from pszText: whole characters up to 24 bytes, a first byte of a
// double-byte character without its second dropped. Writes them and a NUL into achOut (25 bytes
// or more) and returns their number.
int CutDialogLine(const char* pszText, char* achOut);
