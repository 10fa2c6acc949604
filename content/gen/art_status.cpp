// The colours all stages share, the status display's panels, the digits and the common shot
// and effect pictures, all painted with those shared colours only.
#include "art.h"

#include <filesystem>
#include <cmath>

namespace demo {

// The struct returned holds colours of this one palette, so it has to stay paired with it. The
// painting functions below take the palette as const, so every colour they use must be added
// before they run.
SHARED AddShared(PALETTE& pal) {
    SHARED s;
    s.nWhite = pal.Add({255, 255, 255});
    s.nBlack = pal.Add({0, 0, 0});
    s.grey = pal.Ramp({24, 24, 30}, {232, 232, 240}, 8);
    // The exact colours the status display and the screens ask the colour map for.
    s.nOutlineBlue = pal.Add({64, 64, 128});
    s.nOutlineRed = pal.Add({128, 64, 64});
    s.nOutlineYellow = pal.Add({128, 128, 64});
    s.nOutlineGrey = pal.Add({128, 128, 128});
    s.nHpBar = pal.Add({99, 124, 181});
    s.nMpBar = pal.Add({155, 109, 160});
    s.nGpBar = pal.Add({96, 84, 76});
    s.nExpBar = pal.Add({96, 150, 96});
    s.nEnemyBar = pal.Add({61, 27, 27});
    // The defeat bar reuses the red outline's entry instead of adding a colour, so changing one
    // changes both.
    s.nDefeatBar = s.nOutlineRed;
    // The ramps given as lists run from the dark stop to the light one, so a position near 0 is
    // dark and one near 1 is bright. The code below counts on that direction.
    s.gold = pal.Ramp({{70, 44, 12}, {200, 150, 50}, {255, 232, 150}}, 6);
    s.panel = pal.Ramp({12, 16, 40}, {58, 70, 120}, 4);
    s.fire = pal.Ramp({{110, 20, 0}, {220, 80, 10}, {255, 180, 40}, {255, 250, 214}}, 6);
    s.energy = pal.Ramp({{20, 40, 140}, {80, 150, 255}, {232, 255, 255}}, 5);
    return s;
}

namespace {

// A panel with a gold rim and cut corners.
void Panel(CANVAS& c, int x, int y, int w, int h, const SHARED& s) {
    // Corner pixels are skipped, not cleared, so they keep whatever the canvas held before.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            bool bCorner = (i == 0 || i == w - 1) && (j == 0 || j == h - 1);
            if (bCorner)
                continue;
            bool bRim = i == 0 || j == 0 || i == w - 1 || j == h - 1;
            // The height must be at least 2, since t divides by h - 1. Both tones darken
            // downwards: the rim goes from 0.8 to 0.2 and the inside from 0.6 to 0. In a panel 37
            // high, row 18 has t = 0.5, which gives 0.5 for the rim and 0.3 inside.
            double t = static_cast<double>(j) / (h - 1);
            c.Set(x + i, y + j,
                  bRim ? s.gold.At(0.8 - t * 0.6) : s.panel.Dither(0.6 - t * 0.6, i, j));
        }
}

// The sunken groove a bar is drawn into.
void Trough(CANVAS& c, int x, int y, int w, int h, const SHARED& s) {
    // The whole area is filled first because the two edge lines then overwrite its top and bottom
    // rows. A groove 7 high keeps five dark rows between them.
    c.Rect(x, y, w, h, static_cast<BYTE>(s.grey.At(0)));
    c.Rect(x, y, w, 1, static_cast<BYTE>(s.grey.At(0.3)));
    c.Rect(x, y + h - 1, w, 1, static_cast<BYTE>(s.grey.At(0.45)));
}

// Writes tiny text with a shadow one pixel right and down. Text with a character the tiny font
// lacks throws from TinyText.
void Label(CANVAS& c, const std::string& s, int x, int y, int nColour, int nShadow) {
    MASK m = TinyText(s);
    for (int j = 0; j < m.nH; ++j)
        for (int i = 0; i < m.nW; ++i)
            if (m.Get(i, j)) {
                // Shadow and letter can be set in one pass because the shadow lands on a pixel
                // visited later. If that pixel belongs to the letter too, its own turn paints the
                // letter colour over the shadow.
                c.Set(x + i + 1, y + j + 1, static_cast<BYTE>(nShadow));
                c.Set(x + i, y + j, static_cast<BYTE>(nColour));
            }
}

// Digits: five columns by seven rows, drawn bold with an outline into 7x9 pictures.
constexpr const char* kaDigit[10][7] = {
    {"01110", "11011", "11011", "11011", "11011", "11011", "01110"},
    {"00110", "01110", "00110", "00110", "00110", "00110", "01111"},
    {"01110", "11011", "00011", "00110", "01100", "11000", "11111"},
    {"11110", "00011", "00011", "01110", "00011", "00011", "11110"},
    {"00110", "01110", "11010", "11010", "11111", "00010", "00010"},
    {"11111", "11000", "11110", "00011", "00011", "11011", "01110"},
    {"01110", "11000", "11110", "11011", "11011", "11011", "01110"},
    {"11111", "00011", "00110", "00110", "01100", "01100", "01100"},
    {"01110", "11011", "11011", "01110", "11011", "11011", "01110"},
    {"01110", "11011", "11011", "11011", "01111", "00011", "01110"},
};

// Draws one digit; d must lie between 0 and 9, as it indexes the table unchecked.
CANVAS Digit(int d, const SHARED& s) {
    CANVAS c(7, 9);
    MASK m(5, 7);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 5; ++i)
            m.Set(i, j, kaDigit[d][j][i] == '1');
    TEXTSTYLE st;
    // Leaves out the two darkest of the six gold tones, so the digit stands out from its dark
    // outline. The flip puts the bright end at the top.
    st.fill = RAMP{s.gold.nFirst + 2, 4};
    st.bFlipFill = true;
    st.nOutline = s.grey.At(0);
    // The offset of 1 leaves a one pixel margin on each side of the 5x7 shape, which is the room
    // the outline needs. The white row must come after this call, or the fill would cover it.
    PaintMask(c, m, 1, 1, st);
    // The top row of each digit shines white.
    for (int i = 0; i < 5; ++i)
        if (m.Get(i, 0))
            c.Set(i + 1, 1, static_cast<BYTE>(s.nWhite));
    return c;
}

