// The member table. Names are UTF-8: they belong to the source language, not to the game's text.
#include "members.h"

#include <climits>
#include <cstring>
#include <initializer_list>

namespace {

// Argument row for one signed byte. The default range is what ReadChar can return after sign
// extension, so a row names its own limits only when the member takes fewer values: C("번호", 1, 19)
// becomes {ARG_CHAR, 0, 1, 19, name}. Limits wider than the default would admit values that one
// byte cannot carry.
constexpr ARGSPEC C(const char* pszName, LONG nMin = -128, LONG nMax = 127) {
    return {ARG_CHAR, 0, nMin, nMax, pszName};
}
// Same for a two-byte argument, with the signed 16-bit range that ReadShort gives back.
constexpr ARGSPEC S(const char* pszName, LONG nMin = -32768, LONG nMax = 32767) {
    return {ARG_SHORT, 0, nMin, nMax, pszName};
}
// Four-byte argument; by default the whole signed 32-bit range is allowed, and TypeDelay narrows
// it to zero and above.
constexpr ARGSPEC L(const char* pszName, LONG nMin = INT32_MIN, LONG nMax = INT32_MAX) {
    return {ARG_LONG, 0, nMin, nMax, pszName};
}
// For a string the range fields hold a length: 0 to nMaxBytes, so an empty text is within range.
// The file stores the length in one byte, which is why 255 is the ceiling and the default. The
// count is in code page 949 bytes, not in the UTF-8 bytes of the source: a Hangul syllable is two
// bytes there and three in UTF-8, so a limit of 31 holds fifteen syllables and one ASCII letter.
constexpr ARGSPEC T(const char* pszName, LONG nMaxBytes = 255) {
    return {ARG_STRING, 0, 0, nMaxBytes, pszName};
}
// Encoded exactly like T with its full length; only the bCharacter flag differs, marking that the
// text must name a character-data object. A size or read routine therefore needs no case of its
// own for it.
constexpr ARGSPEC CHARACTER(const char* pszName) {
    return {ARG_STRING, 1, 0, 255, pszName};
}

// Builds one table row from a braced argument list, counting the arguments so that no row has to
// state nArgs itself. It is not constexpr, so the table may be filled during program start-up; a
// static initialiser in another source file must not rely on the rows being there yet.
MEMBERSPEC M(int nClass, BYTE bProperty, int nNumber, const char* pszKorean, const char* pszEnglish,
             std::initializer_list<ARGSPEC> args, const char* pszDoc) {
    // The empty braces zero all five argument slots. A zeroed slot has type 0, which is also
    // ARG_CHAR, so an unused slot looks like a real argument with a null name; readers have to
    // stop at nArgs and not search for an end mark.
    MEMBERSPEC m{nClass, bProperty, nNumber, pszKorean, pszEnglish, 0, {}, pszDoc};
    // The array has room for five, which SetLayerPicture, Decorate and Spawn use up. A sixth
    // argument would be left out of both the array and the count, so a longer member needs a
    // larger aArg in the header first.
    for (const ARGSPEC& a : args)
        if (m.nArgs < 5)
            m.aArg[m.nArgs++] = a;
    return m;
}

// Short forms that keep each row readable. They are the table's own class keys; at run time
// Dispatch compares against the ids that LoadKeywords took from the keyword file instead.
constexpr int ST = SCRIPT_CLASS_STAGE;
constexpr int EN = SCRIPT_CLASS_ENEMY;
constexpr int DL = SCRIPT_CLASS_DIALOG;
constexpr int CH = SCRIPT_CLASS_CHARACTER;
// Must stay exactly 1 and 0, because FindScriptMember turns its flag into one of these two before
// comparing it with the row.
constexpr BYTE PROP = 1;
constexpr BYTE METH = 0;

} // namespace

// The escaped bytes are the class names in code page 949, the same bytes LoadKeywords searches
// for; CKWI::Find compares byte by byte, so the two sets have to agree. The last number is how
// many objects a script can address, so 20 means enemy definitions 0 to 19. The order here differs
// from the list in LoadKeywords, so an index into one is no index into the other. The size 4 is
// repeated in the header.
const CLASSSPEC gaScriptClass[4] = {
    {ST, "무대", "\xB9\xAB\xB4\xEB", "Stage", 1},     // 무대
    {EN, "적", "\xC0\xFB", "Enemy", 20},              // 적
    {DL, "대화", "\xB4\xEB\xC8\xAD", "Dialog", 1},    // 대화
    {CH, "인물", "\xC0\xCE\xB9\xB0", "Character", 5}, // 인물
};

