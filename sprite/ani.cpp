/*
 * Plays an animation on one tick counter: nTick divided by nDelay picks the frame, and a draw call
 * shows it and then moves the tick one step on or back, wrapping at the end of the cycle. Read
 * builds the frames from a pack entry and owns them, while Share and Clone borrow another object's
 * array, so the owner must outlive its clones and not reload while they are in use. The bShared
 * flag keeps Release from freeing borrowed frames. Without usable frames the draw calls show
 * nothing and return 0.
 */
#include "ani.h"

#include "../shell/random.h"
#include "aniframe.h"
#include "anipiece.h"
#include "rawentry.h"

namespace {

constexpr int ANI_HEADER = 16;

// Edges beyond the 16-bit range stop at its end instead of wrapping round to the other side.
short Edge(int n) {
    // 40000 becomes 32767, where a plain cast would give -25536.
    return static_cast<short>(n > 32767 ? 32767 : n < -32768 ? -32768 : n);
}

void FreeFrames(CANIFRAME** ppFrames, int nCount) {
    for (int i = 0; i < nCount; ++i)
        delete ppFrames[i];
    delete[] ppFrames;
}

} // namespace

CANI::CANI() : bShared(0), ppFrame(nullptr), nFrame(0), nDelay(0), nTick(0), bEnd(0) {}

CANI::~CANI() {
    Release();
}

int CANI::Load(CTDPL* pPack, int nEntry, CTDPL* pSprPack) {
    HFILE hFile;
    if (!SeekEntryData(pPack, nEntry, hFile))
        return 0;
    // A refused entry still gives 1 here, so LoadAniPack goes on to the next entry and leaves this
    // slot's animation empty.
    Read(hFile, pSprPack);
    return 1;
}

int CANI::Read(HFILE hFile, CTDPL* pSprPack) {
    BYTE ab[ANI_HEADER];
    if (!ReadExact(hFile, ab, sizeof(ab)))
        return 0;
    if (ab[0] != 'A' || ab[1] != 'N' || ab[2] != 'I' || ab[3] != 0 || ab[5] != 0)
        return 0;
    // Counts the 16-bit tick counter cannot hold, and ticks per frame 0, are refused like a
    // wrong header, before anything is dropped.
    int nCount = GetI32(ab + 8);
    int nTicks = ab[12];
    // The count is checked first, so the product is at most 32767 * 255 and cannot overflow an
    // int. 200 frames of 200 ticks make 40000 and are refused.
    if (nCount < 0 || nCount > ANI_MAX_CYCLE || nTicks == 0 || nCount * nTicks > ANI_MAX_CYCLE)
        return 0;

    Release();
    if (bShared) {
        // A clone that reads an entry owns what it reads; the frames it showed stay their owner's.
        bShared = 0;
        ppFrame = nullptr;
        nFrame = 0;
        nTick = 0;
    }
    // Byte 13 counts extra bytes between the header and the first frame.
    if (ab[13])
        _llseek(hFile, ab[13], FILE_CURRENT);

    CANIFRAME** ppNew = nCount ? new CANIFRAME*[nCount]() : nullptr;
    for (int i = 0; i < nCount; ++i) {
        ppNew[i] = new CANIFRAME;
        if (!ppNew[i]->Read(hFile, pSprPack)) {
            // A cut entry leaves the animation empty rather than half a cycle long.
            FreeFrames(ppNew, i + 1);
            return 0;
        }
    }
    ppFrame = ppNew;
    nFrame = static_cast<short>(nCount);
    nDelay = static_cast<BYTE>(nTicks);
    return 1;
}

void CANI::Release() {
    if (bShared)
        return;
    if (ppFrame) {
        FreeFrames(ppFrame, nFrame);
        ppFrame = nullptr;
        nFrame = 0;
    }
    nTick = 0;
    nDelay = 0;
}

void CANI::Share(CANIFRAME** ppFrames, short nCount, BYTE nTicks, int nStart) {
    // Frees this object's own frames before the pointer is replaced; it must run while bShared
    // still has its old value.
    Release();
    bShared = 1;
    ppFrame = ppFrames;
    nFrame = nCount;
    nDelay = nTicks;
    int nCycle = Cycle();
    if (nStart < 0) {
        // One number is drawn whatever the count, so the order of draws does not depend on it.
        int r = GameRand();
        nTick = static_cast<short>(nCycle > 0 ? r % nCycle : 0);
    } else {
        // With 4 frames of 5 ticks, a start of 27 gives 27 % 20 = 7, which lies in the second
        // frame.
        nTick = static_cast<short>(nCycle > 0 ? nStart % nCycle : 0);
    }
}

// The caller owns the clone and must delete it; the frames stay with their owner.
CANI* CANI::Clone(int nStart) {
    CANI* pClone = new CANI;
    pClone->Share(ppFrame, nFrame, nDelay, nStart);
    return pClone;
}