void Mkdir(const std::string& s) {
    std::filesystem::create_directories(s);
}

// A glowing ball or bolt: tone by the distance from the centre, on an ellipse.
CANVAS Glow(int w, int h, const RAMP& ramp, double nCore) {
    CANVAS c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distances are taken from pixel centres and scaled so that the ellipse has radius 1.
            // In a picture 5 wide, column 0 gives -0.8 and column 2 gives 0, which keeps the shape
            // symmetric.
            double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            double d = std::sqrt(dx * dx + dy * dy);
            if (d > 1)
                continue;
            // The tone is 1 at the centre and 0 at the rim whatever nCore is; a larger nCore keeps
            // the middle bright further out. Halfway out, nCore 0.2 gives 0.55 and nCore 0.5 gives
            // 0.625.
            c.Set(x, y, ramp.Dither(1 - d * (1 - nCore) - d * d * nCore, x, y));
        }
    return c;
}

// Paints a soft ring that is brightest on its middle line and fades to both sides. nThick is the
// fade distance on one side, so the band is twice as wide.
CANVAS Ring(int nSize, double nThick, const RAMP& ramp) {
    CANVAS c(nSize, nSize);
    double r = nSize / 2.0 - 0.5;
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x) {
            double d = std::hypot(x + 0.5 - nSize / 2.0, y + 0.5 - nSize / 2.0);
            // With size 9 and thickness 1.5, r is 4, the middle line lies at 2.5 and the band
            // fades out at 1 and 4. Pixels where f is 0 or less stay untouched.
            double f = 1 - std::fabs(d - (r - nThick)) / nThick;
            if (f > 0)
                c.Set(x, y, ramp.Dither(f, x, y));
        }
    return c;
}

