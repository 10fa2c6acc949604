// The fixed screens: the makers' logo, the title picture with the four menu pictures, and the
// game-over picture, each scene with its own palette.
#include "art.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// Each Paint function here fills a fresh palette first, then paints a canvas of palette indices
// from back to front, lays the lettering over it and writes the PNG files with that same palette.
// An index means a colour only together with the palette it was taken from, so ramps can't be
// carried from one screen to another. The exception is the title, whose palette also serves the
// four menu pictures laid over it. All noise and random numbers start from fixed seeds, so a
// changed seed or an extra draw changes the picture.
constexpr int kLogoBackground = 225; // the logo screen clears to this index first

// A mask scaled up by repeated EPX doubling (1, 2, 4 ... times).
MASK Scaled(const MASK& m, int nTimes) {
    // The factor grows by powers of two: 1 returns the mask as it is, 2 makes one pass, 4 makes
    // two. A factor of 3 also makes two passes and so gives four times the size.
    MASK r = m;
    for (int k = 1; k < nTimes; k *= 2)
        r = Epx(r);
    return r;
}

// The left edge that centres the mask, an odd pixel going to the right: 320 and a width of 251
// give 34. A mask wider than nWidth gets a negative edge.
int CentreX(int nWidth, const MASK& m) {
    return (nWidth - m.nW) / 2;
}

// A mountain silhouette between nTop and the bottom of the canvas.
void Range(CANVAS& c, int nTop, int nRange, double nCell, uint32_t nSeed, const RAMP& ramp,
           double nLight) {
    for (int x = 0; x < c.W(); ++x) {
        // Two noises make the edge. The first gives the broad shape, and the second, in cells half
        // as wide, is folded at its middle: 0.5 becomes 1 while 0 and 1 both become 0, which turns
        // smooth waves into sharp crests.
        double n = Fractal1(x, nCell, 4, 0, nSeed);
        double r = 1 - std::fabs(2 * Fractal1(x, nCell / 2, 3, 0, nSeed + 9) - 1);
        double top = nTop + (1 - (0.6 * n + 0.4 * r)) * nRange;
        // The same height formula one column further on, needed for the slope. It must stay equal
        // to the one for top, or the shading no longer follows the drawn edge.
        double top1 =
            nTop +
            (1 - (0.6 * Fractal1(x + 1, nCell, 4, 0, nSeed) +
                  0.4 * (1 - std::fabs(2 * Fractal1(x + 1, nCell / 2, 3, 0, nSeed + 9) - 1)))) *
                nRange;
        // Positive where the edge drops towards the right. Such columns get darker and rising ones
        // lighter, so the light seems to come from the left.
        double slope = top1 - top;
        for (int y = static_cast<int>(std::ceil(top)); y < c.H(); ++y) {
            double tone = nLight - slope * 0.2 - (y - top) / c.H() * 0.4;
            c.Set(x, y, ramp.Dither(tone, x, y));
        }
    }
}

} // namespace

