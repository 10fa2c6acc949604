// Stage scenery: a sky, a far range (mountains or a sea with islands), hills, a strip of trees,
// the ground and a sparse foreground, all 640 pixels wide and seamless where they repeat, plus
// the small pictures the scripts scatter over the layers.
#include "art.h"

#include <filesystem>
#include <algorithm>
#include <array>
#include <cmath>

namespace demo {

namespace {

// A stage is painted from one row of a theme table: its colours become ramps in a new palette, and
// every layer and small picture is then drawn with those ramps and saved with that palette. The
// shared colours enter the palette before the stage's own, and all ramps must exist before the
// first picture is painted. Layers repeat sideways, so their noise takes kWide as its period and
// shapes that cross an edge are written with SetWrap. Each painter adds its own offset to the
// theme's seed, which keeps one picture's random numbers from disturbing another's.
constexpr int kWide = 640; // every repeating layer; twice the play field

enum FARKIND { FAR_MOUNTAINS, FAR_SEA };
enum TREEKIND { TREE_ROUND, TREE_PALM, TREE_PINE };

// The table below fills these fields by position, so a field added, removed or moved here needs
// the same change in all its rows. Most colours come in pairs, the ends of a ramp from dark to
// light.
struct THEME {
    const char* pszDir;
    std::vector<RGB> sky; // top to horizon
    RGB sunGlow, sunCore;
    // Centre and radius in pixels of the 640 by 200 sky.
    double nSunX, nSunY, nSunR;
    bool bMoon;
    int nStars;
    RGB cloudDark, cloudLight;
    double nCloudCover; // 0: none painted into the sky
    FARKIND nFar;
    RGB farDark, farLight;
    // Puts snow on high summits and also on the branches of pines.
    bool bSnow;
    RGB snowDark, snowLight;
    // Read for a ramp even when the far layer is mountains, so the black pairs in the table still
    // ask for ten palette entries.
    RGB seaDark, seaLight;
    RGB hillDark, hillLight;
    TREEKIND nTree;
    RGB treeDark, treeLight;
    RGB trunkDark, trunkLight;
    RGB groundDark, groundLight;
    RGB pathDark, pathLight;
    RGB frontDark, frontLight;
    RGB rockDark, rockLight;
    RGB flowerA, flowerB;
    RGB birdColour;
    // Base for all noise and random draws of the stage; changing it changes the shapes in nearly
    // every picture.
    uint32_t nSeed;
};

// Indexed by stage number less one, so the order of the rows is the order of the stages.
const THEME kaTheme[] = {
    {"stage1",
     {{52, 104, 200}, {92, 150, 228}, {168, 208, 244}, {214, 236, 250}},
     {250, 240, 190},
     {255, 255, 236},
     470,
     38,
     13,
     false,
     0,
     {170, 186, 214},
     {255, 255, 255},
     0.55,
     FAR_MOUNTAINS,
     {84, 108, 160},
     {170, 190, 222},
     true,
     {176, 192, 226},
     {250, 252, 255},
     {0, 0, 0},
     {0, 0, 0},
     {34, 96, 52},
     {120, 184, 88},
     TREE_ROUND,
     {14, 52, 30},
     {104, 170, 64},
     {50, 32, 20},
     {122, 86, 52},
     {40, 92, 34},
     {132, 196, 80},
     {104, 72, 44},
     {196, 160, 108},
     {8, 30, 14},
     {40, 86, 40},
     {78, 78, 84},
     {184, 180, 170},
     {240, 90, 110},
     {250, 226, 80},
     {40, 40, 60},
     0x51f1u},
    {"stage2",
     {{44, 30, 92}, {120, 60, 128}, {226, 110, 100}, {252, 190, 110}},
     {252, 150, 80},
     {255, 240, 170},
     150,
     86,
     22,
     false,
     0,
     {120, 60, 110},
     {255, 190, 170},
     0.45,
     FAR_SEA,
     {70, 40, 84},
     {150, 84, 120},
     false,
     {0, 0, 0},
     {0, 0, 0},
     {36, 28, 80},
     {226, 140, 140},
     {120, 64, 60},
     {226, 150, 100},
     TREE_PALM,
     {26, 16, 34},
     {96, 60, 70},
     {36, 20, 28},
     {110, 66, 56},
     {176, 112, 80},
     {246, 200, 140},
     {140, 90, 70},
     {206, 150, 110},
     {24, 14, 26},
     {74, 40, 52},
     {64, 40, 56},
     {176, 124, 118},
     {250, 120, 160},
     {255, 230, 200},
     {30, 16, 30},
     0x7a93u},
    {"stage3",
     {{4, 4, 20}, {12, 16, 48}, {32, 44, 92}, {64, 80, 132}},
     {150, 170, 220},
     {246, 248, 255},
     420,
     44,
     15,
     true,
     220,
     {30, 36, 70},
     {110, 120, 170},
     0.25,
     FAR_MOUNTAINS,
     {28, 34, 70},
     {84, 96, 150},
     true,
     {110, 124, 176},
     {226, 234, 255},
     {0, 0, 0},
     {0, 0, 0},
     {16, 22, 48},
     {60, 74, 120},
     TREE_PINE,
     {4, 10, 20},
     {34, 60, 80},
     {14, 10, 16},
     {54, 44, 50},
     {90, 100, 150},
     {220, 228, 250},
     {60, 62, 96},
     {130, 136, 180},
     {2, 6, 12},
     {20, 32, 52},
     {36, 40, 66},
     {120, 130, 170},
     {170, 200, 255},
     {255, 255, 255},
     {10, 10, 20},
     0x3c07u},
};

// Ramps are index ranges in the palette BuildPalette was given, and have no meaning with another
// one.
struct STAGEPAL {
    RAMP sky, sun, cloud, far, snow, sea, hill, tree, trunk, ground, path, front, rock, flower,
        star, bird;
};

// Asks for 175 entries in all. An index is one byte, so these and the shared colours added earlier
// have to fit into 256; a longer ramp takes space from what is left.
STAGEPAL BuildPalette(PALETTE& pal, const THEME& t) {
    STAGEPAL p;
    p.sky = pal.Ramp(t.sky, 40);
    p.sun = pal.Ramp(t.sunGlow, t.sunCore, 10);
    p.cloud = pal.Ramp(t.cloudDark, t.cloudLight, 8);
    p.far = pal.Ramp(t.farDark, t.farLight, 14);
    p.snow = pal.Ramp(t.snowDark, t.snowLight, 4);
    p.sea = pal.Ramp(t.seaDark, t.seaLight, 10);
    p.hill = pal.Ramp(t.hillDark, t.hillLight, 16);
    p.tree = pal.Ramp(t.treeDark, t.treeLight, 16);
    p.trunk = pal.Ramp(t.trunkDark, t.trunkLight, 5);
    p.ground = pal.Ramp(t.groundDark, t.groundLight, 16);
    p.path = pal.Ramp(t.pathDark, t.pathLight, 8);
    p.front = pal.Ramp(t.frontDark, t.frontLight, 10);
    p.rock = pal.Ramp(t.rockDark, t.rockLight, 8);
    // Four steps: first colour, the blend, second colour, white. PaintFlowers picks from them by
    // tone.
    p.flower = pal.Ramp({t.flowerA, Mix(t.flowerA, t.flowerB, 0.5), t.flowerB, {255, 255, 255}}, 4);
    // Takes the second sky colour as its dark end, so a theme's sky needs at least two colours.
    p.star = pal.Ramp(Mix(t.sky[1], {255, 255, 255}, 0.4), {255, 255, 255}, 4);
    p.bird = pal.Ramp(t.birdColour, Mix(t.birdColour, {255, 255, 255}, 0.25), 2);
    return p;
}

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Sky: gradient to the horizon, the sun or moon with its glow, stars and thin clouds.
CANVAS PaintSky(const THEME& t, const STAGEPAL& p) {
    CANVAS c(kWide, 200);
    // The gradient reaches its last colour at this row, not at the bottom of the canvas.
    const double nHorizon = 168;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < kWide; ++x)
            c.Set(x, y, p.sky.Dither(y / nHorizon, x, y));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < kWide; ++x) {
            // The distance is measured the short way round the repeating layer. From x = 0 to a
            // sun at 470 it is 170, not 470, so a glow near one edge would carry on at the other.
            double dx = std::fabs(x - t.nSunX);
            dx = std::min(dx, kWide - dx);
            double d = std::sqrt(dx * dx + (y - t.nSunY) * (y - t.nSunY));
            double r = t.nSunR;
            if (d <= r) {
                double tone = 0.75 + 0.25 * (1 - d / r);
                if (t.bMoon) {
                    // Craters: darker patches of low-frequency noise.
                    double n = Fractal2(x, y, 6, 3, 0, t.nSeed + 7);
                    // Noise above 0.6 marks a crater and drops the tone to between 0.45 and 0.65,
                    // against 0.8 to 1 elsewhere on the disc.
                    tone = n > 0.6 ? 0.45 + (1 - d / r) * 0.2 : 0.8 + 0.2 * (1 - d / r);
                    // Terminator on the lower right.
                    double sx = (x - t.nSunX) / r, sy = (y - t.nSunY) / r;
                    // Measures how far the pixel lies towards the lower right, in radii: at half a
                    // radius right and half down it is 0.7, past the limit, and the pixel is
                    // shaded. This offset doesn't wrap, so the moon's disc has to stay clear of
                    // the layer's edges.
                    if (sx * 0.7 + sy * 0.7 > 0.55)
                        tone -= 0.35;
                }
                c.Set(x, y, p.sun.Dither(tone, x, y));
            } else if (d < r * 3.2) {
                // Falls from 1 at the rim to 0 at 3.2 radii; squaring it makes the glow drop
                // quickly near the disc and trail off further out.
                double f = 1 - (d - r) / (r * 2.2);
                f = f * f;
                if (f > Bayer(x, y) * 1.1)
                    c.Set(x, y, p.sun.Dither(f * 0.55, x, y));
            }
        }
    if (t.nCloudCover > 0)
        for (int y = 8; y < 150; ++y)
            for (int x = 0; x < kWide; ++x) {
                // Gathers the clouds round row 70. 45 rows away the band is down to 0.37, which
                // raises the threshold and lets fewer clouds through.
                double band = std::exp(-std::pow((y - 70) / 45.0, 2));
                // Stretching y by 3.5 squeezes the noise vertically, so the clouds become long
                // flat streaks.
                double n = Fractal2(x, y * 3.5, 80, 5, kWide, t.nSeed + 3);
                // A lower threshold means more cloud. With a cover of 0.55 it is about 0.70 in the
                // middle of the band and close to 1 far from it.
                double thr = 1.0 - t.nCloudCover * 0.55 * band;
                if (n > thr) {
                    // Density grows from the cloud's edge and is full once the noise is a sixth
                    // above the threshold. The dither below uses it to fray the edges.
                    double v = Clamp01((n - thr) * 6);
                    double shade = 0.45 + 0.55 * Clamp01(v - (y % 7) * 0.02);
                    if (v > Bayer(x, y) * 0.7)
                        c.Set(x, y, p.cloud.Dither(shade, x, y));
                }
            }
    RANDOM rnd(t.nSeed + 11);
    for (int i = 0; i < t.nStars; ++i) {
        int x = rnd.Int(0, kWide - 1), y = rnd.Int(2, 150);
        double b = rnd.Real();
        double dx = std::fabs(x - t.nSunX);
        dx = std::min(dx, kWide - dx);
        // Stars too near the sun or moon are dropped, so fewer than nStars may appear. The test
        // comes after all three draws, and so a dropped star doesn't shift those that follow.
        if (std::hypot(dx, y - t.nSunY) < t.nSunR * 3.4)
            continue;
        b *= 1 - y / 200.0;
        c.Set(x, y, p.star.At(b));
        // Bright stars get four faint arms. The side arms wrap because x may be 0 or 639; y lies
        // between 2 and 150, so the upper and lower ones stay on the canvas.
        if (b > 0.7) {
            c.SetWrap(x - 1, y, p.star.At(0));
            c.SetWrap(x + 1, y, p.star.At(0));
            c.Set(x, y - 1, p.star.At(0));
            c.Set(x, y + 1, p.star.At(0));
        }
    }
    return c;
}

