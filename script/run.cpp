// Script runs: the keyword table's class ids, running a named entry word by word, dispatch to
// the four class handlers, the error box and the entry names built from the stage name.
#include "../shell/game.h"
#include "kwi.h"
#include "script.h"
#include "word.h"

#include <cstdarg>

int CGAME::LoadKeywords(const char* pszName) {
    if (!pKWI)
        return 0;
    if (!pKWI->Load(pszName))
        return 0;
    static const char* const apszClass[4] = {
        "\xC0\xCE\xB9\xB0", // 인물
        "\xB9\xAB\xB4\xEB", // 무대
        "\xB4\xEB\xC8\xAD", // 대화
        "\xC0\xFB",         // 적
    };
    short* apnClass[4] = {&nClassCharacter, &nClassStage, &nClassDialog, &nClassEnemy};
    for (int i = 0; i < 4; ++i) {
        KWIENTRY* pItem = pKWI->GetItem(pKWI->Find(apszClass[i]));
        if (!pItem)
            return 0;
        *apnClass[i] = pItem->nClass;
    }
    return 1;
}

int CGAME::RunScript(const char* pszFile, const char* pszEntry) {
    CSCRIPT* pScript = new CSCRIPT;
    int nResult = 0;
    if (pScript->Open(pszFile, pKWI) && pScript->Seek(pszEntry)) {
        for (;;) {
            DWORD dwWord = pScript->ReadWord();
            // The end of the file before an end word is a broken entry, not a finished one.
            if (pScript->bEof)
                break;
            WORDFIELDS f = SplitWord(dwWord);
            if (f.nKind == SCRIPT_KIND_END) {
                nResult = 1;
                break;
            }
            if (!Dispatch(pScript, f.nClass, f.nObject, f.nKind, f.nMember) || pScript->bEof)
                break;
        }
    }
    pScript->Close();
    delete pScript;
    pScript = nullptr;
    return nResult;
}

int CGAME::Dispatch(CSCRIPT* pScript, int nClass, int nObject, int nKind, int nMember) {
    if (nClass == nClassStage && !StageCommand(pScript, nObject, nKind, nMember))
        return 0;
    if (nClass == nClassEnemy && !EnemyCommand(pScript, nObject, nKind, nMember))
        return 0;
    if (nClass == nClassDialog && !DialogCommand(pScript, nObject, nKind, nMember))
        return 0;
    if (nClass == nClassCharacter && !CharacterCommand(pScript, nObject, nKind, nMember))
        return 0;
    return 1;
}

void CGAME::ScriptError(const char* pszFormat, ...) {
    // The formatter cuts the text to the buffer, never inside a double-byte character.
    char szText[256];
    va_list args;
    va_start(args, pszFormat);
    wvsprintfA(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    MessageBoxA(ghWnd, szText, "\xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xBF\xA1\xB7\xAF",
                MB_OK); // 스크립트 에러
}

char* CGAME::EntryName(const char* pszText) {
    wsprintfA(szScriptName, "%s.%s", pszStage ? pszStage : "", pszText ? pszText : "");
    return szScriptName;
}

char* CGAME::EntryNameNum(int nNumber) {
    wsprintfA(szScriptName, "%s.%d", pszStage ? pszStage : "", nNumber);
    return szScriptName;
}
