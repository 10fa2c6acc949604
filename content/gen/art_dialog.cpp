// The dialogue pictures: two speaker portraits in the first stage's colours (they are drawn
// over that stage) and three full-screen scenes sharing a palette of their own.
#include "art.h"

#include <cmath>
#include <filesystem>

namespace demo {

namespace {

// A portrait 50 wide and 90 high, its lower part hidden behind the text panel: a head with
// hair over the shoulders, the colours taken from the stage palette.
struct LOOK {
    RGB skin, hair, coat, trim, eye;
    bool bLongHair;
};

CANVAS PaintPortrait(const PALETTE& pal, const LOOK& l) {
    CANVAS c(50, 90);
    auto shade = [&](RGB base, double t) {
        return pal.Nearest(Mix({0, 0, 0}, base, 0.55 + 0.45 * t));
    };
    // Shoulders and coat.
    for (int y = 52; y < 90; ++y)
        for (int x = 0; x < 50; ++x) {
            double dx = (x - 25) / 24.0;
            double dy = (y - 52) / 38.0;
            if (dx * dx * 0.8 - dy * 1.2 < 0.15) {
                bool bTrim = std::abs(x - 25) < 2 || (y > 54 && y < 58);
                c.Set(x, y, shade(bTrim ? l.trim : l.coat, 1 - std::fabs(dx) * 0.7));
            }
        }
    // Neck and head: an ellipse lit from the left.
    for (int y = 44; y < 56; ++y)
        for (int x = 20; x < 30; ++x)
            c.Set(x, y, shade(l.skin, 0.6));
    for (int y = 14; y < 50; ++y)
        for (int x = 8; x < 42; ++x) {
            double dx = (x - 25) / 14.0;
            double dy = (y - 31) / 18.0;
            double d = dx * dx + dy * dy;
            if (d < 1)
                c.Set(x, y, shade(l.skin, 1 - 0.4 * (dx + 1) / 2 - 0.2 * d));
        }
    // Hair: a cap over the top of the head, long at the sides for the spirit.
    for (int y = 8; y < (l.bLongHair ? 70 : 32); ++y)
        for (int x = 5; x < 45; ++x) {
            double dx = (x - 25) / 18.0;
            double dy = (y - 27) / 20.0;
            bool bCap = dx * dx + dy * dy < 1 && (y < 22 || std::fabs(dx) > 0.72);
            bool bLocks = l.bLongHair && y >= 27 && std::fabs(dx) > 0.72 && std::fabs(dx) < 1.05;
            if (bCap || bLocks)
                c.Set(x, y, shade(l.hair, 0.5 + 0.5 * Hash01(x / 3, y, 11)));
        }
    // Eyes, brows and mouth.
    for (int ex : {18, 30}) {
        c.Rect(ex, 30, 3, 3, pal.Nearest({250, 250, 250}));
        c.Rect(ex + 1, 30, 2, 3, pal.Nearest(l.eye));
        c.Rect(ex - 1, 27, 5, 1, shade(l.hair, 0.4));
    }
    c.Rect(22, 41, 6, 1, shade(l.skin, 0.2));
    c.Outline(pal.Nearest({20, 20, 24}));
    return c;
}

// The scene: a clearing in the forest by moonlight, an old sword standing in a stone.
CANVAS PaintScene(PALETTE& pal) {
    RAMP sky = pal.Ramp({{8, 10, 40}, {40, 50, 110}, {120, 110, 170}}, 24);
    RAMP moon = pal.Ramp({200, 205, 230}, {255, 255, 245}, 6);
    RAMP far = pal.Ramp({14, 20, 48}, {40, 56, 96}, 10);
    RAMP trees = pal.Ramp({4, 12, 14}, {24, 50, 44}, 12);
    RAMP grass = pal.Ramp({{6, 20, 14}, {30, 70, 48}, {90, 140, 100}}, 14);
    RAMP stone = pal.Ramp({40, 42, 52}, {150, 150, 165}, 10);
    RAMP steel = pal.Ramp({{90, 100, 130}, {200, 220, 255}, {255, 255, 255}}, 10);
    RAMP glow = pal.Ramp({60, 90, 160}, {190, 230, 255}, 8);
    int nGold = pal.Add({230, 180, 70});
    CANVAS c(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            c.Set(x, y, sky.Dither(y / 150.0, x, y));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            double d = std::hypot(x - 240, y - 40);
            if (d < 22)
                c.Set(x, y, moon.Dither(1 - d / 30 - Hash01(x / 4, y / 4, 5) * 0.2, x, y));
            else if (d < 40 && Bayer(x, y) < (40 - d) / 40)
                c.Set(x, y, sky.At(0.9));
        }
    RANDOM r(77);
    for (int i = 0; i < 60; ++i) {
        int x = r.Int(0, 319), y = r.Int(0, 90);
        if (std::hypot(x - 240, y - 40) > 44)
            c.Set(x, y, moon.At(r.Real()));
    }
    for (int x = 0; x < 320; ++x) {
        int top = 100 + static_cast<int>(Fractal1(x, 60, 4, 0, 31) * 40);
        for (int y = top; y < 200; ++y)
            c.Set(x, y, far.Dither(0.8 - (y - top) / 80.0, x, y));
    }
    // Tree trunks and crowns to the left and right, leaving the clearing open.
    for (int t = 0; t < 9; ++t) {
        int x0 = t < 5 ? 10 + t * 26 + r.Int(-6, 6) : 230 + (t - 5) * 26 + r.Int(-6, 6);
        if (t >= 3 && t < 5)
            continue;
        int w = r.Int(6, 10);
        c.Rect(x0, 70, w, 130, trees.At(0.15));
        c.Rect(x0, 70, 2, 130, trees.At(0.35));
        c.Disc(x0 + w / 2.0, 70, 26 + r.Int(0, 8), trees.At(0.4));
        c.Disc(x0 + w / 2.0 - 8, 60, 16, trees.At(0.6));
    }
    for (int x = 0; x < 320; ++x) {
        int top = 158 + static_cast<int>(Fractal1(x, 40, 3, 0, 41) * 10);
        for (int y = top; y < 200; ++y)
            c.Set(x, y, grass.Dither(0.9 - (y - top) / 42.0 + Hash01(x, y, 3) * 0.1, x, y));
    }
    // The stone and the sword, in a ring of light.
    for (int y = 120; y < 200; ++y)
        for (int x = 100; x < 220; ++x) {
            double d = std::hypot((x - 160) / 1.6, y - 168);
            if (d < 34 && Bayer(x, y) < (34 - d) / 40 && c.Get(x, y) != 0)
                c.Set(x, y, glow.At((34 - d) / 34));
        }
    for (int y = 150; y < 180; ++y)
        for (int x = 136; x < 184; ++x) {
            double dx = (x - 160) / 24.0, dy = (y - 170) / 16.0;
            if (dx * dx + dy * dy < 1 && y >= 152)
                c.Set(x, y, stone.Dither(0.9 - (dx + 1) * 0.3 - (y - 150) / 60.0, x, y));
        }
    for (int y = 92; y < 156; ++y)
        for (int x = 157; x < 164; ++x)
            c.Set(x, y, steel.At(1 - std::fabs(x - 160.5) / 4 - (y - 92) / 200.0));
    c.Rect(149, 88, 23, 4, static_cast<BYTE>(nGold));
    c.Rect(158, 74, 5, 14, stone.At(0.3));
    c.Disc(160.5, 72, 3.5, static_cast<BYTE>(nGold));
    return c;
}

// The coast at sundown: the sun on the sea, a dark rock out in the water and, against the sun,
// the bat king's swarm rising from it.
CANVAS PaintCoastScene(PALETTE& pal) {
    RAMP sky = pal.Ramp({{40, 20, 70}, {180, 70, 80}, {250, 170, 90}, {255, 220, 150}}, 24);
    RAMP sun = pal.Ramp({255, 200, 120}, {255, 250, 220}, 6);
    RAMP sea = pal.Ramp({{20, 14, 50}, {90, 40, 80}, {220, 120, 90}}, 16);
    RAMP rock = pal.Ramp({10, 6, 20}, {60, 34, 60}, 6);
    RAMP sand = pal.Ramp({{60, 34, 40}, {170, 110, 80}}, 8);
    int nBat = pal.Add({16, 6, 22});
    CANVAS c(320, 200);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
            c.Set(x, y, sky.Dither(y / 120.0, x, y));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) {
            double d = std::hypot(x - 160, y - 112);
            if (d < 26)
                c.Set(x, y, sun.Dither(1 - d / 34, x, y));
        }
    for (int y = 120; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            double t = 0.2 + 0.6 * (y - 120) / 80.0;
            // The sun's path on the water: broken bright streaks below it.
            double w = 30 + (y - 120) * 0.6;
            if (std::fabs(x - 160) < w &&
                Hash01(x / 6, y / 2, 9) < 0.45 - std::fabs(x - 160) / w * 0.4)
                t = 0.95;
            c.Set(x, y, sea.Dither(t, x, y));
        }
    // The rock the swarm rises from, and the shore in front.
    for (int x = 200; x < 290; ++x) {
        int top = 120 - static_cast<int>(
                            std::sqrt(std::max(0.0, 45.0 * 45 - (x - 245) * (x - 245))) * 0.7);
        for (int y = top; y < 124; ++y)
            c.Set(x, y, rock.At(0.3 + 0.5 * Hash01(x / 3, y / 3, 13)));
    }
    for (int x = 0; x < 320; ++x) {
        int top = 176 + static_cast<int>(Fractal1(x, 50, 3, 0, 51) * 12);
        for (int y = top; y < 200; ++y)
            c.Set(x, y, sand.Dither(0.9 - (y - top) / 30.0, x, y));
    }
    // The swarm: bats small and far, and one great pair of wings over the rock.
    RANDOM r(303);
    for (int i = 0; i < 40; ++i) {
        double bx = 245 + r.Int(-70, 50) - i, by = 80 - i * 1.5 + r.Int(-10, 10);
        double ws = 2 + r.Real() * 3;
        c.Line(static_cast<int>(bx - ws), static_cast<int>(by - ws / 2), static_cast<int>(bx),
               static_cast<int>(by), static_cast<BYTE>(nBat));
        c.Line(static_cast<int>(bx), static_cast<int>(by), static_cast<int>(bx + ws),
               static_cast<int>(by - ws / 2), static_cast<BYTE>(nBat));
    }
    for (int side : {-1, 1})
        for (int i = 0; i < 40; ++i) {
            double t = i / 40.0;
            c.Disc(245 + side * 45 * t, 70 - 22 * std::sin(t * 3.0) + 10 * t, 3.5 - 2.5 * t,
                   static_cast<BYTE>(nBat));
        }
    c.Disc(245, 72, 6, static_cast<BYTE>(nBat));
    return c;
}

// The peaks by night: snowy summits under the stars, the highest crowned with a glow of fire.
CANVAS PaintPeaksScene(PALETTE& pal) {
    RAMP sky = pal.Ramp({{4, 6, 24}, {20, 30, 80}, {60, 60, 120}}, 16);
    RAMP snow = pal.Ramp({{30, 40, 80}, {140, 160, 210}, {240, 245, 255}}, 14);
    RAMP flame = pal.Ramp({{120, 30, 10}, {240, 120, 30}, {255, 230, 150}}, 10);
    RAMP pine = pal.Ramp({4, 10, 16}, {20, 40, 50}, 6);
    CANVAS c(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            c.Set(x, y, sky.Dither(y / 160.0, x, y));
    RANDOM r(909);
    for (int i = 0; i < 90; ++i)
        c.Set(r.Int(0, 319), r.Int(0, 110), snow.At(0.8 + 0.2 * r.Real()));
    // The glow around the summit, then the ranges, far to near.
    for (int y = 0; y < 120; ++y)
        for (int x = 100; x < 260; ++x) {
            double d = std::hypot((x - 180) / 1.3, y - 46);
            if (d < 50 && Bayer(x, y) < (50 - d) / 60)
                c.Set(x, y, flame.At(0.2 + 0.4 * (50 - d) / 50));
        }
    for (int nRange = 0; nRange < 3; ++nRange) {
        double base = 100 + nRange * 30;
        for (int x = 0; x < 320; ++x) {
            double h = nRange == 0 ? 70 - std::fabs(x - 180) * 0.55
                                   : 40 - std::fabs(((x + nRange * 70) % 160) - 80) * 0.5;
            int top =
                static_cast<int>(base - std::max(h, 5.0) + Fractal1(x, 20, 3, 0, 61 + nRange) * 8);
            for (int y = std::max(0, top); y < 200; ++y) {
                double t = 0.9 - nRange * 0.25 - (y - top) / 90.0 + (x < 180 ? 0.1 : -0.1);
                c.Set(x, y, snow.Dither(std::max(0.0, t), x, y));
            }
        }
    }
    // The fire on the summit.
    for (int i = 0; i < 40; ++i) {
        double a = r.Real() * 3.14159, rr = r.Real() * 9;
        c.Disc(180 + rr * std::cos(a) * 1.4, 40 - rr * std::sin(a) * 1.6, 1.5 + r.Real() * 2,
               flame.At(0.5 + 0.5 * r.Real()));
    }
    // Pines in front, black against the snow.
    for (int t = 0; t < 12; ++t) {
        double x0 = 10 + t * 27 + r.Int(-5, 5), h = 30 + r.Int(0, 20);
        for (int y = 0; y < h; ++y) {
            double w = (y / h) * 8 + 1;
            for (int x = static_cast<int>(x0 - w); x <= static_cast<int>(x0 + w); ++x)
                c.Set(x, static_cast<int>(200 - h + y), pine.At(0.2 + 0.5 * Hash01(x, y / 3, 71)));
        }
    }
    return c;
}

} // namespace

void PaintDialog(const std::string& sOut, const PALETTE& stagePal) {
    std::string sDir = sOut + "/dialog";
    std::filesystem::create_directories(sDir);
    LOOK hero{{236, 190, 150}, {70, 44, 30}, {50, 80, 150}, {230, 190, 80}, {40, 80, 160}, false};
    LOOK spirit{{210, 236, 214}, {120, 200, 130}, {40, 110, 70},
                {240, 240, 200}, {30, 140, 90},   true};
    SavePng(sDir + "/zanbel.png", PaintPortrait(stagePal, hero), stagePal);
    SavePng(sDir + "/spirit.png", PaintPortrait(stagePal, spirit), stagePal);
    PALETTE pal;
    SavePng(sDir + "/clearing.png", PaintScene(pal), pal);
    // The other scenes add their colours after the clearing's, in the same colour map.
    SavePng(sDir + "/coast.png", PaintCoastScene(pal), pal);
    SavePng(sDir + "/peaks.png", PaintPeaksScene(pal), pal);
    SaveSwatch(sOut + "/Lumorian.RGB.png", pal);
}

} // namespace demo
