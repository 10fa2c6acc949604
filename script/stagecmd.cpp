// The handler of the stage class: stage list, scenery packs and layers, characters on stage,
// music, colour maps, fades, common shot pictures and the end of a stage.
#include "../shell/game.h"

#include "../enemy/enemy.h"
#include "../hero/hero.h"
#include "../hero/shot.h"
#include "../sprite/ani.h"
#include "../scenery/stage.h"
#include "../scenery/tint.h"
#include "../shell/random.h"
#include "../sprite/anipack.h"
#include "kwi.h"
#include "members.h"
#include "script.h"

#include <cstring>

namespace {

const char kszCannotRead[] = // "%s 파일을 읽을 수 없습니다."
    "%s \xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszCannotReadShots[] = // "%s 파일을 읽을 수가 없습니다"
    "%s \xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xC0\xBB \xBC\xF6\xB0\xA1 "
    "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszPictureFailed[] = // "%d 레이어 (%d,%d)위치 %d 그림 설정에 실패했습니다."
    "%d \xB7\xB9\xC0\xCC\xBE\xEE (%d,%d)\xC0\xA7\xC4\xA1 %d \xB1\xD7\xB8\xB2 "
    "\xBC\xB3\xC1\xA4\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszNoCharacter[] = // "%s 란 인물형 자료는 존재하지 않습니다."
    "%s \xB6\xF5 \xC0\xCE\xB9\xB0\xC7\xFC \xC0\xDA\xB7\xE1\xB4\xC2 "
    "\xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.";

// Arguments no table of the game can take.
const char kszNoStageEntry[] = // "스테이지 목록에 %d 번 자리는 없습니다."
    "\xBD\xBA\xC5\xD7\xC0\xCC\xC1\xF6 \xB8\xF1\xB7\xCF\xBF\xA1 %d \xB9\xF8 "
    "\xC0\xDA\xB8\xAE\xB4\xC2 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszStageNameTooLong[] = // "%s 스테이지 이름이 너무 깁니다."
    "%s \xBD\xBA\xC5\xD7\xC0\xCC\xC1\xF6 \xC0\xCC\xB8\xA7\xC0\xCC \xB3\xCA\xB9\xAB "
    "\xB1\xE9\xB4\xCF\xB4\xD9.";
const char kszNoLayer[] = // "%d 레이어는 존재하지 않습니다."
    "%d \xB7\xB9\xC0\xCC\xBE\xEE\xB4\xC2 \xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 "
    "\xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszBadScale[] = // "%d 레이어의 배율 %d는 쓸 수 없습니다."
    "%d \xB7\xB9\xC0\xCC\xBE\xEE\xC0\xC7 \xB9\xE8\xC0\xB2 %d\xB4\xC2 \xBE\xB5 \xBC\xF6 "
    "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszNoHeroSlot[] = // "%d 번 인물 자리는 존재하지 않습니다."
    "%d \xB9\xF8 \xC0\xCE\xB9\xB0 \xC0\xDA\xB8\xAE\xB4\xC2 \xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 "
    "\xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszBadCharacterNo[] = // "%s 란 인물형 자료의 번호 %d는 쓸 수 없습니다."
    "%s \xB6\xF5 \xC0\xCE\xB9\xB0\xC7\xFC \xC0\xDA\xB7\xE1\xC0\xC7 \xB9\xF8\xC8\xA3 "
    "%d\xB4\xC2 \xBE\xB5 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszNoPalette[] = // "%d 번 팔레트는 존재하지 않습니다."
    "%d \xB9\xF8 \xC6\xC8\xB7\xB9\xC6\xAE\xB4\xC2 \xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 "
    "\xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszNoFade[] = // "%d 번 페이드는 존재하지 않습니다."
    "%d \xB9\xF8 \xC6\xE4\xC0\xCC\xB5\xE5\xB4\xC2 \xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 "
    "\xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.";

bool IsLayer(int n) {
    return n >= 0 && n < 10;
}

bool IsHeroSlot(int n) {
    return n == 0 || n == 1;
}

// Shots and effects show clones of the common animations, which share their frames: before the
// common packs are replaced, every such clone goes, so none is left drawing freed frames.
void RetireShots(CSHOT** apPool, int nCount) {
    for (int i = 0; i < nCount; ++i) {
        CSHOT* p = apPool[i];
        if (!p)
            continue;
        if (p->pAni) {
            p->pAni->Release();
            delete p->pAni;
            p->pAni = nullptr;
        }
        p->bHits = 0;
    }
}

void DropCommonClones(CGAME* pGame) {
    RetireShots(pGame->apShot, SHOT_POOL);
    for (CHERO* pChar : pGame->apChar) {
        if (!pChar)
            continue;
        RetireShots(pChar->apShot, SHOT_POOL);
        pChar->ClearFx();
    }
    for (CENEMY* pEnemy : pGame->apEnemy)
        if (pEnemy)
            pEnemy->ClearFx();
}

} // namespace