// clang-format off
const MEMBERSPEC gaScriptMember[] = {
    // Stage: one object, methods only.
    M(ST, METH, STAGE_M_SET_STAGE, "스테이지", "SetStage", {C("번호", 1, 19), T("이름", 31)},
      "entry n of the stage list becomes the name"),
    M(ST, METH, STAGE_M_OPEN_LAYER_PACK, "레이어팩", "OpenLayerPack", {T("파일")},
      "open the layer picture pack"),
    M(ST, METH, STAGE_M_SET_LAYER_PICTURE, "레이어그림", "SetLayerPicture", {C("레이어", 0, 9), S("x"), S("y"), S("그림", -1, 32767), C("반복", 0, 1)},
      "picture of a layer at (x, y), repeating or not; picture -1 removes it"),
    M(ST, METH, STAGE_M_SET_LAYER_MOTION, "레이어움직임", "SetLayerMotion", {C("레이어", 0, 9), C("속도"), C("단계"), C("배율", 1, 127)},
      "horizontal speed, vertical step and scale of a layer"),
    M(ST, METH, STAGE_M_PUT_CHARACTER, "인물등장", "PutCharacter", {C("자리", 0, 1), CHARACTER("인물")},
      "active slot (0 is the hero) takes the named character"),
    M(ST, METH, STAGE_M_PLACE_CHARACTER, "인물위치", "PlaceCharacter", {C("자리", 0, 1), S("x"), S("y")},
      "layers to vertical position y, the active character to (x, y)"),
    M(ST, METH, STAGE_M_OPEN_SPRITE_PACK, "스프라이트팩", "OpenSpritePack", {T("파일")},
      "open the pack of placed sprites"),
    M(ST, METH, STAGE_M_DECORATE, "장식", "Decorate", {C("레이어", -128, 9), S("x"), S("y"), S("그림", 0, 32767), C("확률", 0, 127)},
      "place a sprite with a chance in 10000; layer -n picks one of 1 to n-1 at random"),
    M(ST, METH, STAGE_M_RESET_LAYERS, "레이어초기화", "ResetLayers", {},
      "empty all ten layers"),
    M(ST, METH, STAGE_M_MUSIC, "음악", "Music", {T("파일")},
      "play a MIDI file; a name starting with '.' stops the music"),
    M(ST, METH, STAGE_M_COLOR_MAP, "색상표", "ColorMap", {T("파일"), C("슬롯", -128, 4)},
      "load a colour map; slot 0 to 4 is shown, a negative slot loads only"),
    M(ST, METH, STAGE_M_FADE, "페이드", "Fade", {C("코드", 0, 5)},
      "start a fade (codes 0 to 5)"),
    M(ST, METH, STAGE_M_SHOT_PICTURES, "탄그림", "ShotPictures", {T("스프라이트팩"), T("애니메이션팩")},
      "open the common shot sprite and animation packs"),
    M(ST, METH, STAGE_M_END_STAGE, "스테이지끝", "EndStage", {C("값", 0, 127)},
      "stage-end phase: 1 end waves, 10 tally, 20 end of the game"),
    M(ST, METH, STAGE_M_SHAKE, "흔들기", "Shake", {C("값", 0, 127)},
      "screen shake"),

    // Enemy definitions 0 to 19.
    M(EN, PROP, ENEMY_P_HP_MAX, "최대체력", "HpMax", {S("값")},
      "hit points an enemy starts with"),
    M(EN, PROP, ENEMY_P_ATTACK, "공격력", "Attack", {S("값")},
      "attack power"),
    M(EN, PROP, ENEMY_P_DEFENCE, "방어력", "Defence", {S("값")},
      "defence"),
    M(EN, PROP, ENEMY_P_REWARD, "보상", "Reward", {L("값")},
      "experience reward unit"),
    M(EN, PROP, ENEMY_P_ANI_WAIT, "대기애니", "AniWait", {C("애니", 0, 19)},
      "animation during a wait"),
    M(EN, PROP, ENEMY_P_ANI_MOVE, "이동애니", "AniMove", {C("애니", 0, 19)},
      "animation while moving"),
    M(EN, PROP, ENEMY_P_ANI_FIRE, "발사애니", "AniFire", {C("애니", 0, 19)},
      "animation while firing"),
    M(EN, PROP, ENEMY_P_ANI_HIT, "피격애니", "AniHit", {C("애니", 0, 19)},
      "animation after a hit"),
    M(EN, PROP, ENEMY_P_ANI_DIE, "죽음애니", "AniDie", {C("애니", 0, 19)},
      "animation while dying"),
    M(EN, PROP, ENEMY_P_ANI_LEFT, "왼쪽애니", "AniLeft", {C("애니", -1, 19)},
      "animation while moving left (-1 none)"),
    M(EN, PROP, ENEMY_P_ANI_DIR1, "방향애니1", "AniDir1", {C("애니", -1, 19)},
      "direction animation 1"),
    M(EN, PROP, ENEMY_P_ANI_DIR2, "방향애니2", "AniDir2", {C("애니", -1, 19)},
      "direction animation 2"),
    M(EN, PROP, ENEMY_P_ANI_RIGHT, "오른쪽애니", "AniRight", {C("애니", -1, 19)},
      "animation while moving right (-1 none)"),
    M(EN, PROP, ENEMY_P_NAME, "이름", "Name", {T("이름", 19)},
      "name shown by the status display"),
    M(EN, METH, ENEMY_M_CREATE, "생성", "Create", {},
      "a new definition in the slot"),
    M(EN, METH, ENEMY_M_LOAD_PACKS, "그림", "LoadPacks", {T("스프라이트팩"), T("애니메이션팩")},
      "open the sprite pack, then load the animation pack"),
    M(EN, METH, ENEMY_M_BOUNDS, "경계", "Bounds", {S("왼쪽"), S("위"), S("세번째"), S("아래")},
      "life bounds in pixels"),
    M(EN, METH, ENEMY_M_BEGIN_LIST, "이동목록", "BeginList", {C("목록", 0, 9)},
      "begin movement programme n; the entries below append to it"),
    M(EN, METH, ENEMY_M_NOP, "빈명령", "Nop", {},
      "nothing"),
    M(EN, METH, ENEMY_M_SPEED, "속도", "Speed", {C("속도")},
      "programme entry: set the speed"),
    M(EN, METH, ENEMY_M_MOVE, "이동", "Move", {C("방향"), S("프레임")},
      "programme entry: move in a keypad direction for a number of frames"),
    M(EN, METH, ENEMY_M_GO_TO, "목표", "GoTo", {S("x"), S("y"), C("반경")},
      "programme entry: go to a point"),
    M(EN, METH, ENEMY_M_CHASE, "추적", "Chase", {S("dx"), S("dy")},
      "programme entry: chase the hero"),
    M(EN, METH, ENEMY_M_DASH, "돌진", "Dash", {C("프레임")},
      "programme entry: dash at the hero's position"),
    M(EN, METH, ENEMY_M_WAIT, "대기", "Wait", {S("프레임")},
      "programme entry: wait; above 1000 a random wait drawn once"),
    M(EN, METH, ENEMY_M_MELEE_ATTACK, "근접공격", "MeleeAttack", {C("애니", 0, 19), S("퍼센트")},
      "programme entry: close attack with an animation"),
    M(EN, METH, ENEMY_M_FIRE, "발사", "Fire", {C("탄종류", 0, 9), C("프레임"), S("퍼센트")},
      "programme entry: fire a shot type at a frame"),
    M(EN, METH, ENEMY_M_RESTART, "처음으로", "Restart", {},
      "programme entry: start the programme again"),
    M(EN, METH, ENEMY_M_SPAWN, "출현", "Spawn", {S("x"), S("y"), C("수", 0, 127), S("간격"), C("목록", 0, 9)},
      "spawn a group; x or y above 1000 is random"),
    M(EN, METH, ENEMY_M_SHOT_TYPE, "탄종류", "ShotType", {C("번호", 0, 9), C("애니", 0, 127), C("패턴", 0, 10), S("속도")},
      "define shot type 0 to 9"),
    M(EN, METH, ENEMY_M_CENTRE, "중심", "Centre", {S("x"), S("y")},
      "offset of the point shots and effects start from"),
    M(EN, METH, ENEMY_M_BOSS, "보스", "Boss", {},
      "the definition is a boss"),
    M(EN, METH, ENEMY_M_SWITCH_LIST, "목록전환", "SwitchList", {S("목록")},
      "programme entry: switch to another programme"),
    M(EN, METH, ENEMY_M_FACE_MOVE, "방향보기", "FaceMove", {},
      "movement entries show the direction animations"),

    // Dialogue: one object, methods only.
    M(DL, METH, DIALOG_M_OPEN_FACE_PACK, "얼굴팩", "OpenFacePack", {T("파일")},
      "open the speaker-picture pack"),
    M(DL, METH, DIALOG_M_BEGIN, "시작", "Begin", {},
      "begin a new list"),
    M(DL, METH, DIALOG_M_PLAY, "재생", "Play", {},
      "close the list and start playing it"),
    M(DL, METH, DIALOG_M_FACE, "얼굴", "Face", {C("그림", 0, 127)},
      "speaker picture, then the panel slides in"),
    M(DL, METH, DIALOG_M_SAY, "말", "Say", {T("글", 24)},
      "a text line"),
    M(DL, METH, DIALOG_M_TYPE_DELAY, "글자속도", "TypeDelay", {L("프레임", 0, INT32_MAX)},
      "frames per typed character"),
    M(DL, METH, DIALOG_M_SLIDE_OUT, "퇴장", "SlideOut", {},
      "the panel slides out"),
    M(DL, METH, DIALOG_M_OPEN_SCENE_PACK, "장면팩", "OpenScenePack", {T("파일")},
      "open the scene-picture pack"),
    M(DL, METH, DIALOG_M_SCENE, "장면", "Scene", {S("그림")},
      "full-screen scene picture; negative takes it down"),
    M(DL, METH, DIALOG_M_MUSIC, "음악", "Music", {T("파일", 27)},
      "play a MIDI file; a name starting with '.' stops the music"),
    M(DL, METH, DIALOG_M_SHAKE, "흔들기", "Shake", {C("값", 0, 127)},
      "screen shake"),
    M(DL, METH, DIALOG_M_END_STAGE, "스테이지끝", "EndStage", {C("값", 0, 127)},
      "stage-end phase"),
    M(DL, METH, DIALOG_M_FADE, "페이드", "Fade", {C("코드", 0, 5)},
      "a fade (codes 0 to 5)"),

    // Characters 0 to 4.
    M(CH, PROP, CHARACTER_P_NAME, "이름", "Name", {T("이름", 31)},
      "name"),
    M(CH, PROP, CHARACTER_P_LEVEL, "레벨", "Level", {C("값", 0, 9)},
      "level 0 to 9"),
    M(CH, PROP, CHARACTER_P_EXP, "경험치", "Exp", {L("값")},
      "experience"),
    M(CH, PROP, CHARACTER_P_EXP_NEXT, "다음경험치", "ExpNext", {L("값")},
      "experience of the next level-up"),
    M(CH, PROP, CHARACTER_P_HP, "체력", "Hp", {S("값")},
      "hit points"),
    M(CH, PROP, CHARACTER_P_HP_MAX, "최대체력", "HpMax", {S("값")},
      "maximum hit points"),
    M(CH, PROP, CHARACTER_P_GROWTH, "성장", "Growth", {S("값")},
      "added to the three maxima at a level-up"),
    M(CH, PROP, CHARACTER_P_MP, "마력", "Mp", {S("값")},
      "magic points"),
    M(CH, PROP, CHARACTER_P_MP_MAX, "최대마력", "MpMax", {S("값")},
      "maximum magic points"),
    M(CH, PROP, CHARACTER_P_UNUSED9, "미사용9", "Unused9", {S("값")},
      "read and dropped"),
    M(CH, PROP, CHARACTER_P_GP, "기력", "Gp", {S("값")},
      "GP"),
    M(CH, PROP, CHARACTER_P_GP_MAX, "최대기력", "GpMax", {S("값")},
      "maximum GP"),
    M(CH, PROP, CHARACTER_P_UNUSED12, "미사용12", "Unused12", {S("값")},
      "read and dropped"),
    M(CH, PROP, CHARACTER_P_SPEED, "속도", "Speed", {C("값", 0, 127)},
      "movement step in pixels per frame"),
    M(CH, PROP, CHARACTER_P_SWORD, "검", "Sword", {S("값")},
      "sword power"),
    M(CH, PROP, CHARACTER_P_MISSILE, "미사일", "Missile", {S("값")},
      "missile power"),
    M(CH, PROP, CHARACTER_P_COST1, "특수기1비용", "Cost1", {S("값")},
      "GP cost of special attack 1"),
    M(CH, PROP, CHARACTER_P_COST2, "특수기2비용", "Cost2", {S("값")},
      "GP cost of special attack 2"),
    M(CH, PROP, CHARACTER_P_COST3, "특수기3비용", "Cost3", {S("값")},
      "GP cost of special attack 3"),
    M(CH, PROP, CHARACTER_P_COST4, "특수기4비용", "Cost4", {S("값")},
      "GP cost of special attack 4"),
    M(CH, PROP, CHARACTER_P_UNUSED20, "미사용20", "Unused20", {S("값")},
      "read and dropped"),
    M(CH, METH, CHARACTER_M_CREATE, "생성", "Create", {},
      "a new character in the slot"),
    M(CH, METH, CHARACTER_M_LOAD_PACKS, "그림", "LoadPacks", {T("스프라이트팩"), T("애니메이션팩")},
      "open the sprite pack, then load the animation pack"),
    M(CH, METH, CHARACTER_M_AIM_POINT, "조준점", "AimPoint", {S("x"), S("y")},
      "offset of the point enemies aim at"),
};
// clang-format on

