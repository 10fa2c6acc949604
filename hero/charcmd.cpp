// The handler of the character class: properties of a character and its three methods.
#include "../script/members.h"
#include "../script/script.h"
#include "../shell/game.h"
#include "hero.h"

#include <cstring>

namespace {

const char kszCannotRead[] = // "%s 파일을 읽을 수가 없습니다"
    "%s \xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6\xB0\xA1 "
    "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";

constexpr int kChars = 5;

// Copies at most nSize - 1 bytes, never leaving half of a double-byte character at the end.
void CopyName(char* pszTo, int nSize, const char* pszFrom) {
    int n = 0;
    while (pszFrom[n]) {
        int nChar = (static_cast<BYTE>(pszFrom[n]) >= 0x81 && pszFrom[n + 1]) ? 2 : 1;
        if (n + nChar > nSize - 1)
            break;
        n += nChar;
    }
    memcpy(pszTo, pszFrom, static_cast<size_t>(n));
    pszTo[n] = 0;
}

// The property's stored field, reading its argument; a missing character still consumes it, and
// an argument cut by the end of the file sets nothing.
void SetProperty(CHERO* p, CSCRIPT* pScript, int nMember) {
    switch (nMember) {
    case CHARACTER_P_NAME: {
        const char* psz = pScript->ReadString();
        if (p && !pScript->bEof)
            CopyName(p->szName, static_cast<int>(sizeof(p->szName)), psz);
        return;
    }
    case CHARACTER_P_LEVEL:
    case CHARACTER_P_SPEED: {
        signed char n = static_cast<signed char>(pScript->ReadChar());
        if (p && !pScript->bEof)
            (nMember == CHARACTER_P_LEVEL ? p->nLevel : p->nSpeed) = n;
        return;
    }
    case CHARACTER_P_EXP:
    case CHARACTER_P_EXP_NEXT: {
        int n = static_cast<int>(pScript->ReadLong());
        if (p && !pScript->bEof)
            (nMember == CHARACTER_P_EXP ? p->nExp : p->nExpNext) = n;
        return;
    }
    default:
        break;
    }
    if (nMember > 20)
        return;
    short n = static_cast<short>(pScript->ReadShort());
    if (!p || pScript->bEof)
        return;
    short* apField[21] = {nullptr,      nullptr,       nullptr,       nullptr,       &p->nHp,
                          &p->nHpMax,   &p->nGrowth,   &p->nMp,       &p->nMpMax,    nullptr,
                          &p->nGp,      &p->nGpMax,    nullptr,       nullptr,       &p->nSword,
                          &p->nMissile, &p->anCost[0], &p->anCost[1], &p->anCost[2], &p->anCost[3],
                          nullptr};
    if (nMember >= 0 && apField[nMember])
        *apField[nMember] = n;
}

} // namespace

int CGAME::CharacterCommand(CSCRIPT* pScript, int nObject, int nKind, int nMember) {
    CHERO** ppSlot = (nObject >= 0 && nObject < kChars) ? &apChar[nObject] : nullptr;
    CHERO* p = ppSlot ? *ppSlot : nullptr;
    if (nKind == 2) {
        SetProperty(p, pScript, nMember);
        return pScript->bEof ? 0 : 1;
    }
    switch (nMember) {
    case CHARACTER_M_CREATE:
        if (!ppSlot)
            return 1;
        {
            CHERO* pNew = new CHERO;
            // A stage binding of the old character follows the slot instead of dangling.
            for (auto& pHero : apHero)
                if (p && pHero == p)
                    pHero = pNew;
            delete p;
            *ppSlot = pNew;
        }
        return 1;
    case CHARACTER_M_LOAD_PACKS: {
        char szSpr[sizeof(pScript->szText)]; // the reader's text: at most 255 bytes
        strcpy(szSpr, pScript->ReadString());
        LONG nAfterSpr = pScript->Tell();
        // Read ahead, so that a command cut by the end of the file changes nothing; a sprite pack
        // that fails gives the name back, as if it had not been read.
        const char* pszAni = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (!p || !p->OpenSpr(szSpr)) {
            pScript->Return(nAfterSpr);
            ScriptError(kszCannotRead, szSpr);
            return 0;
        }
        if (!p->OpenAni(pszAni)) {
            ScriptError(kszCannotRead, pszAni);
            return 0;
        }
        return 1;
    }
    case CHARACTER_M_AIM_POINT: {
        short x = static_cast<short>(pScript->ReadShort());
        short y = static_cast<short>(pScript->ReadShort());
        if (pScript->bEof)
            return 0;
        if (p) {
            p->nAimX = x;
            p->nAimY = y;
        }
        return 1;
    }
    default:
        return 1;
    }
}