// The top edge of a ridge at x: y in pixels, repeating every kWide pixels.
double Ridge(double x, double nTop, double nRange, double nCell, int nOct, bool bSharp,
             uint32_t nSeed) {
    // Noise of 1 puts the edge at nTop and noise of 0 at nTop + nRange. The sharp form blends in
    // noise folded at its middle, where the crests form.
    double n = Fractal1(x, nCell, nOct, kWide, nSeed);
    if (bSharp) {
        double r = 1 - std::fabs(2 * Fractal1(x, nCell / 2, nOct, kWide, nSeed + 5) - 1);
        n = 0.55 * n + 0.45 * r;
    }
    return nTop + (1 - n) * nRange;
}

// Peaks as steep triangles, each lit on its left face and shaded on its right, with a crease
// wandering down from the summit; snow on the high summits; haze towards the foot.
CANVAS PaintMountains(const THEME& t, const STAGEPAL& p, int nH) {
    CANVAS c(kWide, nH);
    struct PEAK {
        double x, y, k; // summit and steepness (pixels down per pixel across)
    };
    std::vector<PEAK> peaks;
    RANDOM rnd(t.nSeed + 21);
    // Gaps of 48 to 96 pixels give between 7 and 14 peaks over the width.
    for (double x = rnd.Int(0, 30); x < kWide; x += rnd.Int(48, 96)) {
        double y = 6 + rnd.Real() * nH * 0.4;
        peaks.push_back({x, y, 0.55 + rnd.Real() * 0.5});
    }
    // With a height of 110 this is row 39, while summits lie between rows 6 and 50, so some peaks
    // stay bare.
    double nSnowLine = 6 + nH * 0.3;
    for (int x = 0; x < kWide; ++x) {
        double top = nH;
        const PEAK* pOwner = nullptr;
        double nOwnerDx = 0;
        // Finds the peak whose face is highest in this column and remembers it for the shading.
        // Each peak is also tried one width to the left and right, so that a slope leaving one
        // edge comes in at the other.
        for (const auto& pk : peaks)
            for (int w = -1; w <= 1; ++w) {
                double dx = x - (pk.x + w * kWide);
                double y = pk.y + std::fabs(dx) * pk.k;
                if (y < top) {
                    top = y;
                    pOwner = &pk;
                    nOwnerDx = dx;
                }
            }
        // Roughens the outline by up to 2.5 pixels. It comes after the search, so the noise can't
        // change which peak owns the column.
        top += (Fractal1(x, 20, 3, kWide, t.nSeed + 23) - 0.5) * 5;
        // No peak reaches above the canvas's foot in this column, so it stays unpainted.
        if (!pOwner)
            continue;
        for (int y = std::max(0, static_cast<int>(std::ceil(top))); y < nH; ++y) {
            double below = y - pOwner->y;
            // The line between lit and shaded face starts at the summit and may wander sideways by
            // up to 0.3 of the distance below it, so it sways more the lower it gets.
            double crease = (Noise1(y + pOwner->x, 9, 0, t.nSeed + 24) - 0.5) * 0.6 * below;
            bool bLit = nOwnerDx < crease;
            double depth = static_cast<double>(y - top) / nH;
            double n = Fractal2(x, y, 10, 3, kWide, t.nSeed + 22);
            // The lit face starts at 0.62 and the shaded at 0.3. Adding depth lightens both
            // towards the foot, which makes the haze.
            double tone = (bLit ? 0.62 : 0.3) + depth * 0.35 + (n - 0.5) * 0.22;
            c.Set(x, y, p.far.Dither(tone, x, y));
            if (t.bSnow && pOwner->y < nSnowLine) {
                // Higher summits carry deeper snow: one at row 6 has (39 - 6) * 0.9, about 30
                // rows, give or take 5 for a ragged lower edge. It is painted over the rock just
                // set.
                double cap = (nSnowLine - pOwner->y) * 0.9 + (n - 0.5) * 10;
                if (below < cap)
                    c.Set(x, y, p.snow.Dither((bLit ? 0.9 : 0.35) - below / 80, x, y));
            }
        }
    }
    return c;
}

