// The member table. Names are UTF-8: they belong to the source language, not to the game's text.
#include "members.h"

#include <climits>
#include <cstring>

namespace {

constexpr ARGSPEC C(const char* pszName, LONG nMin = -128, LONG nMax = 127) {
    return {ARG_CHAR, 0, nMin, nMax, pszName};
}
constexpr ARGSPEC S(const char* pszName, LONG nMin = -32768, LONG nMax = 32767) {
    return {ARG_SHORT, 0, nMin, nMax, pszName};
}
constexpr ARGSPEC L(const char* pszName, LONG nMin = INT32_MIN, LONG nMax = INT32_MAX) {
    return {ARG_LONG, 0, nMin, nMax, pszName};
}
constexpr ARGSPEC T(const char* pszName, LONG nMaxBytes = 255) {
    return {ARG_STRING, 0, 0, nMaxBytes, pszName};
}
constexpr ARGSPEC CHARACTER(const char* pszName) {
    return {ARG_STRING, 1, 0, 255, pszName};
}

constexpr int ST = SCRIPT_CLASS_STAGE;
constexpr int EN = SCRIPT_CLASS_ENEMY;
constexpr int DL = SCRIPT_CLASS_DIALOG;
constexpr int CH = SCRIPT_CLASS_CHARACTER;
constexpr BYTE PROP = 1;
constexpr BYTE METH = 0;

} // namespace

const CLASSSPEC gaScriptClass[4] = {
    {ST, "무대", "\xB9\xAB\xB4\xEB", "Stage", 1},     // 무대
    {EN, "적", "\xC0\xFB", "Enemy", 20},              // 적
    {DL, "대화", "\xB4\xEB\xC8\xAD", "Dialog", 1},    // 대화
    {CH, "인물", "\xC0\xCE\xB9\xB0", "Character", 5}, // 인물
};