bool CANI::IsPlayable() const {
    return ppFrame && nFrame > 0 && nDelay > 0 && nFrame * nDelay <= ANI_MAX_CYCLE;
}

int CANI::Cycle() const {
    return IsPlayable() ? nFrame * nDelay : 0;
}

CANIFRAME* CANI::Shown() const {
    if (!IsPlayable() || nTick < 0)
        return nullptr;
    // IsPlayable has ruled out a zero nDelay. With nDelay 5, ticks 10 to 14 show frame 2.
    int i = nTick / nDelay;
    return i < nFrame ? ppFrame[i] : nullptr;
}

int CANI::StepForward() {
    int t = nTick + 1;
    // In a cycle of 20 ticks the draw at tick 19 wraps to 0 and returns 1; bEnd keeps that result
    // for later queries.
    if (t >= Cycle()) {
        nTick = 0;
        bEnd = 1;
        return 1;
    }
    nTick = static_cast<short>(t);
    bEnd = 0;
    return 0;
}

int CANI::StepBack() {
    int t = nTick - 1;
    if (t > 0) {
        nTick = static_cast<short>(t);
        bEnd = 0;
        return 0;
    }
    nTick = static_cast<short>(Cycle() - 1);
    bEnd = 1;
    return 1;
}

int CANI::Draw(CBMP* pBmp, int x, int y) {
    if (!IsPlayable()) {
        bEnd = 0;
        return 0;
    }
    if (CANIFRAME* p = Shown())
        p->Put(pBmp, x, y);
    return StepForward();
}

int CANI::DrawBack(CBMP* pBmp, int x, int y) {
    if (!IsPlayable()) {
        bEnd = 0;
        return 0;
    }
    // Backward drawing uses the quiet calls, so frame sounds are started by the forward draws
    // only.
    if (CANIFRAME* p = Shown())
        p->PutQuiet(pBmp, x, y);
    return StepBack();
}

int CANI::DrawFade(CBMP* pBmp, int x, int y, int nFade) {
    if (!IsPlayable()) {
        bEnd = 0;
        return 0;
    }
    if (CANIFRAME* p = Shown())
        p->PutFade(pBmp, x, y, nFade);
    return StepForward();
}

int CANI::DrawFadeBack(CBMP* pBmp, int x, int y, int nFade) {
    if (!IsPlayable()) {
        bEnd = 0;
        return 0;
    }
    if (CANIFRAME* p = Shown())
        p->PutFadeQuiet(pBmp, x, y, nFade);
    return StepBack();
}

int CANI::DrawRemap(CBMP* pBmp, int x, int y, const BYTE* pTable) {
    if (!IsPlayable()) {
        bEnd = 0;
        return 0;
    }
    if (CANIFRAME* p = Shown())
        p->PutRemap(pBmp, x, y, pTable);
    return StepForward();
}

int CANI::DrawRemapBack(CBMP* pBmp, int x, int y, const BYTE* pTable) {
    if (!IsPlayable()) {
        bEnd = 0;
        return 0;
    }
    if (CANIFRAME* p = Shown())
        p->PutRemapQuiet(pBmp, x, y, pTable);
    return StepBack();
}

void CANI::Rewind() {
    nTick = 0;
    bEnd = 0;
}

void CANI::SetToEnd() {
    bEnd = 1;
    // The last tick, ready for drawing backward. With no cycle it becomes -1, which Shown rejects.
    nTick = static_cast<short>(Cycle() - 1);
}

bool CANI::IsAtFrame(int n) const {
    // True only on the first tick of frame n: with nDelay 4 and n 2, at tick 8 but not at 9. The
    // 64-bit product cannot overflow for a large n.
    return nTick == static_cast<long long>(nDelay) * n;
}

bool CANI::IsNearEnd(int n) const {
    // True from half a frame before the last n frames: 6 frames of 5 ticks and n 1 give 25 - 2, so
    // from tick 23 on.
    return nTick >= (static_cast<long long>(nFrame) - n) * nDelay - nDelay / 2;
}

int CANI::GetPieceRect(int n, HITBOX& rc) const {
    CANIFRAME* pFrame = Shown();
    // On 0 the caller's rc is left as it was.
    if (!pFrame || n < 0 || n >= pFrame->nPiece || n >= ANIFRAME_PIECES || !pFrame->apPiece[n])
        return 0;
    const CANIPIECE* p = pFrame->apPiece[n];
    rc.left = p->x;
    rc.top = p->y;
    rc.right = Edge(p->x + p->GetW());
    rc.bottom = Edge(p->y + p->GetH());
    return 1;
}

int CANI::GetPieceSpr(int n) const {
    CANIFRAME* pFrame = Shown();
    // The failure value is -1 because 0 is a valid sprite number.
    if (!pFrame || n < 0 || n >= pFrame->nPiece || n >= ANIFRAME_PIECES || !pFrame->apPiece[n])
        return -1;
    return pFrame->apPiece[n]->nSpr;
}