// The far layer for sea themes: islands first, standing on the horizon at row 40, then water from
// there to the bottom. nH must be more than 40, since the depth is divided by the rows that
// remain.
CANVAS PaintSea(const THEME& t, const STAGEPAL& p, int nH) {
    CANVAS c(kWide, nH);
    const int nSeaTop = 40;
    // Islands on the horizon.
    for (int x = 0; x < kWide; ++x) {
        double h = Fractal1(x, 160, 4, kWide, t.nSeed + 31);
        // Land rises only where the noise passes 0.52; at 0.7 it stands about 20 pixels high.
        // Lower noise leaves top at the horizon, and the loop then paints nothing.
        double top = nSeaTop - std::max(0.0, (h - 0.52) * 110);
        for (int y = static_cast<int>(std::ceil(top)); y < nSeaTop; ++y) {
            double n = Fractal2(x, y, 12, 2, kWide, t.nSeed + 32);
            c.Set(x, y, p.far.Dither(0.35 + (n - 0.5) * 0.4 + (y - top) / 60, x, y));
        }
    }
    for (int y = nSeaTop; y < nH; ++y) {
        double depth = static_cast<double>(y - nSeaTop) / (nH - nSeaTop);
        for (int x = 0; x < kWide; ++x) {
            // Stretching y by 6 turns the noise into thin level ripples.
            double wave = Noise2(x, y * 6.0, 32, kWide, t.nSeed + 33);
            // Water darkens towards the viewer. The glitter below replaces this tone with full
            // brightness, on about 3.5 percent of the pixels at the horizon and 1.5 percent at the
            // bottom.
            double tone = 0.5 - depth * 0.45 + (wave - 0.5) * 0.3;
            // Glitter of the low sun on the water.
            if (Hash01(x, y, t.nSeed + 34) > 0.985 - 0.02 * (1 - depth))
                tone = 1;
            c.Set(x, y, p.sea.Dither(tone, x, y));
        }
    }
    return c;
}