const MEMBERSPEC gaScriptMember[] = {
    // Stage: one object, methods only.
    {ST,
     METH,
     1,
     "스테이지",
     "SetStage",
     2,
     {C("번호", 1, 19), T("이름", 31)},
     "entry n of the stage list becomes the name"},
    {ST, METH, 2, "레이어팩", "OpenLayerPack", 1, {T("파일")}, "open the layer picture pack"},
    {ST,
     METH,
     3,
     "레이어그림",
     "SetLayerPicture",
     5,
     {C("레이어", 0, 9), S("x"), S("y"), S("그림", -1, 32767), C("반복", 0, 1)},
     "picture of a layer at (x, y), repeating or not; picture -1 removes it"},
    {ST,
     METH,
     4,
     "레이어움직임",
     "SetLayerMotion",
     4,
     {C("레이어", 0, 9), C("속도"), C("단계"), C("배율", 1, 127)},
     "horizontal speed, vertical step and scale of a layer"},
    {ST,
     METH,
     5,
     "인물등장",
     "PutCharacter",
     2,
     {C("자리", 0, 1), CHARACTER("인물")},
     "active slot (0 is the hero) takes the named character"},
    {ST,
     METH,
     6,
     "인물위치",
     "PlaceCharacter",
     3,
     {C("자리", 0, 1), S("x"), S("y")},
     "layers to vertical position y, the active character to (x, y)"},
    {ST,
     METH,
     7,
     "스프라이트팩",
     "OpenSpritePack",
     1,
     {T("파일")},
     "open the pack of placed sprites"},
    {ST,
     METH,
     8,
     "장식",
     "Decorate",
     5,
     {C("레이어", -128, 9), S("x"), S("y"), S("그림", 0, 32767), C("확률", 0, 127)},
     "place a sprite with a chance in 10000; a negative layer picks 1 to -layer-1 at random"},
    {ST, METH, 9, "레이어초기화", "ResetLayers", 0, {}, "empty all ten layers"},
    {ST,
     METH,
     10,
     "음악",
     "Music",
     1,
     {T("파일")},
     "play a MIDI file; a name starting with '.' stops the music"},
    {ST,
     METH,
     11,
     "색상표",
     "ColorMap",
     2,
     {T("파일"), C("슬롯", -128, 4)},
     "load a colour map; slot 0 to 4 is shown, a negative slot loads only"},
    {ST, METH, 12, "페이드", "Fade", 1, {C("코드", 0, 5)}, "start a fade (codes 0 to 5)"},
    {ST,
     METH,
     13,
     "탄그림",
     "ShotPictures",
     2,
     {T("스프라이트팩"), T("애니메이션팩")},
     "open the common shot sprite and animation packs"},
    {ST,
     METH,
     14,
     "스테이지끝",
     "EndStage",
     1,
     {C("값", 0, 127)},
     "stage-end phase: 1 end waves, 10 tally, 20 end of the game"},
    {ST, METH, 15, "흔들기", "Shake", 1, {C("값", 0, 127)}, "screen shake"},

    // Enemy definitions 0 to 19.
    {EN, PROP, 0, "최대체력", "HpMax", 1, {S("값")}, "hit points an enemy starts with"},
    {EN, PROP, 1, "공격력", "Attack", 1, {S("값")}, "attack power"},
    {EN, PROP, 2, "방어력", "Defence", 1, {S("값")}, "defence"},
    {EN, PROP, 3, "보상", "Reward", 1, {L("값")}, "experience reward unit"},
    {EN, PROP, 4, "대기애니", "AniWait", 1, {C("애니", 0, 19)}, "animation during a wait"},
    {EN, PROP, 5, "이동애니", "AniMove", 1, {C("애니", 0, 19)}, "animation while moving"},
    {EN, PROP, 6, "발사애니", "AniFire", 1, {C("애니", 0, 19)}, "animation while firing"},
    {EN, PROP, 7, "피격애니", "AniHit", 1, {C("애니", 0, 19)}, "animation after a hit"},
    {EN, PROP, 8, "죽음애니", "AniDie", 1, {C("애니", 0, 19)}, "animation while dying"},
    {EN,
     PROP,
     9,
     "왼쪽애니",
     "AniLeft",
     1,
     {C("애니", -1, 19)},
     "animation while moving left (-1 none)"},
    {EN, PROP, 10, "방향애니1", "AniDir1", 1, {C("애니", -1, 19)}, "direction animation 1"},
    {EN, PROP, 11, "방향애니2", "AniDir2", 1, {C("애니", -1, 19)}, "direction animation 2"},
    {EN,
     PROP,
     12,
     "오른쪽애니",
     "AniRight",
     1,
     {C("애니", -1, 19)},
     "animation while moving right (-1 none)"},
    {EN, PROP, 13, "이름", "Name", 1, {T("이름", 19)}, "name shown by the status display"},
    {EN, METH, 0, "생성", "Create", 0, {}, "a new definition in the slot"},
    {EN,
     METH,
     1,
     "그림",
     "LoadPacks",
     2,
     {T("스프라이트팩"), T("애니메이션팩")},
     "open the sprite pack, then load the animation pack"},
    {EN,
     METH,
     2,
     "경계",
     "Bounds",
     4,
     {S("왼쪽"), S("위"), S("세번째"), S("아래")},
     "life bounds in pixels"},
    {EN,
     METH,
     3,
     "이동목록",
     "BeginList",
     1,
     {C("목록", 0, 9)},
     "begin movement programme n; the entries below append to it"},
    {EN, METH, 4, "빈명령", "Nop", 0, {}, "nothing"},
    {EN, METH, 5, "속도", "Speed", 1, {C("속도")}, "programme entry: set the speed"},
    {EN,
     METH,
     6,
     "이동",
     "Move",
     2,
     {C("방향"), S("프레임")},
     "programme entry: move in a keypad direction for a number of frames"},
    {EN, METH, 7, "목표", "GoTo", 3, {S("x"), S("y"), C("반경")}, "programme entry: go to a point"},
    {EN, METH, 8, "추적", "Chase", 2, {S("dx"), S("dy")}, "programme entry: chase the hero"},
    {EN, METH, 9, "돌진", "Dash", 1, {C("프레임")}, "programme entry: dash at the hero's position"},
    {EN,
     METH,
     10,
     "대기",
     "Wait",
     1,
     {S("프레임")},
     "programme entry: wait; above 1000 a random wait drawn once"},
    {EN,
     METH,
     11,
     "근접공격",
     "MeleeAttack",
     2,
     {C("애니", 0, 19), S("퍼센트")},
     "programme entry: close attack with an animation"},
    {EN,
     METH,
     12,
     "발사",
     "Fire",
     3,
     {C("탄종류", 0, 9), C("프레임"), S("퍼센트")},
     "programme entry: fire a shot type at a frame"},
    {EN, METH, 13, "처음으로", "Restart", 0, {}, "programme entry: start the programme again"},
    {EN,
     METH,
     14,
     "출현",
     "Spawn",
     5,
     {S("x"), S("y"), C("수", 0, 127), S("간격"), C("목록", 0, 9)},
     "spawn a group; x or y above 1000 is random"},
    {EN,
     METH,
     15,
     "탄종류",
     "ShotType",
     4,
     {C("번호", 0, 9), C("애니", 0, 127), C("패턴", 0, 10), S("속도")},
     "define shot type 0 to 9"},
    {EN,
     METH,
     16,
     "중심",
     "Centre",
     2,
     {S("x"), S("y")},
     "offset of the point shots and effects start from"},
    {EN, METH, 17, "보스", "Boss", 0, {}, "the definition is a boss"},
    {EN,
     METH,
     18,
     "목록전환",
     "SwitchList",
     1,
     {S("목록")},
     "programme entry: switch to another programme"},
    {EN, METH, 19, "방향보기", "FaceMove", 0, {}, "movement entries show the direction animations"},

    // Dialogue: one object, methods only.
    {DL, METH, 1, "얼굴팩", "OpenFacePack", 1, {T("파일")}, "open the speaker-picture pack"},
    {DL, METH, 2, "시작", "Begin", 0, {}, "begin a new list"},
    {DL, METH, 3, "재생", "Play", 0, {}, "close the list and start playing it"},
    {DL,
     METH,
     4,
     "얼굴",
     "Face",
     1,
     {C("그림", 0, 127)},
     "speaker picture, then the panel slides in"},
    {DL, METH, 5, "말", "Say", 1, {T("글", 24)}, "a text line"},
    {DL,
     METH,
     6,
     "글자속도",
     "TypeDelay",
     1,
     {L("프레임", 0, INT32_MAX)},
     "frames per typed character"},
    {DL, METH, 7, "퇴장", "SlideOut", 0, {}, "the panel slides out"},
    {DL, METH, 8, "장면팩", "OpenScenePack", 1, {T("파일")}, "open the scene-picture pack"},
    {DL,
     METH,
     9,
     "장면",
     "Scene",
     1,
     {S("그림")},
     "full-screen scene picture; negative takes it down"},
    {DL,
     METH,
     10,
     "음악",
     "Music",
     1,
     {T("파일", 27)},
     "play a MIDI file; a name starting with '.' stops the music"},
    {DL, METH, 11, "흔들기", "Shake", 1, {C("값", 0, 127)}, "screen shake"},
    {DL, METH, 12, "스테이지끝", "EndStage", 1, {C("값", 0, 127)}, "stage-end phase"},
    {DL, METH, 13, "페이드", "Fade", 1, {C("코드", 0, 5)}, "a fade (codes 0 to 5)"},

    // Characters 0 to 4.
    {CH, PROP, 0, "이름", "Name", 1, {T("이름", 31)}, "name"},
    {CH, PROP, 1, "레벨", "Level", 1, {C("값", 0, 9)}, "level 0 to 9"},
    {CH, PROP, 2, "경험치", "Exp", 1, {L("값")}, "experience"},
    {CH, PROP, 3, "다음경험치", "ExpNext", 1, {L("값")}, "experience of the next level-up"},
    {CH, PROP, 4, "체력", "Hp", 1, {S("값")}, "hit points"},
    {CH, PROP, 5, "최대체력", "HpMax", 1, {S("값")}, "maximum hit points"},
    {CH, PROP, 6, "성장", "Growth", 1, {S("값")}, "added to the three maxima at a level-up"},
    {CH, PROP, 7, "마력", "Mp", 1, {S("값")}, "magic points"},
    {CH, PROP, 8, "최대마력", "MpMax", 1, {S("값")}, "maximum magic points"},
    {CH, PROP, 9, "미사용9", "Unused9", 1, {S("값")}, "read and dropped"},
    {CH, PROP, 10, "기력", "Gp", 1, {S("값")}, "GP"},
    {CH, PROP, 11, "최대기력", "GpMax", 1, {S("값")}, "maximum GP"},
    {CH, PROP, 12, "미사용12", "Unused12", 1, {S("값")}, "read and dropped"},
    {CH, PROP, 13, "속도", "Speed", 1, {C("값", 0, 127)}, "movement step in pixels per frame"},
    {CH, PROP, 14, "검", "Sword", 1, {S("값")}, "sword power"},
    {CH, PROP, 15, "미사일", "Missile", 1, {S("값")}, "missile power"},
    {CH, PROP, 16, "특수기1비용", "Cost1", 1, {S("값")}, "GP cost of special attack 1"},
    {CH, PROP, 17, "특수기2비용", "Cost2", 1, {S("값")}, "GP cost of special attack 2"},
    {CH, PROP, 18, "특수기3비용", "Cost3", 1, {S("값")}, "GP cost of special attack 3"},
    {CH, PROP, 19, "특수기4비용", "Cost4", 1, {S("값")}, "GP cost of special attack 4"},
    {CH, PROP, 20, "미사용20", "Unused20", 1, {S("값")}, "read and dropped"},
    {CH, METH, 0, "생성", "Create", 0, {}, "a new character in the slot"},
    {CH,
     METH,
     1,
     "그림",
     "LoadPacks",
     2,
     {T("스프라이트팩"), T("애니메이션팩")},
     "open the sprite pack, then load the animation pack"},
    {CH, METH, 2, "조준점", "AimPoint", 2, {S("x"), S("y")}, "offset of the point enemies aim at"},
};

