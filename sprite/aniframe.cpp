/*
 * Holds one animation frame: loads its optional sound and its pieces from a pack entry and draws
 * the pieces in stored order, so later ones cover earlier ones. The frame owns both and frees them
 * in its destructor. A successful Read consumes exactly one record, made of a name length, the
 * name, two bytes and the piece records; CANI::Read reads frames back to back, so a wrong byte
 * count here would misplace the frames after it. The loud draw calls start the sound and then hand
 * over to their quiet twins.
 */
#include "aniframe.h"

#include "anipiece.h"
#include "rawentry.h"

#include <cstring>

CANIFRAME::CANIFRAME() : szWave{0}, bSpare(0), apPiece{}, pWave(nullptr), nPiece(0) {}

CANIFRAME::~CANIFRAME() {
    DropPieces();
    DropWave();
}

void CANIFRAME::DropWave() {
    delete pWave;
    pWave = nullptr;
}

void CANIFRAME::DropPieces() {
    for (auto& p : apPiece) {
        if (p) {
            p->Release();
            delete p;
            p = nullptr;
        }
    }
    nPiece = 0;
}

int CANIFRAME::Read(HFILE hFile, CTDPL* pSprPack) {
    BYTE nName = 0;
    if (!ReadExact(hFile, &nName, 1))
        return 0;
    if (nName) {
        if (!ReadExact(hFile, szWave, nName)) {
            szWave[0] = 0;
            return 0;
        }
        // The length byte is at most 255, so the terminator still fits the 256 characters.
        szWave[nName] = 0;
        DropWave();
        pWave = new CWAVE(10);
        char szPath[sizeof(szWave) + 8];
        wsprintfA(szPath, "wave\\%s", szWave);
        // A sound that cannot be loaded is no failure: the frame stays silent and reading goes on
        // with the pieces.
        if (!pWave->Load(szPath)) {
            DropWave();
            szWave[0] = 0;
        }
    } else {
        DropWave();
        szWave[0] = 0;
    }

    BYTE ab[2];
    if (!ReadExact(hFile, ab, sizeof(ab)))
        return 0;
    DropPieces();
    bSpare = ab[1];
    // Records past the fifth are read and dropped, so the next frame starts where it should.
    for (int i = 0; i < ab[0]; ++i) {
        CANIPIECE* p = new CANIPIECE;
        int bRead = p->Read(hFile, pSprPack);
        // With a count of 7, records 0 to 4 are kept and 5 and 6 deleted, yet all 63 bytes are
        // consumed.
        if (bRead && i < ANIFRAME_PIECES) {
            apPiece[i] = p;
            nPiece = i + 1;
            continue;
        }
        delete p;
        // Pieces stored before the cut stay in the frame, and its destructor frees them.
        if (!bRead)
            return 0;
    }
    return 1;
}

void CANIFRAME::PlayWave() {
    if (pWave)
        pWave->Play();
}

void CANIFRAME::Put(CBMP* pBmp, int x, int y) {
    PlayWave();
    PutQuiet(pBmp, x, y);
}

void CANIFRAME::PutQuiet(CBMP* pBmp, int x, int y) {
    for (int i = 0; i < nPiece && i < ANIFRAME_PIECES; ++i)
        if (apPiece[i])
            apPiece[i]->Put(pBmp, x, y);
}

void CANIFRAME::PutFade(CBMP* pBmp, int x, int y, int nFade) {
    PlayWave();
    PutFadeQuiet(pBmp, x, y, nFade);
}

void CANIFRAME::PutFadeQuiet(CBMP* pBmp, int x, int y, int nFade) {
    for (int i = 0; i < nPiece && i < ANIFRAME_PIECES; ++i)
        if (apPiece[i])
            apPiece[i]->PutFade(pBmp, x, y, nFade);
}

void CANIFRAME::PutRemap(CBMP* pBmp, int x, int y, const BYTE* pTable) {
    PlayWave();
    PutRemapQuiet(pBmp, x, y, pTable);
}

void CANIFRAME::PutRemapQuiet(CBMP* pBmp, int x, int y, const BYTE* pTable) {
    for (int i = 0; i < nPiece && i < ANIFRAME_PIECES; ++i)
        if (apPiece[i])
            apPiece[i]->PutRemap(pBmp, x, y, pTable);
}