CANVAS PaintHills(const THEME& t, const STAGEPAL& p, int nH) {
    CANVAS c(kWide, nH);
    // Holds the edge for x from -1 to kWide, stored one place up, so the slope below has a
    // neighbour on both sides even in the first and last columns.
    std::vector<double> ridge(kWide + 2);
    for (int x = -1; x <= kWide; ++x)
        ridge[x + 1] = Ridge(x, 6, nH * 0.4, 160, 3, false, t.nSeed + 41);
    for (int x = 0; x < kWide; ++x) {
        double top = ridge[x + 1];
        // Height difference between the columns right and left of x; the entry for x itself is at
        // x + 1. It is positive where the hill drops to the right, and such ground is painted
        // darker.
        double slope = ridge[x + 2] - ridge[x];
        for (int y = static_cast<int>(std::ceil(top)); y < nH; ++y) {
            double depth = (y - top) / nH;
            double n = Fractal2(x, y, 16, 4, kWide, t.nSeed + 42);
            double tone = 0.72 - slope * 0.25 - depth * 0.6 + (n - 0.5) * 0.35;
            if (y - top < 1.5)
                tone += 0.2; // the crest catches the light
            c.Set(x, y, p.hill.Dither(tone, x, y));
        }
    }
    // Small far trees along the crests.
    if (t.nTree != TREE_PALM) {
        RANDOM rnd(t.nSeed + 43);
        // Clumps of one to four trees, 4 pixels apart, all standing at the height of the clump's
        // first column. Trees past the right edge wrap to the left.
        for (int x = rnd.Int(0, 20); x < kWide; x += rnd.Int(6, 30)) {
            int top = static_cast<int>(ridge[x + 1]);
            int n = rnd.Int(1, 4);
            for (int k = 0; k < n; ++k) {
                int tx = x + k * 4;
                double r = 2 + rnd.Real() * 1.8;
                if (t.nTree == TREE_PINE) {
                    // A triangle that gains a pixel on both sides every three rows. The added 3
                    // sinks its foot into the hill, so no gap shows on a slope.
                    for (int j = 0; j < static_cast<int>(r * 3); ++j)
                        for (int i = -j / 3; i <= j / 3; ++i)
                            c.SetWrap(tx + i, top - static_cast<int>(r * 3) + j + 3,
                                      p.hill.At(0.05 + (i < 0 ? 0.1 : 0)));
                } else {
                    // The square of 7 by 7 holds the whole disc, as r stays below 4. Pixels to the
                    // upper left are lighter.
                    for (int j = -3; j <= 3; ++j)
                        for (int i = -3; i <= 3; ++i)
                            if (i * i + j * j <= r * r)
                                c.SetWrap(tx + i, top + j, p.hill.At(i + j < 0 ? 0.28 : 0.12));
                }
            }
        }
    }
    return c;
}

