// The handler of the enemy class: definitions, their programmes and shot types, and group spawns.
#include "../shell/game.h"

#include "../script/members.h"
#include "../script/script.h"
#include "../shell/random.h"
#include "enemy.h"
#include "enemydef.h"

#include <cstring>

namespace {

const char kszCannotReadSpr[] = // "%s 스프라이트 파일을 읽을 수가 없습니다"
    "%s \xBD\xBA\xC7\xC1\xB6\xF3\xC0\xCC\xC6\xAE \xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xC0\xBB "
    "\xBC\xF6\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
const char kszCannotReadAni[] = // "%s 애니메이션 파일을 읽을 수가 없습니다"
    "%s \xBE\xD6\xB4\xCF\xB8\xDE\xC0\xCC\xBC\xC7 \xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xC0\xBB "
    "\xBC\xF6\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";

// Keypad directions of the move entry, y growing downward; index 0 and others stand still.
constexpr signed char kanMoveDx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr signed char kanMoveDy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};

// Arguments of a member, read as the member table gives them before the member acts, so a word
// that reaches an empty or missing slot still leaves the reader at the next word. Strings are
// read by the members that take them.
struct ARGS {
    int an[5];
};

ARGS ReadArgs(CSCRIPT* pScript, const MEMBERSPEC& m) {
    ARGS args{};
    for (int i = 0; i < m.nArgs; ++i) {
        switch (m.aArg[i].bType) {
        case ARG_CHAR:
            args.an[i] = pScript->ReadChar();
            break;
        case ARG_SHORT:
            args.an[i] = pScript->ReadShort();
            break;
        case ARG_LONG:
            args.an[i] = pScript->ReadLong();
            break;
        default:
            break;
        }
    }
    return args;
}

// Enemies show clones of their definition's animations and run its programmes in place. Before
// either is freed, the enemies using them leave the field: those running programme pList, or,
// with pList null, every enemy of the definition. None keeps a pointer to the freed programme.
void RemoveUsers(CENEMY* const* apEnemy, int nCount, const CENEMYDEF* pDef,
                 const MOVEENTRY* pList) {
    for (int i = 0; i < nCount; ++i) {
        CENEMY* p = apEnemy[i];
        if (!p || p->pDef != pDef || (pList && p->pList != pList))
            continue;
        p->Remove();
        p->pList = nullptr;
    }
}

} // namespace