// Paints the quill and the lettering on a small canvas, saves that alone, then sets it in the
// middle of a full screen and saves it again with the same palette.
void PaintLogo(const std::string& sOut, const UNIFONT& font) {
    PALETTE pal;
    RAMP feather = pal.Ramp({{30, 40, 100}, {110, 150, 235}, {244, 250, 255}}, 16);
    RAMP shaft = pal.Ramp({150, 120, 80}, {255, 244, 210}, 6);
    RAMP gold = pal.Ramp({{96, 50, 8}, {224, 160, 48}, {255, 244, 180}}, 12);
    RAMP ink = pal.Ramp({{20, 40, 90}, {60, 160, 230}, {210, 250, 255}}, 8);
    RAMP silver = pal.Ramp({110, 120, 160}, {230, 236, 250}, 6);
    int nShadow = pal.Add({2, 2, 10});
    // Placed by number instead of added, so the index doesn't depend on how many colours the ramps
    // above have taken; they and the shadow ask for 49.
    pal.Set(kLogoBackground, {8, 10, 28});

    CANVAS c(240, 132);
    // The ink stroke the quill has just written, swelling and fading to the right.
    for (int x = 16; x < 236; ++x) {
        // f runs from 0 to nearly 1 along the stroke. Halfway, y is 112 - 10 + 2 = 104 and the
        // half width w about 2.4; at the right end w has shrunk to about 1.6.
        double f = (x - 16) / 220.0;
        double y = 112 - std::sin(f * 3.1416) * 10 + f * 4;
        double w = 0.8 + 2.8 * std::sin(std::min(1.0, f * 1.4) * 3.1416 * 0.5) * (1 - f * 0.7);
        // Two extra rows on both sides leave space for a dithered fringe. Its density starts at
        // half the pixels and thins to nothing at the right.
        for (int j = static_cast<int>(y - w - 2); j <= y + w + 2; ++j) {
            double d = std::fabs(j - y);
            if (d <= w)
                c.Set(x, j, ink.Dither(0.95 - d / (w + 0.5) * 0.4 - f * 0.3, x, j));
            else if (d <= w + 2 && Bayer(x, j) < 0.5 * (1 - f))
                c.Set(x, j, ink.At(0.15));
        }
    }
    // The quill: a curved shaft with barbed vanes, nib down at the start of the stroke.
    auto Shaft = [](double f, double& x, double& y) {
        // Returns its point through x and y: f = 0 is the nib at (16, 112), f = 1 the tip at (68,
        // 6), and the sine bows the middle 6 pixels to the right. Both loops below use this curve,
        // which keeps vanes and shaft together.
        x = 16 + f * 52 + std::sin(f * 3.1416) * 6;
        y = 112 - f * 106;
    };
    // 400 steps over 106 rows move about a quarter of a pixel each, so neighbouring barbs leave no
    // gaps.
    for (int k = 0; k <= 400; ++k) {
        double f = k / 400.0;
        double x, y;
        Shaft(f, x, y);
        if (f > 0.16) {
            // The vane is 2 wide at both ends and 24 at its widest, near f = 0.58. Below f = 0.16
            // the shaft stays bare as the nib.
            double nWidth = 22 * std::sin(std::min(1.0, (f - 0.16) / 0.84) * 3.1416) + 2;
            for (int side = -1; side <= 1; side += 2) {
                double nLen = nWidth * (side < 0 ? 1.0 : 0.7);
                for (double s = 0; s < nLen; s += 0.5) {
                    // Barbs slant upwards as they leave the shaft. The left side moves 0.68 pixels
                    // per unit of s and the right side 1.08, but the right vane is only 0.7 times
                    // as long.
                    double bx = x + side * s * 0.88 + s * 0.2,
                           by = y - s * 0.55 * (side < 0 ? 1 : 0.8);
                    // Barbs split the vane here and there.
                    if (Hash01(static_cast<uint32_t>(f * 60), 0, side + 5) > 0.85 && s > nLen * 0.5)
                        continue;
                    // Brightest at the shaft and darker to the barb's end, with the left vane
                    // lighter. The casts to unsigned need bx and by to be zero or more, so a moved
                    // quill must stay inside the canvas.
                    double tone =
                        0.35 + (1 - s / nLen) * 0.45 + (side < 0 ? 0.15 : 0) +
                        (Hash01(static_cast<uint32_t>(bx * 2), static_cast<uint32_t>(by * 2), 7) -
                         0.5) *
                            0.2;
                    c.Set(static_cast<int>(bx), static_cast<int>(by),
                          feather.Dither(tone, static_cast<int>(bx), static_cast<int>(by)));
                }
            }
        }
    }
    // A second pass, because the shaft has to lie over the roots of the barbs painted by the
    // first.
    for (int k = 0; k <= 400; ++k) {
        double f = k / 400.0, x, y;
        Shaft(f, x, y);
        c.Set(static_cast<int>(x), static_cast<int>(y), shaft.At(f < 0.16 ? 0.3 : 0.9 - f * 0.4));
        if (f < 0.1)
            c.Set(static_cast<int>(x) + 1, static_cast<int>(y), shaft.At(0.2));
    }
    c.Disc(17, 113, 2.2, ink.At(1));

    TEXTSTYLE st;
    st.fill = gold;
    st.bFlipFill = true;
    st.nOutline = gold.At(0);
    st.nShadow = nShadow;
    st.nShadowDx = 2;
    st.nShadowDy = 2;
    MASK name = Scaled(font.Render("QUILLOBAR", true, 1), 2);
    // Centred in the 150 columns from 84 on, which begin to the right of the quill's vane.
    PaintMask(c, name, 84 + (150 - name.nW) / 2, 34, st);
    TEXTSTYLE sub;
    sub.fill = silver;
    sub.bFlipFill = true;
    sub.nShadow = nShadow;
    MASK maker = font.Render("퀼로바 프로젝트", true, 1);
    PaintMask(c, maker, 84 + (150 - maker.nW) / 2, 76, sub);

    SavePng(sOut + "/screens/logo.png", c, pal);
    // The palette file: the logo on the screen's own background.
    CANVAS shown(320, 200, kLogoBackground);
    // 240 by 132 in 320 by 200 puts the corner at (40, 34).
    shown.Blit(c, (320 - c.W()) / 2, (200 - c.H()) / 2);
    SavePng(sOut + "/TavuLogo.Plt.png", shown, pal);
}

