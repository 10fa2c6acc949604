// The game object: every piece of game state, the state machine and the play frame.
#pragma once

#include "../hero/shot.h"
#include "../platform/tavu.h"

class CKWI;
class CSCRIPT;
class CSTAGE;
class CTINT;
class CANIPACK;
class CHERO;
class CENEMYDEF;
class CENEMY;
class CSHOT;
struct DLGITEM;

// Slots of the game object's enemy definitions and enemies; the enemies' shot pool has SHOT_POOL
// records like every pool.
constexpr int GAME_ENEMY_DEFS = 20;
constexpr int GAME_ENEMIES = 50;
// Entries of the stage list aszStage; entry 0 is never played, so the first stage is entry 1.
constexpr int GAME_STAGES = 20;

// The stage-end phase bStageEnd. Scripts may set any value; one not named here makes the waves
// use the end entries and has no other effect.
enum STAGEEND : BYTE {
    END_NONE = 0,      // the stage runs its wave entries
    END_REQUESTED = 1, // end requested: at the end of the frame the end entries start at 0
    END_RUNNING = 2,   // the end entries "%s.끝%d" run in place of the wave entries
    END_TALLY = 10,    // the stage is over: the stage-clear tally opens
    END_GAME = 20,     // the game is over for good: the screens are cleared, the program ends
};

// The phase of the stage-clear tally, held in nWave while the tally screen runs.
enum TALLYPHASE {
    TALLY_START = 0, // the clear music starts and the last play picture is darkened
    TALLY_COUNT = 1, // the kills of each enemy definition (nTick) are counted up
    TALLY_FADE = 2,  // the display fades to black
    TALLY_NEXT = 3,  // the enemies are cleared away and the next stage begins
};

// The fixed screen bScreen, run while bPlay is 0.
enum SCREEN : BYTE {
    SCREEN_NONE = 0,      // none yet, or play has begun
    SCREEN_LOGO = 1,      // the maker's logo
    SCREEN_TITLE = 2,     // the title menu
    SCREEN_GAME_OVER = 3, // game over
    SCREEN_TALLY = 4,     // the stage-clear tally
    SCREEN_PAUSE = 5,     // the pause
};

class CGAME {
  public:
    CGAME();
    CGAME(const CGAME&) = delete;
    CGAME& operator=(const CGAME&) = delete;

    // Play frame (shell/frame.cpp).
    int Frame();
    void CopyToScreen();
    void ReplayMusic();

    // Start-up and shut-down (shell/start.cpp).
    int Start();
    void Close();

    // Fixed screens (shell/screens.cpp, shell/stageclear.cpp) and the status display.
    int Logo();
    int Title();
    int GameOver();
    int Pause();
    int StageClear();
    void DrawStatus();
    void PutNumber(CBMP* pDest, int x, int y, int nValue);

    // Scripts (script/run.cpp).
    int LoadKeywords(const char* pszName);
    int RunScript(const char* pszFile, const char* pszEntry);
    int Dispatch(CSCRIPT* pScript, int nClass, int nObject, int nKind, int nMember);
    void ScriptError(const char* pszFormat, ...);
    char* EntryName(const char* pszText);
    char* EntryNameNum(int nNumber);

    // Command handlers of the four script classes.
    int StageCommand(CSCRIPT* pScript, int nObject, int nKind, int nMember);
    int EnemyCommand(CSCRIPT* pScript, int nObject, int nKind, int nMember);
    int DialogCommand(CSCRIPT* pScript, int nObject, int nKind, int nMember);
    int CharacterCommand(CSCRIPT* pScript, int nObject, int nKind, int nMember);

    // Stage programme (script/stageprog.cpp) and dialogue player (script/dialog.cpp).
    int NextStage();
    void PlayDialog();

    BYTE bPlay;
    BYTE bScreen;
    BYTE bStageEnd;
    CMIDI* pMidi;
    CBMP* pBmp;
    CTDPL* pFacePack;
    CTDPL* pScenePack;
    CTDPL* pSysPack;
    CHERO* apHero[2];
    CHERO* apChar[5];
    CENEMYDEF* apEnemyDef[GAME_ENEMY_DEFS];
    CENEMY* apEnemy[GAME_ENEMIES];
    tagSSPR* apHudSpr[5];
    tagSSPR* apDigitSpr[10];
    CKWI* pKWI;
    short nClassCharacter, nClassStage, nClassDialog, nClassEnemy;
    CSTAGE* pStage;
    DLGITEM* pDlgItem;
    tagSSPR* pScenePic;
    int nDlgCount;
    int nDlgPos;
    tagSSPR* pFacePic;
    int nFaceX, nPanelX;
    int nTypeDelay;
    BYTE bMidiSkip;
    BYTE bScene;
    char aszStage[GAME_STAGES][32];
    char* pszStage;
    char szScriptName[128];
    char szRepeat[128];
    int nStageNo;
    int nWave;
    int nTick;
    CANIPACK* pPackTable;
    CTINT* pTintA;
    CTINT* pTintB;
    CFONT* pFont;
    CSHOT* apShot[SHOT_POOL];
    BYTE bShake;
};

// Waits on the millisecond clock: true once the clock (signed) reaches nStart + nDelay.
bool TimePassed(LONG nStart, LONG nDelay);

// Process-wide state.
extern HINSTANCE ghInst;
extern int gnCmdShow;
extern HWND ghWnd;
extern CGAME* gpGame;
extern CRGBMAP* gpRgbMap;
extern CTRANS* gapTrans[16];
// The stage to begin play at in place of the logo and the title (a name of the stage list, code
// page 949, or its number); empty for the normal start.
extern char gszFirstStage[32];

// Frame-private state of the play frame.
extern LONG gdwNextFrame;
extern int gbWaveStarted;
// Status display: the enemy whose gauge is shown and for how many more frames (set by the frame).
extern CENEMY* pHudEnemy;
extern int nHudTime;
// The enemy whose defeat the gauge shows, and the blink counter of the level-up notice.
extern CENEMY* pHudKilled;
extern int nNoticeBlink;
// The stage-clear tally's picture while a tally runs, else null.
extern CBMP* pTallyBmp;