// Paints one explosion frame, with nPhase running from 0 for a fresh blast to 1 for a spent one.
// The seed picks the noise, so frames with different seeds get different ragged edges.
CANVAS Burst(int nSize, double nPhase, const SHARED& s, uint32_t nSeed) {
    CANVAS c(nSize, nSize);
    double r = nSize / 2.0;
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x) {
            double dx = x + 0.5 - r, dy = y + 0.5 - r;
            double d = std::hypot(dx, dy) / r;
            double n = Fractal2(x, y, 6, 3, 0, nSeed);
            // Noise of 0.5 puts the edge at 0.75 of the radius, and each 0.1 more noise moves it
            // out by 0.05.
            double edge = 0.75 + (n - 0.5) * 0.5;
            if (d > edge)
                continue;
            // Late frames burn out from the middle.
            double tone = (1 - d / edge) * (1.2 - nPhase) + (n - 0.5) * 0.4;
            // The hole opens only after phase 0.6: its radius is 0.36 at phase 0.8 and 0.72 at
            // phase 1.
            if (nPhase > 0.6 && d < (nPhase - 0.6) * 1.8)
                continue;
            // Pixels too cool for the fire ramp turn into dark grey smoke rather than being left
            // out.
            c.Set(x, y, tone > 0.08 ? s.fire.Dither(tone, x, y) : s.grey.At(0.2));
        }
    return c;
}

// Paints one frame of a sweeping arc, 1.6 radians long and 9 pixels from the centre. Each frame
// turns it on by 0.5 radians, clockwise on screen because y grows downwards.
CANVAS Slash(int nFrame, const SHARED& s) {
    CANVAS c(26, 26);
    double a0 = -2.2 + nFrame * 0.5, a1 = a0 + 1.6;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x) {
            double dx = x - 13 + 0.5, dy = y - 13 + 0.5;
            double d = std::hypot(dx, dy), a = std::atan2(dy, dx);
            // The plain comparison works while both ends stay within the range of atan2, from
            // minus pi to pi. Frame 2, the last one used here, spans -1.2 to 0.4.
            if (a < a0 || a > a1)
                continue;
            double f = (a - a0) / (a1 - a0);
            // The half width swells from 1 at the tips to 4 in the middle, so the arc reaches at
            // most 13 pixels out, half the canvas.
            double w = 1 + 3 * std::sin(f * 3.1416);
            if (std::fabs(d - 9) < w)
                c.Set(x, y, s.energy.At(1 - std::fabs(d - 9) / w * 0.6 - nFrame * 0.15));
        }
    return c;
}

} // namespace