// One tree into the strip, its foot at (x, nBase); x wraps.
void PaintTree(CANVAS& c, const THEME& t, const STAGEPAL& p, RANDOM& rnd, int x, int nBase) {
    // The three kinds draw different amounts from the caller's generator. A draw added here moves
    // and reshapes all the trees planted after this one in the same strip.
    if (t.nTree == TREE_ROUND) {
        int nTrunk = rnd.Int(10, 22);
        int nHalf = rnd.Int(1, 2);
        for (int y = nBase - nTrunk; y <= nBase; ++y)
            for (int i = -nHalf; i <= nHalf; ++i)
                c.SetWrap(x + i, y, p.trunk.At(i < 0 ? 0.7 : i == 0 ? 0.45 : 0.15));
        double r = rnd.Int(9, 15);
        // The crown's centre is only 0.6 of its radius above the trunk, so the leaves hide the
        // trunk's upper end.
        double cx = x, cy = nBase - nTrunk - r * 0.6;
        int nBlobs = rnd.Int(4, 6);
        std::vector<std::array<double, 3>> blobs;
        for (int k = 0; k < nBlobs; ++k) {
            // Spreads the blobs evenly round a ring and turns each by up to one radian, so the
            // crowns differ. The extra blob in the centre closes the hole in the ring.
            double a = 6.283 * k / nBlobs + rnd.Real();
            blobs.push_back({cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.45,
                             r * (0.55 + rnd.Real() * 0.25)});
        }
        blobs.push_back({cx, cy, r * 0.7});
        // A light point to the upper left of the crown; leaves darken with their distance from it.
        double lx = cx - r * 0.5, ly = cy - r * 0.6;
        for (int y = static_cast<int>(cy - r * 1.5); y <= cy + r * 1.2; ++y)
            for (int i = static_cast<int>(-r * 1.5); i <= r * 1.5; ++i) {
                double px = cx + i;
                bool bIn = false;
                for (auto& b : blobs)
                    bIn = bIn || std::hypot(px - b[0], y - b[1]) <= b[2];
                if (!bIn)
                    continue;
                double d = std::hypot(px - lx, y - ly) / (r * 2.1);
                // px is negative for a tree near the left edge. Adding 4096 keeps the conversion
                // to unsigned in range and the leaf noise even.
                double n = Hash01(static_cast<uint32_t>(px + 4096), y + 4096, t.nSeed + 51);
                double tone = 0.95 - d + (n - 0.5) * 0.3;
                c.SetWrap(static_cast<int>(px), y, p.tree.Dither(tone, static_cast<int>(px), y));
            }
    } else if (t.nTree == TREE_PINE) {
        int nTall = rnd.Int(34, 58);
        int nWidth = rnd.Int(8, 13);
        for (int y = nBase - 4; y <= nBase; ++y)
            c.SetWrap(x, y, p.trunk.At(0.5));
        for (int j = 0; j < nTall; ++j) {
            double f = static_cast<double>(j) / nTall;
            // Tiers: the outline widens in steps, like layered branches.
            double tier = std::fmod(j, nTall / 4.0) / (nTall / 4.0);
            // The width grows down the tree but falls back where a new tier begins. For a tree 40
            // high and 13 wide, row 9 ends the first tier with a half width of 5 and row 10 starts
            // the next with 3.
            int w = static_cast<int>(nWidth * (0.25 + 0.75 * f) * (0.65 + 0.35 * tier));
            int y = nBase - 4 - nTall + j;
            for (int i = -w; i <= w; ++i) {
                // Light comes from the left, so the tone falls from left to right. Dividing by w +
                // 1 also covers the top rows, where w can be 0.
                double tone = 0.55 - static_cast<double>(i) / (w + 1) * 0.4 - f * 0.15;
                tone += (Hash01(x + i + 4096, y + 4096, t.nSeed + 52) - 0.5) * 0.2;
                c.SetWrap(x + i, y, p.tree.Dither(tone, x + i, y));
            }
        }
        // Snow on the branch tips.
        if (t.bSnow)
            for (int k = 1; k <= 3; ++k) {
                // The lowest row of tier k, where the branches reach furthest. The snow is
                // narrower than the branch, and about a third of its pixels are left out so that
                // green shows through.
                int y = nBase - 4 - nTall + k * nTall / 4 - 1;
                int w = static_cast<int>(nWidth * (0.25 + 0.75 * k / 4.0) * 0.65);
                for (int i = -w; i <= w; ++i)
                    if (Hash01(x + i + 4096, y, t.nSeed + 53) > 0.35)
                        c.SetWrap(x + i, y, p.snow.At(i < 0 ? 1 : 0.6));
            }
    } else {
        // A palm: a bending trunk and drooping fronds.
        int nTall = rnd.Int(30, 50);
        // The top leans up to 8 pixels to either side. Squaring f keeps the foot upright: with a
        // lean of 8, the trunk is 2 pixels over at half height and 8 at the top.
        double lean = (rnd.Real() - 0.5) * 16;
        // Kept outside the loop because the last step leaves them at the top of the trunk, where
        // the fronds start.
        double tx = x, ty = nBase;
        for (int j = 0; j <= nTall; ++j) {
            double f = static_cast<double>(j) / nTall;
            tx = x + lean * f * f;
            ty = nBase - j;
            int w = f < 0.3 ? 2 : 1;
            for (int i = -w; i <= w; ++i)
                c.SetWrap(static_cast<int>(tx) + i, static_cast<int>(ty),
                          p.trunk.At((j % 4 == 0 ? 0.2 : 0.55) + (i < 0 ? 0.25 : 0)));
        }
        int nFronds = rnd.Int(6, 8);
        for (int k = 0; k < nFronds; ++k) {
            // Fans the fronds from straight left over the top to straight right, with a little
            // jitter. The division needs at least two fronds; the draw above gives six or more.
            double a = -3.1416 + 3.1416 * k / (nFronds - 1) + (rnd.Real() - 0.5) * 0.3;
            double len = 14 + rnd.Real() * 10;
            for (int st = 0; st < len; ++st) {
                double f = st / len;
                double fx = tx + std::cos(a) * st;
                // Half the upward reach of the angle plus a drop that grows to 10 pixels at the
                // tip, which bends the frond over.
                double fy = ty + std::sin(a) * st * 0.5 + f * f * 10;
                c.SetWrap(static_cast<int>(fx), static_cast<int>(fy), p.tree.At(0.55 - f * 0.3));
                // Leaflets hang from the rib.
                int nLeaf = static_cast<int>((1 - f) * 4) + 1;
                for (int i = 1; i <= nLeaf; ++i)
                    c.SetWrap(static_cast<int>(fx + std::cos(a) * i * 0.3),
                              static_cast<int>(fy) + i, p.tree.At(0.45 - f * 0.3 - i * 0.05));
            }
        }
    }
}