const int gnScriptMembers = sizeof(gaScriptMember) / sizeof(gaScriptMember[0]);

// Searches by id and does not index, since ids start at 1: id 2 is found at position 1, and 0 or 5
// gives null. The result points into the constant table, so it stays valid for the whole run and
// the caller must not free it.
const CLASSSPEC* FindScriptClass(int nId) {
    for (const auto& c : gaScriptClass)
        if (c.nId == nId)
            return &c;
    return nullptr;
}

// Takes the Korean name or the English alias, compared exactly, so "Stage" matches and "stage"
// does not. The text has to be UTF-8: the keyword table's form of 무대 is four bytes and the one
// compared here is six, so a name taken from there would not match.
const CLASSSPEC* FindScriptClassByName(const char* pszUtf8) {
    // strcmp may not be given a null pointer, so a null name counts as not found.
    if (!pszUtf8)
        return nullptr;
    for (const auto& c : gaScriptClass)
        if (!strcmp(c.pszKorean, pszUtf8) || !strcmp(c.pszEnglish, pszUtf8))
            return &c;
    return nullptr;
}

// All three parts of the key are needed because numbers repeat: in the enemy class, number 1 is
// Attack as a property and LoadPacks as a method, while stage method 1 is SetStage.
const MEMBERSPEC* FindScriptMember(int nClass, int bProperty, int nNumber) {
    // The count comes from the size of the array, so a new row is searched without a change here.
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        // Any nonzero flag means property: a caller passing 2 gets the same row as one passing 1.
        if (m.nClass == nClass && m.bProperty == (bProperty ? 1 : 0) && m.nNumber == nNumber)
            return &m;
    }
    return nullptr;
}

