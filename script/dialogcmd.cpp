// The handler of the dialogue class: speaker and scene packs and the items of the dialogue list.
#include "../shell/game.h"

#include "dialog.h"
#include "members.h"
#include "script.h"

#include <cstring>

namespace {

const char kszCannotOpen[] = // "%s 파일을 열수가 없습니다."
    "%s \xC6\xC4\xC0\xCF\xC0\xBB \xBF\xAD\xBC\xF6\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
const char kszNameTooLong[] = // "%s 파일 이름이 너무 깁니다."
    "%s \xC6\xC4\xC0\xCF \xC0\xCC\xB8\xA7\xC0\xCC \xB3\xCA\xB9\xAB \xB1\xE9\xB4\xCF\xB4\xD9.";

// Replaces the pack with a new one holding the file; the new object stays even when the file
// does not open.
int OpenPack(CTDPL*& pPack, const char* pszFile) {
    delete pPack;
    pPack = new CTDPL;
    return pPack->Open(pszFile);
}

} // namespace

int CutDialogLine(const char* pszText, char* achOut) {
    int n = 0;
    while (pszText[n]) {
        int nChar = (static_cast<BYTE>(pszText[n]) & 0x80) ? 2 : 1;
        if (nChar == 2 && !pszText[n + 1])
            break;
        if (n + nChar > kDlgLineBytes)
            break;
        n += nChar;
    }
    memcpy(achOut, pszText, static_cast<size_t>(n));
    achOut[n] = 0;
    return n;
}

int CGAME::DialogCommand(CSCRIPT* pScript, int, int nKind, int nMember) {
    // The dialogue class has no properties.
    if (nKind == 2)
        return 1;

    // Appends an item, keeping the last of the 500 for the end item; without a begun list (or
    // with a full one) the item is dropped.
    auto append = [&](BYTE bKind, int nArg) -> DLGITEM* {
        if (nDlgCount < 0 || nDlgCount >= kDlgItems - 1)
            return nullptr;
        DLGITEM* p = &pDlgItem[nDlgCount++];
        p->bKind = bKind;
        p->nArg = nArg;
        p->achText[0] = 0;
        return p;
    };

    switch (nMember) {
    case DIALOG_M_OPEN_FACE_PACK:
    case DIALOG_M_OPEN_SCENE_PACK: {
        const char* pszFile = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (!OpenPack(nMember == DIALOG_M_OPEN_FACE_PACK ? pFacePack : pScenePack, pszFile)) {
            ScriptError(kszCannotOpen, pszFile);
            return 0;
        }
        return 1;
    }
    case DIALOG_M_BEGIN:
        nDlgCount = 0;
        return 1;
    case DIALOG_M_PLAY: // close the list and start it
        if (nDlgCount < 0)
            nDlgCount = 0;
        if (nDlgCount > kDlgItems - 1)
            nDlgCount = kDlgItems - 1;
        pDlgItem[nDlgCount].bKind = DLG_END;
        pDlgItem[nDlgCount].nArg = 0;
        pDlgItem[nDlgCount].achText[0] = 0;
        nDlgPos = 0;
        return 1;
    case DIALOG_M_FACE: { // speaker picture, then the slide-in
        int nPicture = pScript->ReadChar();
        if (pScript->bEof)
            return 0;
        if (!pFacePack)
            return 0;
        append(DLG_FACE, nPicture);
        append(DLG_SLIDE_IN, 0);
        nFaceX = -100;
        nPanelX = 320;
        return 1;
    }
    case DIALOG_M_SAY: {
        const char* pszText = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (DLGITEM* p = append(DLG_TEXT, 0))
            CutDialogLine(pszText, p->achText);
        return 1;
    }
    case DIALOG_M_TYPE_DELAY: {
        int nDelay = pScript->ReadLong();
        if (pScript->bEof)
            return 0;
        nTypeDelay = nDelay;
        return 1;
    }
    case DIALOG_M_SLIDE_OUT:
        append(DLG_SLIDE_OUT, 0);
        return 1;
    case DIALOG_M_SCENE: {
        int nPicture = pScript->ReadShort();
        if (pScript->bEof)
            return 0;
        append(DLG_SCENE, nPicture);
        return 1;
    }
    case DIALOG_M_MUSIC: {
        const char* pszFile = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (strlen(pszFile) >= sizeof(DLGITEM::achText)) {
            ScriptError(kszNameTooLong, pszFile);
            return 0;
        }
        if (DLGITEM* p = append(DLG_MUSIC, 0))
            strcpy(p->achText, pszFile);
        return 1;
    }
    case DIALOG_M_SHAKE:
    case DIALOG_M_END_STAGE:
    case DIALOG_M_FADE: {
        int nValue = pScript->ReadChar();
        if (pScript->bEof)
            return 0;
        append(nMember == DIALOG_M_SHAKE       ? DLG_SHAKE
               : nMember == DIALOG_M_END_STAGE ? DLG_STAGE_END
                                               : DLG_FADE,
               nValue);
        return 1;
    }
    default:
        return 1;
    }
}
