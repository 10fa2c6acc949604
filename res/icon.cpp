// "KIPOICON": a white quill over a blue badge with a spark, 32x32, drawn for this port.
#include "icon.h"

#include <cstring>

namespace {

constexpr const char* kapszKipo[32] = {
    "................................", "...........oooooooooo...........",
    "........oooBBBBBBBBBbooo........", ".......ooBBBBBBBBBBbbbboo.......",
    "......ooBBBBBBBBBBbbbbbboo......", ".....oBBBBBBBBBBBbbbbbbbbbo.....",
    "....oBBBBBBBbbbbbbbbbbbWggbo....", "...ooBBBBBbbbbbbbbbbbWWggbboo...",
    "..ooBBBBBbbbbbbbbbbWWWggwbbboo..", "..oBBBBBbbbbbbbbbWWWWggwwbbbbo..",
    "..oBBBBbbbbbbbbbWWWWggwwwbbbbo..", ".oBBBBBbbbbbbbbWWWWggwwwbbbbbbo.",
    ".oBBBBbbbbbbbbWWWWggwwwwbbbbbbo.", ".oBBBBbbbbbbbWWWWggwwwwbbbbbbbo.",
    ".oBBBBbbbbbbbWWWggwwwwwbbbbbbbo.", ".oBBBBbbbbbbWWWggwwwwwbbbbbbbbo.",
    ".oBBBBbbbbbbWWWgwwwwwbbbbbbbbbo.", ".oBBBbbbbbbWWWgwwwwwbbbbbbbbbbo.",
    ".oBBbbbbbbbWWgwwwwwbbbbbbbbbbbo.", ".oBbbbbbbbWWgwwwwbbbbbbbbbbbbbo.",
    ".obbbbbbbbWgwwwbbbbbbbbbbbbbbbo.", "..obbbbbbbgwwbbbbbbbbbbbrbbbbo..",
    "..obbbbbyyybbbbbbbbbbbbrRrbbbo..", "..oobbbyyybbbbbbbbbbbbbbrbbboo..",
    "...oobbybbbbbbbbbbbbbbbbbbboo...", "....obbbbbbbbbbbbbbbbbbbbbbo....",
    ".....obbbbbbbbbbbbbbbbbbbbo.....", "......oobbbbbbbbbbbbbbbboo......",
    ".......oobbbbbbbbbbbbbboo.......", "........ooobbbbbbbbbbooo........",
    "...........oooooooooo...........", "................................",
};

constexpr char kszKeys[] = ".obBWwgyrR";
constexpr uint32_t kauRgba[] = {
    0x00000000, // . clear
    0x1A1F4BFF, // o badge rim
    0x2A44A0FF, // b badge
    0x3C64C8FF, // B badge light
    0xD8DCE8FF, // W vane in shade
    0xFFFFFFFF, // w vane
    0x8C94A8FF, // g shaft
    0xF0C040FF, // y nib
    0xE05030FF, // r spark
    0xFFE080FF, // R spark centre
};
static_assert(sizeof(kauRgba) / sizeof(kauRgba[0]) == sizeof(kszKeys) - 1, "one colour per key");

constexpr ICONART kaIcons[] = {
    {"KIPOICON", 32, 32, kapszKipo, kszKeys, kauRgba},
};

} // namespace

const ICONART* FindIconArt(const char* pszName) {
    if (!pszName)
        return nullptr;
    for (const auto& a : kaIcons)
        if (strcmp(a.pszName, pszName) == 0)
            return &a;
    return nullptr;
}