// The class is part of the search because names recur between classes, such as 이름 for enemies and
// characters or 음악 for stage and dialogue. Properties and methods of a class share one set of
// names, and the first row in table order wins, so a new name must differ from both kinds. The
// caller learns the kind from bProperty in the row it gets.
const MEMBERSPEC* FindScriptMemberByName(int nClass, const char* pszUtf8) {
    if (!pszUtf8)
        return nullptr;
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        // The class test comes first, so names are compared only within the wanted class.
        if (m.nClass == nClass && (!strcmp(m.pszKorean, pszUtf8) || !strcmp(m.pszEnglish, pszUtf8)))
            return &m;
    }
    return nullptr;
}

// Size of one argument as the CSCRIPT readers consume it, without the four-byte command word
// before it. SetStage with a five-byte name takes 1 for the number and 1 + 5 for the text, 7 in
// all. nTextLength is ignored for the numeric types.
int ScriptArgBytes(BYTE bType, int nTextLength) {
    switch (bType) {
    case ARG_CHAR:
        return 1;
    case ARG_SHORT:
        return 2;
    case ARG_LONG:
        return 4;
    // Strings come here, as would any type not listed above. No closing NUL is counted, since
    // ReadString adds it in memory; an empty text still takes its length byte.
    default:
        return 1 + nTextLength;
    }
}