CANVAS PaintForest(const THEME& t, const STAGEPAL& p, int nH, int nBase) {
    CANVAS c(kWide, nH);
    // The floor under the trees.
    for (int x = 0; x < kWide; ++x) {
        // The floor begins 4 to 12 rows above nBase and is painted first, so the trunks planted
        // below stand in front of it.
        double top = nBase - 4 - Fractal1(x, 80, 3, kWide, t.nSeed + 61) * 8;
        for (int y = static_cast<int>(top); y < nH; ++y) {
            double n = Fractal2(x, y, 8, 3, kWide, t.nSeed + 62);
            c.Set(x, y, p.tree.Dither(0.12 + (n - 0.5) * 0.25 - (y - top) / nH * 0.2, x, y));
        }
    }
    RANDOM rnd(t.nSeed + 63);
    // The widest gap between trees; the narrowest is half of it. Pines stand 7 to 14 pixels apart,
    // round trees 11 to 22 and palms 30 to 60.
    int nStep = t.nTree == TREE_PALM ? 60 : t.nTree == TREE_PINE ? 14 : 22;
    // Planted from left to right, so a tree overlaps the one before it. Feet vary by a few rows to
    // break up the line.
    for (int x = rnd.Int(0, 10); x < kWide; x += rnd.Int(nStep / 2, nStep)) {
        int nFoot = nBase + rnd.Int(-3, 4);
        PaintTree(c, t, p, rnd, x, nFoot);
    }
    return c;
}

CANVAS PaintGround(const THEME& t, const STAGEPAL& p, int nH) {
    CANVAS c(kWide, nH);
    for (int x = 0; x < kWide; ++x) {
        // The edge lies between rows 2 and 7 and the path starts between rows 22 and 26. Keep
        // these ranges apart, or the path would break through the edge.
        double top = 2 + Fractal1(x, 40, 3, kWide, t.nSeed + 71) * 5;
        double pathTop = 22 + Fractal1(x, 80, 2, kWide, t.nSeed + 72) * 4;
        for (int y = static_cast<int>(top); y < nH; ++y) {
            double n = Fractal2(x, y * 2.0, 16, 4, kWide, t.nSeed + 73);
            // The path is a band 14 rows deep that follows its own slower noise; grass continues
            // above and below it.
            if (y >= pathTop && y < pathTop + 14) {
                double tone = 0.6 + (n - 0.5) * 0.6 - (y - pathTop) / 40;
                c.Set(x, y, p.path.Dither(tone, x, y));
            } else {
                double tone = 0.75 - (y - top) / nH * 0.8 + (n - 0.5) * 0.4;
                if (y - top < 1.5)
                    tone += 0.2;
                c.Set(x, y, p.ground.Dither(tone, x, y));
            }
        }
        // Blades standing above the edge.
        if (Hash01(x, 1, t.nSeed + 74) > 0.55) {
            // Blades are 1 to 4 pixels high. The second hash argument differs from that of the
            // test above, so height doesn't depend on the value that let the blade grow.
            int h = 1 + static_cast<int>(Hash01(x, 2, t.nSeed + 74) * 4);
            for (int k = 1; k <= h; ++k)
                c.Set(x, static_cast<int>(top) - k, p.ground.At(0.8 - k * 0.08));
        }
    }
    // Stones in the path.
    RANDOM rnd(t.nSeed + 75);
    for (int x = rnd.Int(0, 20); x < kWide; x += rnd.Int(18, 60)) {
        // Stone centres fall on rows 26 to 34, and the path covers those rows wherever its edge
        // lies.
        int y = 26 + rnd.Int(0, 8);
        int w = rnd.Int(2, 4), h = rnd.Int(1, 2);
        // An ellipse tested in whole numbers, with both sides multiplied out to avoid dividing.
        // For w = 3 and h = 1, the point (3, 0) gives 9 and is in, while (1, 1) gives 10 and is
        // out.
        for (int j = -h; j <= h; ++j)
            for (int i = -w; i <= w; ++i)
                if (i * i * h * h + j * j * w * w <= w * w * h * h)
                    c.SetWrap(x + i, y + j, p.rock.At(0.7 - (i + j) * 0.08));
    }
    return c;
}