const int gnScriptMembers = sizeof(gaScriptMember) / sizeof(gaScriptMember[0]);

const CLASSSPEC* FindScriptClass(int nId) {
    for (const auto& c : gaScriptClass)
        if (c.nId == nId)
            return &c;
    return nullptr;
}

const CLASSSPEC* FindScriptClassByName(const char* pszUtf8) {
    if (!pszUtf8)
        return nullptr;
    for (const auto& c : gaScriptClass)
        if (!strcmp(c.pszKorean, pszUtf8) || !strcmp(c.pszEnglish, pszUtf8))
            return &c;
    return nullptr;
}

const MEMBERSPEC* FindScriptMember(int nClass, int bProperty, int nNumber) {
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        if (m.nClass == nClass && m.bProperty == (bProperty ? 1 : 0) && m.nNumber == nNumber)
            return &m;
    }
    return nullptr;
}

const MEMBERSPEC* FindScriptMemberByName(int nClass, const char* pszUtf8) {
    if (!pszUtf8)
        return nullptr;
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        if (m.nClass == nClass && (!strcmp(m.pszKorean, pszUtf8) || !strcmp(m.pszEnglish, pszUtf8)))
            return &m;
    }
    return nullptr;
}

int ScriptArgBytes(BYTE bType, int nTextLength) {
    switch (bType) {
    case ARG_CHAR:
        return 1;
    case ARG_SHORT:
        return 2;
    case ARG_LONG:
        return 4;
    default:
        return 1 + nTextLength;
    }
}