int CGAME::StageCommand(CSCRIPT* pScript, int nObject, int nKind, int nMember) {
    // The stage class has no properties.
    if (nKind == 2)
        return 1;

    switch (nMember) {
    case STAGE_M_SET_STAGE: { // stage list entry
        int n = pScript->ReadChar();
        const char* pszName = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (n < 0 || n >= GAME_STAGES) {
            ScriptError(kszNoStageEntry, n);
            return 0;
        }
        if (strlen(pszName) >= sizeof(aszStage[0])) {
            ScriptError(kszStageNameTooLong, pszName);
            return 0;
        }
        strcpy(aszStage[n], pszName);
        return 1;
    }
    case STAGE_M_OPEN_LAYER_PACK: {
        const char* pszFile = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (!pStage->OpenLayerPack(pszFile)) {
            ScriptError(kszCannotRead, pszFile);
            return 0;
        }
        return 1;
    }
    case STAGE_M_SET_LAYER_PICTURE: {
        int nLayer = pScript->ReadChar();
        int x = pScript->ReadShort();
        int y = pScript->ReadShort();
        int nPicture = pScript->ReadShort();
        int bWrap = pScript->ReadChar();
        if (pScript->bEof)
            return 0;
        if (!IsLayer(nLayer)) {
            ScriptError(kszNoLayer, nLayer);
            return 0;
        }
        if (!pStage->SetLayerPicture(nLayer, x, y, nPicture, bWrap)) {
            ScriptError(kszPictureFailed, nLayer, x, y, nPicture);
            return 0;
        }
        return 1;
    }
    case STAGE_M_SET_LAYER_MOTION: {
        int nLayer = pScript->ReadChar();
        int nSpeed = pScript->ReadChar();
        int nStep = pScript->ReadChar();
        int nScale = pScript->ReadChar();
        if (pScript->bEof)
            return 0;
        if (!IsLayer(nLayer)) {
            ScriptError(kszNoLayer, nLayer);
            return 0;
        }
        // Every layer position is divided by its scale.
        if (nScale == 0) {
            ScriptError(kszBadScale, nLayer, nScale);
            return 0;
        }
        pStage->SetLayerMotion(nLayer, nSpeed, nStep, nScale);
        return 1;
    }
    case STAGE_M_PUT_CHARACTER: { // a character definition on stage
        int nSlot = pScript->ReadChar();
        const char* pszName = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        // For this method the object number is the index of the character's keyword entry.
        const KWIENTRY* pItem = pKWI ? pKWI->GetItem(nObject) : nullptr;
        if (!pKWI || pKWI->Find(pszName) < 0 || !pItem) {
            ScriptError(kszNoCharacter, pszName);
            return 0;
        }
        if (!IsHeroSlot(nSlot)) {
            ScriptError(kszNoHeroSlot, nSlot);
            return 0;
        }
        DWORD k = pItem->nValue;
        if (k >= 5) {
            ScriptError(kszBadCharacterNo, pszName, static_cast<int>(k));
            return 0;
        }
        apHero[nSlot] = apChar[k];
        return 1;
    }
    case STAGE_M_PLACE_CHARACTER: { // vertical view and a character's position
        int nSlot = pScript->ReadChar();
        int x = pScript->ReadShort();
        int y = pScript->ReadShort();
        if (pScript->bEof)
            return 0;
        if (!IsHeroSlot(nSlot)) {
            ScriptError(kszNoHeroSlot, nSlot);
            return 0;
        }
        pStage->ScrollLayersTo(y);
        if (CHERO* pHero = apHero[nSlot]) {
            pHero->nX = x;
            pHero->nY = y;
        }
        return 1;
    }
    case STAGE_M_OPEN_SPRITE_PACK: { // placed-sprite pack
        const char* pszFile = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (!pStage->OpenSpritePack(pszFile)) {
            ScriptError(kszCannotRead, pszFile);
            return 0;
        }
        return 1;
    }
    case STAGE_M_DECORATE: {
        // The random draws come in this order whether or not the decoration is placed.
        int nLayer = pScript->ReadChar();
        int x = pScript->ReadShort();
        int y = pScript->ReadShort();
        int nPicture = pScript->ReadShort();
        int nChance = pScript->ReadChar();
        if (pScript->bEof)
            return 0;
        if (nLayer < 0) {
            nLayer = GameRand() % nLayer;
            if (nLayer == 0)
                nLayer = 1;
        }
        y += GameRand() % 10;
        // A decoration that cannot be placed is not a failure, on a layer that does not exist
        // no more than on a full one.
        if (GameRand() % 10000 < nChance && IsLayer(nLayer))
            pStage->PlaceSprite(nLayer, x, y, nPicture);
        return 1;
    }
    case STAGE_M_RESET_LAYERS:
        pStage->ResetLayers();
        return 1;
    case STAGE_M_MUSIC: { // a name starting with a full stop stops the music
        const char* pszFile = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (pszFile[0] == '.') {
            pMidi->Stop();
            return 1;
        }
        bMidiSkip = 1;
        if (!pMidi->Play(pszFile, ghWnd)) {
            ScriptError(kszCannotRead, pszFile);
            return 0;
        }
        return 1;
    }
    case STAGE_M_COLOR_MAP: {
        const char* pszFile = pScript->ReadString();
        int nSlot = pScript->ReadChar();
        if (pScript->bEof)
            return 0;
        if (nSlot > 4) {
            ScriptError(kszNoPalette, nSlot);
            return 0;
        }
        if (!pStage->LoadColorMap(pszFile, nSlot)) {
            ScriptError(kszCannotRead, pszFile);
            return 0;
        }
        if (pTintA)
            pTintA->Build(gpRgbMap, 100, 0, 0);
        if (pTintB)
            pTintB->Build(gpRgbMap, 100, 100, 100);
        for (CTRANS* p : gapTrans)
            if (p)
                p->Reset();
        return 1;
    }
    case STAGE_M_FADE: {
        int nCode = pScript->ReadChar();
        if (pScript->bEof)
            return 0;
        if (nCode < 0 || nCode > 5) {
            ScriptError(kszNoFade, nCode);
            return 0;
        }
        pStage->StartFade(nCode);
        return 1;
    }
    case STAGE_M_SHOT_PICTURES: {
        // The common shot pictures; the animation pack is not read when the sprites fail.
        char szSprites[sizeof(pScript->szText)]; // the reader's text: at most 255 bytes
        strcpy(szSprites, pScript->ReadString());
        LONG nAfterSprites = pScript->Tell();
        // Read ahead, so that a command cut by the end of the file changes nothing.
        const char* pszAnis = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        DropCommonClones(this);
        if (!pPackTable || !pPackTable->OpenSpr(szSprites)) {
            pScript->Return(nAfterSprites);
            ScriptError(kszCannotReadShots, szSprites);
            return 0;
        }
        if (!pPackTable->OpenAni(pszAnis)) {
            ScriptError(kszCannotReadShots, pszAnis);
            return 0;
        }
        return 1;
    }
    case STAGE_M_END_STAGE:
    case STAGE_M_SHAKE: {
        BYTE bValue = static_cast<BYTE>(pScript->ReadChar());
        if (pScript->bEof)
            return 0;
        (nMember == STAGE_M_END_STAGE ? bStageEnd : bShake) = bValue;
        return 1;
    }
    default:
        return 1;
    }
}