// Writes the panels and digits as PNG pictures under a status folder, which is created first. The
// colours in s must come from pal.
void PaintStatus(const std::string& sOut, const PALETTE& pal, const SHARED& s) {
    std::string sDir = sOut + "/status";
    Mkdir(sDir);
    int nText = s.nWhite, nShadow = s.grey.At(0);

    // Hit points, magic points and GP: bars at (16, 9), (16, 20), (16, 31) on the play field.
    CANVAS bars(146, 37);
    Panel(bars, 0, 0, 146, 37, s);
    const char* apszBar[3] = {"HP", "MP", "GP"};
    // Rows are 11 pixels apart, matching the bar positions above. The five rows of text sit one
    // pixel inside the seven of the groove, and a two letter label with its shadow ends at column
    // 9, just before the groove.
    for (int k = 0; k < 3; ++k) {
        Trough(bars, 10, 3 + 11 * k, 102, 7, s);
        Label(bars, apszBar[k], 2, 4 + 11 * k, s.gold.At(1), nShadow);
    }
    SavePng(sDir + "/bars.png", bars, pal);

    // Experience: bars at (212, 24) and (212, 33).
    CANVAS exp(120, 20);
    Panel(exp, 0, 0, 120, 20, s);
    Trough(exp, 16, 3, 102, 7, s);
    Trough(exp, 16, 12, 102, 7, s);
    Label(exp, "EXP", 2, 8, s.gold.At(1), nShadow);
    SavePng(sDir + "/exp.png", exp, pal);

    // The enemy gauge: its bar at (15, 189).
    CANVAS enemy(112, 13);
    Panel(enemy, 0, 0, 112, 13, s);
    Trough(enemy, 9, 3, 102, 7, s);
    // A small horned mask for "enemy".
    const char* apszMask[5] = {"1010101", "1111111", "1011101", "1111111", "0101010"};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 7; ++i)
            if (apszMask[j][i] == '1')
                enemy.Set(1 + i, 4 + j,
                          static_cast<BYTE>(j == 2 ? s.fire.At(0.6) : s.fire.At(0.2)));
    SavePng(sDir + "/enemy.png", enemy, pal);

    // The level: its digit at (235, 5).
    CANVAS level(120, 15);
    Panel(level, 0, 0, 120, 15, s);
    Label(level, "LEVEL", 6, 5, s.gold.At(1), nShadow);
    // Drawn after the panel because it starts at row 0 and has to replace part of the gold rim.
    Trough(level, 38, 0, 10, 10, s);
    SavePng(sDir + "/level.png", level, pal);

    // The notice after a level-up.
    CANVAS notice(58, 11);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 58; ++i) {
            bool bCorner = (i == 0 || i == 57) && (j == 0 || j == 10);
            if (!bCorner)
                notice.Set(i, j,
                           i == 0 || j == 0 || i == 57 || j == 10 ? s.gold.At(1)
                                                                  : s.fire.At(0.15 + j * 0.02));
        }
    // Nine characters are 35 pixels wide, so starting at 11 leaves 12 on the right and centres the
    // text.
    Label(notice, "LEVEL UP!", 11, 3, nText, nShadow);
    SavePng(sDir + "/notice.png", notice, pal);

    for (int d = 0; d < 10; ++d)
        SavePng(sDir + "/digit" + std::to_string(d) + ".png", Digit(d, s), pal);
}

// Writes the shot and effect frames under a shots folder, with the frame number at the end of each
// animated name.
void PaintShots(const std::string& sOut, const PALETTE& pal, const SHARED& s) {
    std::string sDir = sOut + "/shots";
    Mkdir(sDir);
    auto Save = [&](const std::string& sName, const CANVAS& c) {
        SavePng(sDir + "/" + sName + ".png", c, pal);
    };
    // The hero's missile and charged shots: bolts of light.
    Save("missile0", Glow(14, 5, s.energy, 0.2));
    Save("missile1", Glow(12, 5, s.energy, 0.4));
    Save("charged0", Glow(20, 9, s.energy, 0.3));
    Save("charged1", Glow(22, 7, s.energy, 0.5));
    Save("strong0", Burst(26, 0.0, s, 901));
    Save("strong1", Burst(26, 0.1, s, 902));
    // The enemies' bullets.
    Save("bullet0", Glow(5, 5, s.fire, 0.3));
    Save("bullet1", Glow(6, 6, s.fire, 0.5));
    Save("bigbullet0", Glow(9, 9, s.fire, 0.3));
    Save("bigbullet1", Glow(10, 10, s.fire, 0.5));
    Save("needle", Glow(11, 3, s.fire, 0.2));
    // Sparks, rings, slashes and explosions.
    for (int k = 0; k < 3; ++k)
        Save("spark" + std::to_string(k), Ring(5 + 2 * k, 1.2, s.energy));
    // The rings grow from 9 to 21 pixels while the fade widens from 1.5 to 2.4.
    for (int k = 0; k < 4; ++k)
        Save("ring" + std::to_string(k), Ring(9 + 4 * k, 1.5 + k * 0.3, s.fire));
    for (int k = 0; k < 3; ++k)
        Save("slash" + std::to_string(k), Slash(k, s));
    // Sizes run from 12 to 32 and the phase from 0 to 1, so just the last two frames have a burnt
    // out middle.
    for (int k = 0; k < 6; ++k)
        Save("boom" + std::to_string(k), Burst(12 + k * 4, k / 5.0, s, 910 + k));
    // The frames shrink from 24 to 9 pixels, so the ring closes in as the number rises.
    for (int k = 0; k < 4; ++k)
        Save("charge" + std::to_string(k), Ring(24 - k * 5, 2, s.energy));
}

} // namespace demo