CANVAS PaintFront(const THEME& t, const STAGEPAL& p, int nH) {
    CANVAS c(kWide, nH);
    RANDOM rnd(t.nSeed + 81);
    // Wide gaps keep this layer sparse so that it hides little of what lies behind.
    for (int x = rnd.Int(10, 40); x < kWide - 30; x += rnd.Int(70, 150)) {
        // One value in three gives a tuft, the other two a bush.
        int nKind = rnd.Int(0, 2);
        if (nKind == 0) {
            // A tuft of grass or reeds.
            int nBlades = rnd.Int(8, 16);
            for (int k = 0; k < nBlades; ++k) {
                int bx = x + rnd.Int(-10, 10);
                int h = rnd.Int(nH / 3, nH - 4);
                double lean = (rnd.Real() - 0.5) * 0.8;
                // Grows up from the bottom row. The sideways shift rises with the square of the
                // height and reaches about lean * h at the tip, up to 16 pixels for a blade of 40.
                for (int j = 0; j < h; ++j)
                    c.SetWrap(bx + static_cast<int>(lean * j * j / h), nH - 1 - j,
                              p.front.At(0.15 + j * 0.5 / h + (k % 3) * 0.1));
            }
        } else {
            // A dark bush of overlapping discs.
            int nR = rnd.Int(8, 14);
            for (int k = 0; k < 4; ++k) {
                // Four centres side by side, alternately low and high. For nR = 10 and a canvas of
                // 44 they lie 7 pixels apart, at heights 38 and 34.
                double cx = x + (k - 1.5) * nR * 0.7, cy = nH - nR * 0.6 - (k % 2) * nR * 0.4;
                for (int j = -nR; j <= nR; ++j)
                    for (int i = -nR; i <= nR; ++i)
                        if (i * i + j * j <= nR * nR) {
                            // px can be negative at the left end of the layer, which is why the
                            // hash gets an offset and the pixel is set with wrapping.
                            int px = static_cast<int>(cx) + i, py = static_cast<int>(cy) + j;
                            double tone = 0.45 - (i + j) / (3.0 * nR) +
                                          (Hash01(px + 4096, py + 4096, t.nSeed + 82) - 0.5) * 0.3;
                            c.SetWrap(px, py, p.front.Dither(tone, px, py));
                        }
            }
        }
    }
    return c;
}

// Placed pictures.

CANVAS PaintCloud(const THEME& t, const STAGEPAL& p, int nW, int nH, uint32_t nSeed) {
    CANVAS c(nW, nH);
    RANDOM rnd(nSeed);
    struct PUFF {
        double x, y, r;
    };
    std::vector<PUFF> puffs;
    // Wider clouds get more puffs: 9 for a width of 84, 7 for 56 and 6 for 34.
    int n = 4 + nW / 16;
    for (int k = 0; k < n; ++k) {
        double f = (k + 0.5) / n;
        // Puffs are largest in the middle and smaller at both ends, with a fifth of random
        // variation either way. Placing each by its radius above the bottom gives the cloud a
        // nearly flat base.
        double r = nH * (0.22 + 0.28 * std::sin(f * 3.1416)) * (0.8 + rnd.Real() * 0.4);
        puffs.push_back({nW * (0.1 + 0.8 * f), nH - r - 1 - rnd.Real() * nH * 0.1, r});
    }
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x) {
            // Stays -1 when no puff covers the pixel. Inside a puff the value can't fall below
            // about 0.12, as the furthest point is 1.58 radii from the highlight and the divisor
            // is 1.8, so the sign alone tells cloud from sky.
            double best = -1;
            for (auto& q : puffs) {
                double d = std::hypot(x - q.x, y - q.y);
                if (d <= q.r)
                    best = std::max(best,
                                    1 - (std::hypot(x - (q.x - q.r * 0.3), y - (q.y - q.r * 0.5)) /
                                         (q.r * 1.8)));
            }
            if (best < 0)
                continue;
            double tone = 0.35 + best * 0.8 - static_cast<double>(y) / nH * 0.25;
            c.Set(x, y, p.cloud.Dither(tone, x, y));
        }
    (void)t;
    return c;
}

CANVAS PaintBirds(const STAGEPAL& p, uint32_t nSeed) {
    CANVAS c(28, 14);
    RANDOM rnd(nSeed);
    for (int k = 0; k < 4; ++k) {
        // Each bird is a V of five pixels in its own 6-pixel slot. The ranges keep the wings
        // within columns 1 to 25 and rows 2 to 11, inside the canvas.
        int bx = 3 + k * 6 + rnd.Int(0, 2), by = 3 + rnd.Int(0, 7);
        BYTE col = p.bird.At(k % 2);
        c.Set(bx - 2, by - 1, col);
        c.Set(bx - 1, by, col);
        c.Set(bx, by + 1, col);
        c.Set(bx + 1, by, col);
        c.Set(bx + 2, by - 1, col);
    }
    return c;
}

CANVAS PaintRock(const STAGEPAL& p, int nW, int nH, uint32_t nSeed) {
    CANVAS c(nW, nH);
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x) {
            // The centre of the ellipse is on the bottom edge, so only its upper half shows and
            // the rock sits flat. The half pixel measures from pixel centres and keeps the two
            // sides even.
            double dx = (x + 0.5 - nW / 2.0) / (nW / 2.0), dy = (y + 0.5 - nH) / nH;
            // Moves the outline in or out for three columns at a time, which gives a chipped edge
            // instead of a smooth curve.
            double wob = (Hash01(x / 3, 0, nSeed) - 0.5) * 0.25;
            if (dx * dx + dy * dy > 1 + wob)
                continue;
            double tone = 0.7 - dx * 0.3 + dy * 0.35 + (Hash01(x, y, nSeed + 1) - 0.5) * 0.25;
            c.Set(x, y, p.rock.Dither(tone, x, y));
        }
    return c;
}

CANVAS PaintBush(const STAGEPAL& p, uint32_t nSeed) {
    CANVAS c(26, 18);
    RANDOM rnd(nSeed);
    for (int k = 0; k < 5; ++k) {
        // Five overlapping discs from left to right, alternately low and high. A later disc paints
        // over the one before with its own shading, so the clumps remain distinct.
        double cx = 5 + k * 4 + rnd.Real() * 2, cy = 11 - (k % 2) * 3, r = 5 + rnd.Real() * 2;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 26; ++x)
                if (std::hypot(x - cx, y - cy) <= r) {
                    double tone = 0.75 - std::hypot(x - cx + 2, y - cy + 2) / (r * 2) -
                                  static_cast<double>(y) / 40;
                    c.Set(x, y, p.tree.Dither(tone, x, y));
                }
    }
    return c;
}