// Paints the title first and then the menu pictures, which must share its palette since they are
// shown over it.
void PaintTitle(const std::string& sOut, const UNIFONT& font) {
    PALETTE pal;
    RAMP sky = pal.Ramp({{6, 8, 32}, {34, 28, 90}, {140, 64, 116}, {250, 160, 100}}, 36);
    RAMP star = pal.Ramp({120, 120, 170}, {255, 255, 255}, 4);
    RAMP sun = pal.Ramp({250, 150, 90}, {255, 246, 200}, 6);
    RAMP far = pal.Ramp({56, 32, 84}, {130, 70, 120}, 8);
    RAMP near = pal.Ramp({14, 8, 28}, {50, 30, 64}, 8);
    RAMP window = pal.Ramp({200, 120, 40}, {255, 230, 140}, 3);
    RAMP gold = pal.Ramp({{100, 44, 0}, {224, 146, 34}, {255, 238, 150}, {255, 255, 244}}, 16);
    int nGoldRim = pal.Add({44, 16, 0});
    int nShadow = pal.Add({2, 0, 8});
    RAMP silver = pal.Ramp({120, 136, 200}, {244, 246, 255}, 8);
    // The menu's colours are added here, before the title is saved, so that the palette written
    // with the title already holds them.
    RAMP panel = pal.Ramp({10, 12, 38}, {44, 54, 108}, 6);
    RAMP dim = pal.Ramp({110, 120, 160}, {186, 194, 224}, 4);
    RAMP steel = pal.Ramp({90, 96, 120}, {240, 244, 255}, 5);

    CANVAS c(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            c.Set(x, y, sky.Dither(y / 150.0, x, y));
    RANDOM rnd(77);
    for (int i = 0; i < 90; ++i) {
        int x = rnd.Int(0, 319), y = rnd.Int(0, 110);
        // Stars fade towards the horizon: the factor is 1 at the top and about 0.15 at y = 110.
        double b = rnd.Real() * (1 - y / 130.0);
        c.Set(x, y, star.At(b));
    }
    // The rising sun behind the mountains, with its glow.
    for (int y = 90; y < 170; ++y)
        for (int x = 130; x < 260; ++x) {
            // Inside 20 pixels lies the solid disc. From there to 56 the share of glowing pixels
            // falls with the square of the distance left: at d = 38 it is 0.5 squared, a quarter.
            double d = std::hypot(x - 196.0, y - 146.0);
            if (d < 20)
                c.Set(x, y, sun.Dither(0.6 + (1 - d / 20) * 0.4, x, y));
            else if (d < 56 && Bayer(x, y) < std::pow(1 - (d - 20) / 36, 2))
                c.Set(x, y, sun.At(0));
        }
    // The far range goes first, as the near one has to cover its foot and both have to cover the
    // lower part of the sun.
    Range(c, 112, 40, 80, 5, far, 0.6);
    Range(c, 142, 34, 60, 6, near, 0.55);
    // A castle on the ridge at the right, windows lit.
    auto Tower = [&](int x, int y, int w, int h) {
        // The battlements stand two rows above y, so a tower is 2 pixels taller than h.
        c.Rect(x, y, w, h, near.At(0.05));
        for (int i = 0; i < w; i += 3)
            c.Rect(x + i, y - 2, 2, 2, near.At(0.05));
    };
    Tower(252, 126, 40, 74);
    Tower(244, 110, 12, 90);
    Tower(286, 104, 12, 96);
    Tower(266, 114, 10, 30);
    for (int k = 0; k < 7; ++k) {
        // The two remainders scatter the windows without random numbers. k % 3 / 2.0 is worked out
        // from the left and gives the tones 0, 0.5 and 1 in turn.
        int wx = 248 + (k * 7) % 46, wy = 118 + (k * 13) % 34;
        c.Rect(wx, wy, 2, 3, window.At(k % 3 / 2.0));
    }
    c.Rect(290, 96, 1, 8, near.At(0.3));
    c.Rect(291, 96, 5, 3, window.At(0)); // a banner

    TEXTSTYLE st;
    st.fill = gold;
    st.bFlipFill = true;
    st.nOutline = nGoldRim;
    st.nShadow = nShadow;
    st.nShadowDx = 3;
    st.nShadowDy = 3;
    MASK title = Scaled(font.Render("QUILLOBAR", true, 1), 4);
    PaintMask(c, title, CentreX(320, title), 14, st);
    TEXTSTYLE sub;
    sub.fill = silver;
    sub.bFlipFill = true;
    sub.nOutline = panel.At(0);
    sub.nShadow = nShadow;
    sub.nShadowDx = 2;
    sub.nShadowDy = 2;
    MASK subtitle = Scaled(font.Render("깃펜의 검사", true, 2), 2);
    PaintMask(c, subtitle, CentreX(320, subtitle), 88, sub);
    SavePng(sOut + "/screens/title.png", c, pal);
    SavePng(sOut + "/Title.Plt.png", c, pal);

    // The menu, one picture per highlighted item; drawn at (5, 155) over the title.
    // The first three items all start the game from its beginning, and say so; Up and Down walk
    // them in reading order.
    const char* apszItem[4] = {"새 게임", "처음부터", "다시 시작", "끝내기"};
    for (int nSel = 0; nSel < 4; ++nSel) {
        CANVAS m(310, 42);
        for (int j = 0; j < 42; ++j)
            for (int i = 0; i < 310; ++i) {
                // Leaves out three pixels at each corner, such as (0, 0), (1, 0) and (0, 1). The
                // fourth, (1, 1), is kept and joins the rim below, closing the rounded outline.
                bool bCorner = (i < 2 || i > 307) && (j < 2 || j > 39) &&
                               !((i == 1 || i == 308) && (j == 1 || j == 40));
                if (bCorner)
                    continue;
                bool bRim = i == 0 || j == 0 || i == 309 || j == 41 ||
                            ((i == 1 || i == 308) && (j == 1 || j == 40));
                m.Set(i, j, bRim ? gold.At(0.5) : panel.Dither(0.55 - j / 80.0, i, j));
            }
        for (int k = 0; k < 4; ++k) {
            // Two columns and two rows: items 0 to 3 stand at (40, 3), (190, 3), (40, 22) and
            // (190, 22).
            int x = 40 + (k % 2) * 150, y = 3 + (k / 2) * 19;
            MASK text = font.Render(apszItem[k], true, 1);
            if (k == nSel) {
                // The bar is 19 rows high, the same as the distance between menu rows, so it
                // doesn't reach into the other item. It is painted before the text and the sword
                // because it would cover them.
                for (int j = y - 1; j < y + 18; ++j)
                    for (int i = x - 26; i < x + 110; ++i)
                        m.Set(i, j, panel.Dither(0.85 - std::fabs(j - y - 8) / 20.0, i, j));
                TEXTSTYLE hi;
                hi.fill = gold;
                hi.bFlipFill = true;
                hi.nOutline = nGoldRim;
                PaintMask(m, text, x, y, hi);
                // A small sword points at the chosen item.
                int cx = x - 20, cy = y + 8;
                for (int i = 0; i < 12; ++i)
                    m.Set(cx + 4 + i, cy, steel.At(1 - i / 14.0));
                // One pixel shorter than the row above, which gives the blade its point.
                for (int i = 0; i < 11; ++i)
                    m.Set(cx + 4 + i, cy + 1, steel.At(0.3));
                m.Rect(cx + 3, cy - 3, 1, 8, gold.At(0.7));
                m.Rect(cx, cy, 3, 2, gold.At(0.4));
            } else {
                TEXTSTYLE lo;
                lo.fill = dim;
                lo.bFlipFill = true;
                lo.nShadow = nShadow;
                PaintMask(m, text, x, y, lo);
            }
        }
        // Selections 0 to 3 are saved as menu2 to menu5.
        SavePng(sOut + "/screens/menu" + std::to_string(nSel + 2) + ".png", m, pal);
    }
}

void PaintGameOver(const std::string& sOut, const UNIFONT& font) {
    PALETTE pal;
    RAMP bg = pal.Ramp({{0, 0, 0}, {40, 6, 12}, {96, 18, 24}}, 24);
    RAMP red = pal.Ramp({{110, 0, 0}, {228, 44, 30}, {255, 204, 160}}, 12);
    int nRim = pal.Add({30, 0, 0});
    int nShadow = pal.Add({2, 0, 0});
    RAMP mound = pal.Ramp({6, 2, 4}, {40, 16, 20}, 4);
    RAMP steel = pal.Ramp({60, 60, 72}, {224, 224, 238}, 8);
    RAMP hilt = pal.Ramp({90, 56, 10}, {240, 190, 80}, 4);
    RAMP grey = pal.Ramp({100, 90, 96}, {210, 200, 204}, 6);

    CANVAS c(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // An oval glow round (160, 70): the tone is 1 at its centre and reaches 0 at 190
            // pixels sideways or 120 up or down.
            double d = std::hypot((x - 160) / 190.0, (y - 70) / 120.0);
            c.Set(x, y, bg.Dither(1 - d, x, y));
        }
    // The mound and the sword left standing in it.
    for (int x = 0; x < 320; ++x) {
        // The crest is highest at x = 160 and drops by 26 rows to the left edge; halfway there the
        // drop is about 8.6. Noise lifts it by up to 6.
        double top =
            168 + std::pow(std::fabs(x - 160) / 160.0, 1.6) * 26 - Fractal1(x, 20, 3, 0, 41) * 6;
        for (int y = static_cast<int>(top); y < 200; ++y)
            c.Set(x, y, mound.Dither(0.6 - (y - top) / 30 - std::fabs(x - 160) / 400.0, x, y));
    }
    for (int y = 144; y < 186; ++y)
        for (int i = -3; i <= 3; ++i) {
            double f = (y - 144) / 42.0;
            // The last five rows narrow from 7 pixels to 5. The three tones make a lit left face,
            // a bright ridge and a shaded right face.
            int w = y > 180 ? 2 : 3;
            if (std::abs(i) > w)
                continue;
            c.Set(158 + i, y,
                  steel.At(i < 0    ? 0.85 - f * 0.3
                           : i == 0 ? 1 - f * 0.2
                                    : 0.35 - f * 0.2));
        }
    c.Rect(145, 140, 27, 4, hilt.At(0.6));
    c.Rect(145, 140, 27, 1, hilt.At(1));
    c.Rect(156, 126, 5, 14, hilt.At(0.3));
    for (int j = 128; j < 138; j += 3)
        c.Rect(156, j, 5, 1, hilt.At(0.7));
    c.Disc(158.5, 124, 3.5, hilt.At(0.9));
    // The mound covers the blade's tip.
    for (int x = 150; x < 168; ++x) {
        // Must repeat the mound's formula, seed and tones exactly. The patch then matches the
        // earth around it and hides the blade from two rows below the crest.
        double top =
            168 + std::pow(std::fabs(x - 160) / 160.0, 1.6) * 26 - Fractal1(x, 20, 3, 0, 41) * 6;
        for (int y = static_cast<int>(top) + 2; y < 200; ++y)
            c.Set(x, y, mound.Dither(0.6 - (y - top) / 30 - std::fabs(x - 160) / 400.0, x, y));
    }

    TEXTSTYLE st;
    st.fill = red;
    st.bFlipFill = true;
    st.nOutline = nRim;
    st.nShadow = nShadow;
    st.nShadowDx = 3;
    st.nShadowDy = 3;
    MASK words = Scaled(font.Render("GAME OVER", true, 1), 4);
    PaintMask(c, words, CentreX(320, words), 22, st);
    TEXTSTYLE sub;
    sub.fill = grey;
    sub.bFlipFill = true;
    sub.nShadow = nShadow;
    MASK line = font.Render("여정은 여기서 끝났다...", true, 1);
    PaintMask(c, line, CentreX(320, line), 90, sub);
    MASK hint = font.Render("N / ESC", true, 1);
    TEXTSTYLE hs;
    // Only the first three of the ramp's six greys, which keeps the hint dimmer than the line
    // above.
    hs.fill = RAMP{grey.nFirst, 3};
    // Set from the right, so the text ends 8 pixels before the screen's edge whatever its width.
    PaintMask(c, hint, 312 - hint.nW, 182, hs);
    SavePng(sOut + "/screens/gameover.png", c, pal);
    SavePng(sOut + "/GameOver.Plt.png", c, pal);
}

} // namespace demo