int CGAME::EnemyCommand(CSCRIPT* pScript, int nObject, int nKind, int nMember) {
    bool bSlot = nObject >= 0 && nObject < GAME_ENEMY_DEFS;
    CENEMYDEF* pDef = bSlot ? apEnemyDef[nObject] : nullptr;

    if (nKind == 2) {
        const MEMBERSPEC* pProperty = FindScriptMember(SCRIPT_CLASS_ENEMY, 1, nMember);
        if (!pProperty)
            return 1;
        if (nMember == ENEMY_P_NAME) {
            const char* psz = pScript->ReadString();
            if (pScript->bEof)
                return 0;
            if (pDef) {
                memset(pDef->szEnemyName, 0, sizeof(pDef->szEnemyName));
                strncpy(pDef->szEnemyName, psz, sizeof(pDef->szEnemyName) - 1);
            }
            return 1;
        }
        int v = ReadArgs(pScript, *pProperty).an[0];
        if (pScript->bEof)
            return 0;
        if (!pDef)
            return 1;
        switch (nMember) {
        case ENEMY_P_HP_MAX:
            pDef->nHpMax = static_cast<short>(v);
            break;
        case ENEMY_P_ATTACK:
            pDef->nAttack = static_cast<short>(v);
            break;
        case ENEMY_P_DEFENCE:
            pDef->nDefence = static_cast<short>(v);
            break;
        case ENEMY_P_REWARD:
            pDef->nReward = v;
            break;
        case ENEMY_P_ANI_WAIT:
            pDef->nAniWait = static_cast<signed char>(v);
            break;
        case ENEMY_P_ANI_MOVE:
            pDef->nAniMove = static_cast<signed char>(v);
            break;
        case ENEMY_P_ANI_FIRE:
            pDef->nAniFire = static_cast<signed char>(v);
            break;
        case ENEMY_P_ANI_HIT:
            pDef->nAniHit = static_cast<signed char>(v);
            break;
        case ENEMY_P_ANI_DIE:
            pDef->nAniDie = static_cast<signed char>(v);
            break;
        default:
            pDef->anAniDir[nMember - ENEMY_P_ANI_LEFT] = static_cast<signed char>(v);
        }
        return 1;
    }

    if (nMember == ENEMY_M_CREATE) {
        if (!bSlot)
            return 1;
        if (pDef) {
            // Enemies keep a pointer to their definition: none may outlive it.
            for (CENEMY* p : apEnemy)
                if (p && p->pDef == pDef) {
                    p->Remove();
                    p->pDef = nullptr;
                }
            delete pDef;
        }
        apEnemyDef[nObject] = new CENEMYDEF;
        return 1;
    }

    if (nMember == ENEMY_M_LOAD_PACKS) {
        // The reader's text holds at most 255 bytes and its terminator.
        char szSpr[sizeof(pScript->szText)];
        strcpy(szSpr, pScript->ReadString());
        LONG nAfterSpr = pScript->Tell();
        // Read ahead, so that a command cut by the end of the file changes nothing; a sprite pack
        // that fails gives the name back, as if it had not been read.
        const char* pszAni = pScript->ReadString();
        if (pScript->bEof)
            return 0;
        if (!pDef)
            return 1;
        if (!pDef->OpenSpr(szSpr)) {
            pScript->Return(nAfterSpr);
            ScriptError(kszCannotReadSpr, szSpr);
            return 0;
        }
        RemoveUsers(apEnemy, GAME_ENEMIES, pDef, nullptr);
        if (!pDef->OpenAni(pszAni)) {
            ScriptError(kszCannotReadAni, pszAni);
            return 0;
        }
        return 1;
    }

    const MEMBERSPEC* pMethod = FindScriptMember(SCRIPT_CLASS_ENEMY, 0, nMember);
    if (!pMethod)
        return 1;
    ARGS args = ReadArgs(pScript, *pMethod);
    if (pScript->bEof)
        return 0;
    if (!pDef)
        return 1;
    const int* a = args.an;

    switch (nMember) {
    case ENEMY_M_BOUNDS:
        pDef->nLeft = static_cast<short>(a[0]);
        pDef->nTop = static_cast<short>(a[1]);
        pDef->nBound3 = static_cast<short>(a[2]);
        pDef->nBottom = static_cast<short>(a[3]);
        break;
    case ENEMY_M_BEGIN_LIST:
        if (MOVEENTRY* pOld = pDef->GetList(a[0]))
            RemoveUsers(apEnemy, GAME_ENEMIES, pDef, pOld);
        pDef->BeginList(a[0]);
        break;
    case ENEMY_M_SPEED:
        pDef->AddEntry(ENTRY_SPEED, a[0], 0, 0);
        break;
    case ENEMY_M_MOVE: {
        int d = (a[0] >= 1 && a[0] <= 9) ? a[0] : 0;
        pDef->AddEntry(ENTRY_MOVE, a[1], kanMoveDx[d], kanMoveDy[d]);
        break;
    }
    case ENEMY_M_GO_TO:
        pDef->AddEntry(ENTRY_GOTO, a[2], a[0], a[1]);
        break;
    case ENEMY_M_CHASE:
        pDef->AddEntry(ENTRY_CHASE, 0, a[0], a[1]);
        break;
    case ENEMY_M_DASH:
        pDef->AddEntry(ENTRY_DASH, a[0], 0, 0);
        break;
    case ENEMY_M_WAIT:
        // Drawn once here, so every enemy of the definition waits the same time.
        pDef->AddEntry(ENTRY_WAIT, RandomRule(a[0]), 0, 0);
        break;
    case ENEMY_M_MELEE_ATTACK:
        pDef->AddEntry(ENTRY_CLOSE_ATTACK, a[0], 0, a[1]);
        break;
    case ENEMY_M_FIRE:
        pDef->AddEntry(ENTRY_FIRE, a[0], a[1], a[2]);
        break;
    case ENEMY_M_RESTART:
        pDef->AddEntry(ENTRY_RESTART, 0, 0, 0);
        break;
    case ENEMY_M_SPAWN: {
        int x = a[0], y = a[1], nCount = a[2], nSpacing = a[3], nList = a[4];
        // A spawn into a programme that does not exist would run nothing: refused whole.
        if (nCount < 1 || !pDef->GetList(nList))
            break;
        int nDelay = 0;
        for (int k = 0; k < nCount; ++k) {
            for (CENEMY* p : apEnemy) {
                if (!p)
                    continue;
                x = RandomRule(x);
                if (y > RANDOM_ABOVE) {
                    y = RandomRule(y);
                    if (GameRand() & 1)
                        y += GameRand() % 20;
                    else
                        y -= GameRand() % 20;
                }
                if (p->Spawn(x, y, pDef, nDelay, nList))
                    break;
            }
            nDelay += nSpacing;
        }
        break;
    }
    case ENEMY_M_SHOT_TYPE:
        pDef->SetShotType(a[0], a[1], a[2], a[3]);
        break;
    case ENEMY_M_CENTRE:
        pDef->nCentreX = static_cast<short>(a[0]);
        pDef->nCentreY = static_cast<short>(a[1]);
        break;
    case ENEMY_M_BOSS:
        pDef->bBoss = 1;
        break;
    case ENEMY_M_SWITCH_LIST:
        pDef->AddEntry(ENTRY_SWITCH, a[0], 0, 0);
        break;
    case ENEMY_M_FACE_MOVE:
        pDef->bFaceMove = 1;
        break;
    default:
        break;
    }
    return 1;
}