CANVAS PaintFlowers(const STAGEPAL& p, const STAGEPAL& q, uint32_t nSeed) {
    CANVAS c(18, 9);
    RANDOM rnd(nSeed);
    for (int k = 0; k < 5; ++k) {
        // The ranges keep the petals on the canvas: the one above the centre is at row 0 or lower,
        // and those at the sides lie between columns 1 and 16.
        int x = 2 + k * 3 + rnd.Int(0, 1), top = rnd.Int(1, 4);
        for (int y = top + 1; y < 9; ++y)
            c.Set(x, y, q.ground.At(0.4));
        // Petal colours alternate between the two flower colours. The stem takes the place of a
        // fourth petal below the centre.
        BYTE col = p.flower.At(k % 2 ? 0 : 0.67);
        c.Set(x, top, p.flower.At(0.9));
        c.Set(x - 1, top, col);
        c.Set(x + 1, top, col);
        c.Set(x, top - 1, col);
    }
    return c;
}

CANVAS PaintStar(const STAGEPAL& p, int nSize) {
    CANVAS c(nSize, nSize);
    // The middle pixel when nSize is odd; an even size would make one arm longer than the other.
    int m = nSize / 2;
    for (int i = 0; i < nSize; ++i) {
        // Fades from 1 in the centre towards the ends without reaching 0: a star of 7 ends at
        // 0.25, one of 3 at 0.5.
        double f = 1 - std::fabs(i - m) / (m + 1.0);
        c.Set(i, m, p.star.At(f));
        c.Set(m, i, p.star.At(f));
    }
    c.Set(m, m, p.star.At(1));
    return c;
}

// A falling star moving left: its head at the lower left, its tail fading up to the right.
CANVAS PaintShootingStar(const STAGEPAL& p) {
    CANVAS c(40, 12);
    for (int i = 0; i < 40; ++i) {
        // Whole-number division makes steps four pixels long, from row 10 at the head to row 1 at
        // the tail.
        int y = 10 - i * 10 / 40;
        double f = static_cast<double>(i) / 39;
        // From column 32 on every second pixel is left out, so the tail breaks up before it ends.
        if (f < 0.8 || (i % 2 == 0))
            c.Set(i, y, p.star.At(1 - f));
    }
    c.Set(0, 11, p.star.At(1));
    c.Set(1, 10, p.star.At(1));
    return c;
}

void Mkdir(const std::string& s) {
    std::filesystem::create_directories(s);
}

} // namespace

// One pixel for each palette entry, 16 to a row: entry 35 is at column 3 of row 2. The picture
// thus names all 256 entries, used or not.
void SaveSwatch(const std::string& sPath, const PALETTE& pal) {
    CANVAS c(16, 16);
    for (int i = 0; i < 256; ++i)
        c.Set(i % 16, i / 16, static_cast<BYTE>(i));
    SavePng(sPath, c, pal);
}

// nStage counts from 1 and must have a row in the theme table. The palette is returned because
// pictures outside this stage are painted with it too.
PALETTE PaintStage(const std::string& sOut, int nStage, SHARED& sh) {
    const THEME& t = kaTheme[nStage - 1];
    PALETTE pal;
    // Has to come before BuildPalette, so that the shared colours get the same indices whatever
    // the theme. The caller's SHARED is overwritten on each call, and a later stage's copy still
    // fits the palette of an earlier one.
    sh = AddShared(pal);
    STAGEPAL p = BuildPalette(pal, t);
    std::string sDir = sOut + "/" + t.pszDir;
    // The folder must be there before the first picture of the stage is saved.
    Mkdir(sDir);
    SaveSwatch(sOut + "/Stage" + std::to_string(nStage) + ".RGB.png", pal);

    SavePng(sDir + "/sky.png", PaintSky(t, p), pal);
    // Both painters get the same height, so the layer keeps its size whichever kind the theme asks
    // for.
    SavePng(sDir + "/far.png", t.nFar == FAR_SEA ? PaintSea(t, p, 110) : PaintMountains(t, p, 110),
            pal);
    SavePng(sDir + "/hills.png", PaintHills(t, p, 100), pal);
    SavePng(sDir + "/trees.png", PaintForest(t, p, 110, 64), pal);
    SavePng(sDir + "/ground.png", PaintGround(t, p, 100), pal);
    SavePng(sDir + "/front.png", PaintFront(t, p, 44), pal);

    // The offsets differ for each small picture, so the three clouds are different shapes and not
    // one cloud at three sizes.
    SavePng(sDir + "/cloud_big.png", PaintCloud(t, p, 84, 30, t.nSeed + 101), pal);
    SavePng(sDir + "/cloud_mid.png", PaintCloud(t, p, 56, 22, t.nSeed + 102), pal);
    SavePng(sDir + "/cloud_small.png", PaintCloud(t, p, 34, 14, t.nSeed + 103), pal);
    SavePng(sDir + "/birds.png", PaintBirds(p, t.nSeed + 104), pal);
    SavePng(sDir + "/rock.png", PaintRock(p, 22, 13, t.nSeed + 105), pal);
    SavePng(sDir + "/bush.png", PaintBush(p, t.nSeed + 106), pal);
    SavePng(sDir + "/flowers.png", PaintFlowers(p, p, t.nSeed + 107), pal);
    SavePng(sDir + "/star_big.png", PaintStar(p, 7), pal);
    SavePng(sDir + "/star_small.png", PaintStar(p, 3), pal);
    SavePng(sDir + "/shooting_star.png", PaintShootingStar(p), pal);
    return pal;
}

} // namespace demo
