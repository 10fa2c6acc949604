// The script classes and their members: numbers, names and argument encodings. The one table the
// script compiler checks source against and the game's handlers are tested against.
#pragma once

#include "../platform/types.h"
#include "word.h"

// Class ids as the compiler writes them into the keyword table.
constexpr int SCRIPT_CLASS_STAGE = 1;
constexpr int SCRIPT_CLASS_ENEMY = 2;
constexpr int SCRIPT_CLASS_DIALOG = 3;
constexpr int SCRIPT_CLASS_CHARACTER = 4;

// Member numbers, one enum for each class and kind; the table below gives each its row.
// Stage methods.
enum STAGEMETHOD {
    STAGE_M_SET_STAGE = 1,
    STAGE_M_OPEN_LAYER_PACK = 2,
    STAGE_M_SET_LAYER_PICTURE = 3,
    STAGE_M_SET_LAYER_MOTION = 4,
    STAGE_M_PUT_CHARACTER = 5,
    STAGE_M_PLACE_CHARACTER = 6,
    STAGE_M_OPEN_SPRITE_PACK = 7,
    STAGE_M_DECORATE = 8,
    STAGE_M_RESET_LAYERS = 9,
    STAGE_M_MUSIC = 10,
    STAGE_M_COLOR_MAP = 11,
    STAGE_M_FADE = 12,
    STAGE_M_SHOT_PICTURES = 13,
    STAGE_M_END_STAGE = 14,
    STAGE_M_SHAKE = 15,
};
// Enemy properties.
enum ENEMYPROPERTY {
    ENEMY_P_HP_MAX = 0,
    ENEMY_P_ATTACK = 1,
    ENEMY_P_DEFENCE = 2,
    ENEMY_P_REWARD = 3,
    ENEMY_P_ANI_WAIT = 4,
    ENEMY_P_ANI_MOVE = 5,
    ENEMY_P_ANI_FIRE = 6,
    ENEMY_P_ANI_HIT = 7,
    ENEMY_P_ANI_DIE = 8,
    ENEMY_P_ANI_LEFT = 9,
    ENEMY_P_ANI_DIR1 = 10,
    ENEMY_P_ANI_DIR2 = 11,
    ENEMY_P_ANI_RIGHT = 12,
    ENEMY_P_NAME = 13,
};
// Enemy methods.
enum ENEMYMETHOD {
    ENEMY_M_CREATE = 0,
    ENEMY_M_LOAD_PACKS = 1,
    ENEMY_M_BOUNDS = 2,
    ENEMY_M_BEGIN_LIST = 3,
    ENEMY_M_NOP = 4,
    ENEMY_M_SPEED = 5,
    ENEMY_M_MOVE = 6,
    ENEMY_M_GO_TO = 7,
    ENEMY_M_CHASE = 8,
    ENEMY_M_DASH = 9,
    ENEMY_M_WAIT = 10,
    ENEMY_M_MELEE_ATTACK = 11,
    ENEMY_M_FIRE = 12,
    ENEMY_M_RESTART = 13,
    ENEMY_M_SPAWN = 14,
    ENEMY_M_SHOT_TYPE = 15,
    ENEMY_M_CENTRE = 16,
    ENEMY_M_BOSS = 17,
    ENEMY_M_SWITCH_LIST = 18,
    ENEMY_M_FACE_MOVE = 19,
};
// Dialogue methods.
enum DIALOGMETHOD {
    DIALOG_M_OPEN_FACE_PACK = 1,
    DIALOG_M_BEGIN = 2,
    DIALOG_M_PLAY = 3,
    DIALOG_M_FACE = 4,
    DIALOG_M_SAY = 5,
    DIALOG_M_TYPE_DELAY = 6,
    DIALOG_M_SLIDE_OUT = 7,
    DIALOG_M_OPEN_SCENE_PACK = 8,
    DIALOG_M_SCENE = 9,
    DIALOG_M_MUSIC = 10,
    DIALOG_M_SHAKE = 11,
    DIALOG_M_END_STAGE = 12,
    DIALOG_M_FADE = 13,
};
// Character properties.
enum CHARACTERPROPERTY {
    CHARACTER_P_NAME = 0,
    CHARACTER_P_LEVEL = 1,
    CHARACTER_P_EXP = 2,
    CHARACTER_P_EXP_NEXT = 3,
    CHARACTER_P_HP = 4,
    CHARACTER_P_HP_MAX = 5,
    CHARACTER_P_GROWTH = 6,
    CHARACTER_P_MP = 7,
    CHARACTER_P_MP_MAX = 8,
    CHARACTER_P_UNUSED9 = 9,
    CHARACTER_P_GP = 10,
    CHARACTER_P_GP_MAX = 11,
    CHARACTER_P_UNUSED12 = 12,
    CHARACTER_P_SPEED = 13,
    CHARACTER_P_SWORD = 14,
    CHARACTER_P_MISSILE = 15,
    CHARACTER_P_COST1 = 16,
    CHARACTER_P_COST2 = 17,
    CHARACTER_P_COST3 = 18,
    CHARACTER_P_COST4 = 19,
    CHARACTER_P_UNUSED20 = 20,
};
// Character methods.
enum CHARACTERMETHOD {
    CHARACTER_M_CREATE = 0,
    CHARACTER_M_LOAD_PACKS = 1,
    CHARACTER_M_AIM_POINT = 2,
};

// How an argument is encoded in the script file.
enum ARGTYPE { ARG_CHAR, ARG_SHORT, ARG_LONG, ARG_STRING };

struct ARGSPEC {
    BYTE bType;          // ARGTYPE
    BYTE bCharacter;     // a string naming a character-data object (the stage's PutCharacter)
    LONG nMin, nMax;     // the value range; for strings the length in bytes (code page 949)
    const char* pszName; // UTF-8, for messages and the documentation
};

struct MEMBERSPEC {
    int nClass;
    BYTE bProperty; // 1 property (kind 2), 0 method
    int nNumber;
    const char* pszKorean;  // UTF-8 source name
    const char* pszEnglish; // source alias
    int nArgs;
    ARGSPEC aArg[5];
    const char* pszDoc; // one line, UTF-8
};

struct CLASSSPEC {
    int nId;
    const char* pszKorean;  // UTF-8 source name
    const char* pszCp949;   // the same name as the keyword table holds it
    const char* pszEnglish; // source alias
    int nObjects;           // objects the class addresses by number
};

extern const CLASSSPEC gaScriptClass[4];
extern const MEMBERSPEC gaScriptMember[];
extern const int gnScriptMembers;

// Look-ups; null when nothing matches.
const CLASSSPEC* FindScriptClass(int nId);
const CLASSSPEC* FindScriptClassByName(const char* pszUtf8); // Korean name or alias
const MEMBERSPEC* FindScriptMember(int nClass, int bProperty, int nNumber);
const MEMBERSPEC* FindScriptMemberByName(int nClass, const char* pszUtf8); // Korean or alias

// Bytes an encoded argument takes for a value (strings: the length byte and the text).
int ScriptArgBytes(BYTE bType, int nTextLength);
