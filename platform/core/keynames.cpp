// Names of the scan codes, as input scripts and recordings write them.
#include "../keyboard.h"

#include <cstring>

namespace {

// One row of the table that both lookups below search from the top, so a name and its code are
// kept in one place.
struct KEYNAME {
    // Has to begin with the four characters "DIK_", since KeyCodeByName skips that many to match
    // the short form.
    const char* pszName;
    // Must not be negative, because KeyCodeByName returns -1 for an unknown name and
    // ParseKeyScript takes any negative code as that.
    int nCode;
};

// clang-format off
constexpr KEYNAME kaKeys[] = {
    {"DIK_ESCAPE", DIK_ESCAPE},   {"DIK_1", DIK_1},
    {"DIK_2", DIK_2},             {"DIK_3", DIK_3},
    {"DIK_4", DIK_4},             {"DIK_5", DIK_5},
    {"DIK_6", DIK_6},             {"DIK_7", DIK_7},
    {"DIK_8", DIK_8},             {"DIK_9", DIK_9},
    {"DIK_0", DIK_0},             {"DIK_TAB", DIK_TAB},
    {"DIK_Q", DIK_Q},             {"DIK_W", DIK_W},
    {"DIK_E", DIK_E},             {"DIK_R", DIK_R},
    {"DIK_T", DIK_T},             {"DIK_Y", DIK_Y},
    {"DIK_U", DIK_U},             {"DIK_I", DIK_I},
    {"DIK_O", DIK_O},             {"DIK_P", DIK_P},
    {"DIK_RETURN", DIK_RETURN},   {"DIK_LCONTROL", DIK_LCONTROL},
    {"DIK_A", DIK_A},             {"DIK_S", DIK_S},
    {"DIK_D", DIK_D},             {"DIK_F", DIK_F},
    {"DIK_G", DIK_G},             {"DIK_H", DIK_H},
    {"DIK_J", DIK_J},             {"DIK_K", DIK_K},
    {"DIK_L", DIK_L},             {"DIK_LSHIFT", DIK_LSHIFT},
    {"DIK_Z", DIK_Z},             {"DIK_X", DIK_X},
    {"DIK_C", DIK_C},             {"DIK_V", DIK_V},
    {"DIK_B", DIK_B},             {"DIK_N", DIK_N},
    {"DIK_M", DIK_M},             {"DIK_RSHIFT", DIK_RSHIFT},
    {"DIK_MULTIPLY", DIK_MULTIPLY}, {"DIK_LMENU", DIK_LMENU},
    {"DIK_SPACE", DIK_SPACE},     {"DIK_F1", DIK_F1},
    {"DIK_F2", DIK_F2},           {"DIK_F3", DIK_F3},
    {"DIK_F4", DIK_F4},           {"DIK_F5", DIK_F5},
    {"DIK_F6", DIK_F6},           {"DIK_F7", DIK_F7},
    {"DIK_F8", DIK_F8},           {"DIK_F9", DIK_F9},
    {"DIK_F10", DIK_F10},         {"DIK_NUMPAD7", DIK_NUMPAD7},
    {"DIK_NUMPAD8", DIK_NUMPAD8}, {"DIK_NUMPAD9", DIK_NUMPAD9},
    {"DIK_SUBTRACT", DIK_SUBTRACT}, {"DIK_NUMPAD4", DIK_NUMPAD4},
    {"DIK_NUMPAD5", DIK_NUMPAD5}, {"DIK_NUMPAD6", DIK_NUMPAD6},
    {"DIK_ADD", DIK_ADD},         {"DIK_NUMPAD1", DIK_NUMPAD1},
    {"DIK_NUMPAD2", DIK_NUMPAD2}, {"DIK_NUMPAD3", DIK_NUMPAD3},
    {"DIK_NUMPAD0", DIK_NUMPAD0}, {"DIK_DECIMAL", DIK_DECIMAL},
    {"DIK_F11", DIK_F11},         {"DIK_F12", DIK_F12},
    {"DIK_NUMPADENTER", DIK_NUMPADENTER}, {"DIK_RCONTROL", DIK_RCONTROL},
    {"DIK_DIVIDE", DIK_DIVIDE},   {"DIK_RMENU", DIK_RMENU},
    {"DIK_HOME", DIK_HOME},       {"DIK_UP", DIK_UP},
    {"DIK_PRIOR", DIK_PRIOR},     {"DIK_LEFT", DIK_LEFT},
    {"DIK_RIGHT", DIK_RIGHT},     {"DIK_END", DIK_END},
    {"DIK_DOWN", DIK_DOWN},       {"DIK_NEXT", DIK_NEXT},
    {"DIK_INSERT", DIK_INSERT},   {"DIK_DELETE", DIK_DELETE},
    {"DIK_LWIN", DIK_LWIN},       {"DIK_RWIN", DIK_RWIN},
};
// clang-format on

} // namespace

// Accepts a name with or without its prefix: "DIK_SPACE" and "SPACE" give the same code, and so do
// "DIK_1" and "1". Letter case matters, so "space" is unknown. Null and unknown names give -1.
int KeyCodeByName(const char* pszName) {
    if (!pszName)
        return -1;
    // The offset is applied to the table's name and not to the caller's, so a short or empty
    // pszName is never read past its end.
    for (const auto& k : kaKeys)
        if (strcmp(k.pszName, pszName) == 0 || strcmp(k.pszName + 4, pszName) == 0)
            return k.nCode;
    return -1;
}

// The reverse lookup gives the full name, prefix included, which KeyCodeByName accepts again. The
// text is a string literal, so callers may keep the pointer and must not free it. A code without a
// row gives null.
const char* KeyNameByCode(int nCode) {
    for (const auto& k : kaKeys)
        if (k.nCode == nCode)
            return k.pszName;
    return nullptr;
}
