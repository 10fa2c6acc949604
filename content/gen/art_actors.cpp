// The actors: the hero Zanbel, a small swordsman facing right, and the enemies (a bat, a slime
// and the boss, a horned fire spirit), painted from posed shapes in the shared colours so they
// look the same in every stage.
#include "art.h"

#include <cmath>
#include <filesystem>

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979;

// A line drawn with a round pen.
void Thick(CANVAS& c, double x0, double y0, double x1, double y1, double r, BYTE b) {
    int n = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
    for (int i = 0; i <= n; ++i) {
        double t = static_cast<double>(i) / n;
        c.Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, b);
    }
}

// The pose of one hero frame.
struct POSE {
    double nLean = 0;   // the body's tilt forward (+) or back (-), in pixels at the head
    double nSword = 30; // the sword arm's angle, degrees from forward, positive downward
    double nDrop = 0;   // the whole figure lower by this much
    double nStride = 0; // the legs apart
    double nTurn = 0;   // the whole picture turned, degrees (the death fall)
    int nGlow = 0;      // a ring of strength around the sword's tip, 1 to 3
    bool bHurt = false; // the face and tunic go pale
};

CANVAS Hero(const POSE& p, const SHARED& s) {
    CANVAS c(32, 32);
    BYTE bSkin = s.gold.At(1.0), bHair = s.nOutlineRed,
         bTunic = p.bHurt ? s.grey.At(0.5) : s.panel.At(0.6);
    BYTE bCape = s.nDefeatBar, bLeg = s.grey.At(0.3), bBlade = s.nWhite, bHilt = s.gold.At(0.4);
    double d = p.nDrop;
    double hx = 13 + p.nLean, hy = 7 + d;        // head
    double sx = 12 + p.nLean * 0.7, sy = 13 + d; // shoulder
    double px = 12, py = 21 + d;                 // hip
    // The cape, behind everything.
    Thick(c, sx - 1, sy, 5 - p.nLean, 22 + d, 1.8, bCape);
    Thick(c, sx - 1, sy + 2, 6 - p.nLean, 24 + d, 1.5, bCape);
    // Legs and boots.
    double fy = std::min(30.0, 29 + d * 0.3);
    Thick(c, px, py, px - 3 - p.nStride, fy, 1.4, bLeg);
    Thick(c, px + 1, py, px + 4 + p.nStride, fy, 1.4, bLeg);
    c.Rect(static_cast<int>(px - 5 - p.nStride), static_cast<int>(fy), 4, 2, s.grey.At(0.1));
    c.Rect(static_cast<int>(px + 3 + p.nStride), static_cast<int>(fy), 4, 2, s.grey.At(0.1));
    // Body and head.
    Thick(c, sx, sy, px, py, 3.0, bTunic);
    c.Rect(static_cast<int>(px - 3), static_cast<int>(py - 2), 7, 2, s.gold.At(0.3)); // the belt
    c.Disc(hx, hy, 3.6, bSkin);
    Thick(c, hx - 3, hy - 2, hx + 2, hy - 3, 1.4, bHair);
    Thick(c, hx - 3, hy - 2, hx - 3, hy + 1, 1.2, bHair);
    c.Set(static_cast<int>(hx + 2), static_cast<int>(hy), s.nBlack); // the eye
    // The sword arm and the sword.
    double a = p.nSword * kPi / 180;
    double ax = sx + 1 + 5 * std::cos(a), ay = sy + 1 + 5 * std::sin(a);
    Thick(c, sx + 1, sy + 1, ax, ay, 1.2, bSkin);
    Thick(c, ax - 1.5 * std::sin(a), ay + 1.5 * std::cos(a), ax + 1.5 * std::sin(a),
          ay - 1.5 * std::cos(a), 0.7, bHilt);
    double tx = ax + 13 * std::cos(a), ty = ay + 13 * std::sin(a);
    Thick(c, ax, ay, tx, ty, 0.6, bBlade);
    if (p.nGlow > 0)
        c.Disc(tx, ty, 1 + p.nGlow, s.energy.At(0.6 + 0.1 * p.nGlow));
    c.Outline(s.nBlack);
    if (p.nTurn == 0)
        return c;
    // Turned about the picture's centre, each pixel taken from where it was.
    CANVAS t(32, 32);
    double r = -p.nTurn * kPi / 180, co = std::cos(r), si = std::sin(r);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double dx = x - 15.5, dy = y - 15.5;
            int ox = static_cast<int>(std::floor(15.5 + dx * co - dy * si + 0.5));
            int oy = static_cast<int>(std::floor(15.5 + dx * si + dy * co + 0.5));
            if (ox >= 0 && oy >= 0 && ox < 32 && oy < 32)
                t.Set(x, y, c.Get(ox, oy));
        }
    return t;
}

// A stroke of the sword: an arc of light from angle a0 to a1 (degrees, positive downward).
CANVAS Arc(double a0, double a1, const SHARED& s) {
    CANVAS c(24, 28);
    for (int i = 0; i <= 24; ++i) {
        double a = (a0 + (a1 - a0) * i / 24.0) * kPi / 180;
        double t = static_cast<double>(i) / 24;
        c.Disc(4 + 16 * std::cos(a), 14 + 12 * std::sin(a), 0.6 + 1.6 * t,
               s.energy.At(0.4 + 0.6 * t));
    }
    return c;
}

// The bat: wings up, level or down.
CANVAS Bat(int nWing, bool bHurt, const SHARED& s) {
    CANVAS c(24, 16);
    BYTE bBody = bHurt ? s.grey.At(0.8) : s.grey.At(0.25), bWing = s.nOutlineBlue;
    double wy = nWing == 0 ? 2 : nWing == 1 ? 7 : 13;
    for (int side : {-1, 1}) {
        Thick(c, 12, 8, 12 + side * 10, wy, 1.0, bWing);
        Thick(c, 12 + side * 10, wy, 12 + side * 5, 10, 1.0, bWing);
        Thick(c, 12 + side * 5, 10, 12 + side * 2, 9, 1.0, bWing);
    }
    c.Disc(12, 8, 3.2, bBody);
    c.Set(10, 7, s.fire.At(0.9));
    c.Set(11, 7, s.fire.At(0.9));
    c.Set(11, 4, bBody);
    c.Set(13, 4, bBody);
    c.Outline(s.nBlack);
    return c;
}

// The slime: squashed or stretched, its eyes looking left.
CANVAS Slime(double nSquash, bool bHurt, const SHARED& s) {
    CANVAS c(24, 20);
    double w = 9 + 2 * nSquash, h = 7 - 2 * nSquash;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            double dx = (x - 12) / w, dy = (y - 18 + h) / h;
            if (y <= 18 && dx * dx + dy * dy <= 1)
                c.Set(x, y,
                      bHurt ? s.nWhite
                            : s.energy.At(0.25 + 0.5 * (1 - (y - 18 + 2 * h) / (2 * h))));
        }
    int ey = static_cast<int>(18 - h);
    c.Rect(7, ey, 2, 2, s.nWhite);
    c.Rect(12, ey, 2, 2, s.nWhite);
    c.Set(7, ey + 1, s.nBlack);
    c.Set(12, ey + 1, s.nBlack);
    c.Outline(s.nBlack);
    return c;
}

// The boss: a horned spirit of fire with glowing eyes, its mouth open to breathe.
CANVAS Boss(int nFrame, bool bHurt, bool bOpen, const SHARED& s) {
    CANVAS c(48, 48);
    RANDOM rnd(700 + nFrame);
    for (int i = 0; i < 60; ++i) {
        double a = rnd.Real() * 2 * kPi, r = 10 + rnd.Real() * 10;
        c.Disc(24 + r * std::cos(a), 26 + r * std::sin(a) * 0.9, 2 + rnd.Real() * 2,
               bHurt ? s.nWhite : s.fire.At(0.1 + 0.5 * rnd.Real()));
    }
    c.Disc(24, 26, 12, bHurt ? s.grey.At(0.9) : s.fire.At(0.35));
    for (int side : {-1, 1}) {
        Thick(c, 24 + side * 8, 16, 24 + side * 14, 4 + (nFrame & 1), 1.6, s.gold.At(0.8));
        c.Disc(24 + side * 5, 23, 2.2, s.gold.At(1.0));
        c.Set(24 + side * 5 - 1, 23, s.nBlack);
    }
    if (bOpen)
        c.Disc(16, 31, 3.5, s.nBlack);
    else
        Thick(c, 14, 31, 22, 31, 0.8, s.nBlack);
    c.Outline(s.nBlack);
    return c;
}

// The crab of the coast, seen from the side: claws ahead in the way it walks. bRight turns it
// to walk right; nStep moves its legs; bSnap opens the near claw wide.
CANVAS Crab(bool bRight, int nStep, bool bSnap, bool bHurt, const SHARED& s) {
    CANVAS c(28, 18);
    BYTE bShell = bHurt ? s.nWhite : s.fire.At(0.2),
         bLight = bHurt ? s.grey.At(0.8) : s.fire.At(0.45);
    BYTE bLeg = s.fire.At(0.1);
    for (int i = 0; i < 3; ++i) {
        double lx = 9 + i * 5, k = ((i + nStep) & 1) ? 2 : -1;
        Thick(c, lx, 11, lx - 2 + k, 16, 0.7, bLeg);
    }
    for (int y = 4; y < 13; ++y)
        for (int x = 6; x < 24; ++x) {
            double dx = (x - 15) / 9.0, dy = (y - 10) / 6.0;
            if (dx * dx + dy * dy < 1)
                c.Set(x, y, y < 8 ? bLight : bShell);
        }
    // The claw ahead (left when walking left), the other tucked behind.
    double cx = 4, cy = 6;
    Thick(c, 8, 9, cx + 1, cy + 2, 1.0, bShell);
    c.Disc(cx, cy, 2.5, bLight);
    if (bSnap) {
        Thick(c, cx, cy, cx - 4, cy - 4, 0.8, bLight);
        Thick(c, cx, cy, cx - 4, cy + 3, 0.8, bLight);
    } else {
        Thick(c, cx, cy, cx - 3, cy - 1, 0.8, bLight);
    }
    c.Disc(22, 7, 1.8, bShell);
    // Eyes on stalks.
    for (int ex : {11, 15}) {
        c.Set(ex, 3, bShell);
        c.Set(ex, 2, s.nWhite);
    }
    c.Outline(s.nBlack);
    if (!bRight)
        return c;
    CANVAS m(28, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 28; ++x)
            m.Set(27 - x, y, c.Get(x, y));
    return m;
}

// The snap of a crab's claw: a short arc of spray just ahead of it.
CANVAS Snap(const SHARED& s) {
    CANVAS c(12, 14);
    for (int i = 0; i <= 10; ++i) {
        double a = (-70 + 14 * i) * kPi / 180;
        c.Disc(10 - 8 * std::cos(a), 7 + 6 * std::sin(a), 1.0, s.energy.At(0.7 + 0.03 * i));
    }
    return c;
}

// A wisp of frost: a cold flame with a bright core; nFrame flickers its tip.
CANVAS Wisp(int nFrame, bool bHurt, const SHARED& s) {
    CANVAS c(16, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 16; ++x) {
            double dx = (x - 8) / 6.0, dy = (y - 11) / 6.0;
            double tip = y < 11 ? (11 - y) / 11.0 : 0;
            double w = dx * dx / std::max(0.1, 1 - tip * 0.9) + (y >= 11 ? dy * dy : 0);
            double sway = (nFrame == 1 ? 0.8 : nFrame == 2 ? -0.8 : 0) * tip;
            if ((x - 8 - sway * 6) * (x - 8 - sway * 6) / 36.0 / std::max(0.1, 1 - tip * 0.9) +
                        (y >= 11 ? dy * dy : 0) <
                    1 &&
                y >= 1)
                c.Set(x, y, bHurt ? s.nWhite : s.energy.At(0.2 + 0.6 * (1 - w)));
        }
    c.Disc(8, 12, 2.2, bHurt ? s.grey.At(0.7) : s.nWhite);
    c.Outline(s.nBlack);
    return c;
}

// The ice giant: a hunched figure of blue rock, arms down, raised (nPose 1) or slammed (2).
CANVAS Giant(int nPose, bool bHurt, const SHARED& s) {
    CANVAS c(48, 56);
    BYTE bRock = bHurt ? s.nWhite : s.grey.At(0.45),
         bDark = bHurt ? s.grey.At(0.8) : s.grey.At(0.25);
    BYTE bIce = s.energy.At(0.75);
    // Legs.
    Thick(c, 20, 38, 17, 54, 3.5, bDark);
    Thick(c, 30, 38, 33, 54, 3.5, bDark);
    // Body and head.
    for (int y = 14; y < 42; ++y)
        for (int x = 8; x < 42; ++x) {
            double dx = (x - 25) / 15.0, dy = (y - 28) / 14.0;
            if (dx * dx + dy * dy < 1)
                c.Set(x, y, Hash01(x / 3, y / 3, 19) < 0.25 ? bDark : bRock);
        }
    c.Disc(20, 12, 6, bRock);
    c.Set(17, 11, bIce);
    c.Set(18, 11, bIce);
    // Shards of ice on the back.
    for (int i = 0; i < 4; ++i)
        Thick(c, 28 + i * 3, 16 + i * 2, 34 + i * 3, 8 + i * 3, 1.2, bIce);
    // Arms: hanging, raised over the head, or slammed down in front.
    double hx = nPose == 0 ? 10 : nPose == 1 ? 12 : 3, hy = nPose == 0 ? 40 : nPose == 1 ? 2 : 50;
    Thick(c, 16, 20, (16 + hx) / 2 - 2, (20 + hy) / 2, 3.0, bRock);
    Thick(c, (16 + hx) / 2 - 2, (20 + hy) / 2, hx, hy, 2.6, bRock);
    c.Disc(hx, hy, 4, bDark);
    c.Outline(s.nBlack);
    return c;
}

// The giant's quake: bolts of frost leaping from the ground all across the field, from its left
// edge to its right (behind the giant as well).
CANVAS Quake(const SHARED& s) {
    CANVAS c(312, 198);
    RANDOM r(4411);
    for (int b = 0; b < 17; ++b) {
        double x = 4 + b * 18.5 + r.Int(-3, 3), y = 197;
        while (y > 1) {
            double nx = x + r.Int(-5, 5), ny = std::max(1.0, y - r.Int(8, 18));
            Thick(c, x, y, nx, ny, b % 3 == 0 ? 1.2 : 0.7, b % 2 ? s.energy.At(0.8) : s.nWhite);
            x = std::min(310.0, std::max(1.0, nx));
            y = ny;
        }
    }
    return c;
}

// A crystal of frozen fire, an eye at its heart; nFrame makes it glow.
CANVAS Crystal(int nFrame, bool bHurt, const SHARED& s) {
    CANVAS c(24, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x) {
            double dx = std::fabs(x - 11.5) / 11.0, dy = std::fabs(y - 15.5) / 15.5;
            if (dx + dy < 1) {
                double t = 0.3 + 0.5 * (1 - dx - dy) + (x < 12 ? 0.15 : 0);
                c.Set(x, y, bHurt ? s.nWhite : s.fire.At(std::min(1.0, t + 0.1 * nFrame)));
            }
        }
    c.Disc(11.5, 15.5, 3.2, s.gold.At(1.0));
    c.Disc(11.5, 15.5, 1.5, s.nBlack);
    c.Outline(s.nBlack);
    return c;
}

// A slab of ice standing guard, cracked (nCrack) as it is worn.
CANVAS Slab(bool bHurt, const SHARED& s) {
    CANVAS c(16, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 16; ++x) {
            bool bIn = x >= 2 && x <= 13 && y >= (x < 8 ? 4 - x / 2 : 0) && y <= 29;
            if (bIn)
                c.Set(x, y,
                      bHurt ? s.nWhite
                            : s.energy.At(0.35 + 0.4 * (x < 6) + 0.1 * Hash01(x, y / 4, 23)));
        }
    Thick(c, 5, 6, 9, 14, 0.5, s.nWhite);
    Thick(c, 9, 14, 7, 22, 0.5, s.nWhite);
    c.Outline(s.nBlack);
    return c;
}

// A crown for the kings of the first two stages, laid over their usual pictures.
void Crown(CANVAS& c, double cx, double top, const SHARED& s) {
    for (int i = 0; i < 7; ++i)
        c.Set(static_cast<int>(cx) - 3 + i, static_cast<int>(top) + 2, s.gold.At(0.7));
    for (int i : {-3, 0, 3})
        for (int k = 0; k < 2; ++k)
            c.Set(static_cast<int>(cx) + i, static_cast<int>(top) + k, s.gold.At(1.0));
}

} // namespace

void PaintActors(const std::string& sOut, const PALETTE& pal, const SHARED& s) {
    std::filesystem::create_directories(sOut + "/hero");
    std::filesystem::create_directories(sOut + "/enemy");
    auto Save = [&](const std::string& sName, const CANVAS& c) {
        SavePng(sOut + "/" + sName + ".png", c, pal);
    };
    auto P = [](double nLean, double nSword, double nDrop = 0, double nStride = 0) {
        POSE p;
        p.nLean = nLean;
        p.nSword = nSword;
        p.nDrop = nDrop;
        p.nStride = nStride;
        return p;
    };
    // Standing and banking: the lean goes with the direction, the legs step.
    Save("hero/stand0", Hero(P(0, 30), s));
    Save("hero/stand1", Hero(P(0, 34, 1), s));
    Save("hero/fwd0", Hero(P(1.5, 20, 0, 1), s));
    Save("hero/fwd1", Hero(P(3, 10, 0, 2), s));
    Save("hero/fwd2", Hero(P(3, 12, 0, 0), s));
    Save("hero/back0", Hero(P(-1.5, 40, 0, 1), s));
    Save("hero/back1", Hero(P(-3, 50, 0, 2), s));
    Save("hero/back2", Hero(P(-3, 48, 0, 0), s));
    // The three swings: overhead down, low to high, a lunging thrust.
    const double aSwingA[] = {-110, -60, 10, 60};
    const double aSwingB[] = {70, 30, -30, -80};
    for (int i = 0; i < 4; ++i) {
        Save("hero/swinga" + std::to_string(i), Hero(P(i - 1, aSwingA[i], 0, 1), s));
        Save("hero/swingb" + std::to_string(i), Hero(P(1 - i * 0.5, aSwingB[i], 0, 1), s));
        Save("hero/swingc" + std::to_string(i),
             Hero(P(i == 0 ? -2 : 3, i == 0 ? 170 : 0, 1, 2), s));
    }
    // Charging: the sword goes up and gathers light.
    for (int i = 0; i < 3; ++i) {
        POSE p = P(-1, -60 - 10 * i, 1);
        p.nGlow = i + 1;
        Save("hero/charge" + std::to_string(i), Hero(p, s));
    }
    // Releases, the specials, the guard and the hits.
    const double aRelease[] = {-100, -80, -50, -20, 0, 10};
    for (int i = 0; i < 6; ++i) {
        POSE p = P(i < 3 ? -1 : 2, aRelease[i], 0, 1);
        p.nGlow = i < 4 ? 2 : 0;
        Save("hero/release" + std::to_string(i), Hero(p, s));
    }
    for (int i = 0; i < 8; ++i) // the spin of the second special
        Save("hero/spin" + std::to_string(i), Hero(P(0, i * 45.0 - 90, 2, 1), s));
    Save("hero/dive0", Hero(P(3, -40, 0, 2), s));
    Save("hero/dive1", Hero(P(4, 40, 2, 3), s));
    Save("hero/leap0", Hero(P(0, -90, -2, 0), s));
    Save("hero/leap1", Hero(P(1, 70, 3, 2), s));
    Save("hero/guard", Hero(P(-1, -80, 1, 1), s));
    Save("hero/guardhit", Hero(P(-3, -75, 1, 2), s));
    POSE hurt = P(-4, 80, 1, 2);
    hurt.bHurt = true;
    Save("hero/hurt", Hero(hurt, s));
    for (int i = 0; i < 5; ++i) {
        POSE p = P(-3, 80, 1, 1);
        p.bHurt = true;
        p.nTurn = -22.5 * i;
        Save("hero/fall" + std::to_string(i), Hero(p, s));
    }
    Save("hero/arc0", Arc(-80, 20, s));
    Save("hero/arc1", Arc(60, -60, s));
    Save("hero/arc2", Arc(-30, 30, s));

    for (int i = 0; i < 3; ++i) {
        Save("enemy/bat" + std::to_string(i), Bat(i, false, s));
        Save("enemy/slime" + std::to_string(i), Slime(i - 1, false, s));
    }
    Save("enemy/bathurt", Bat(1, true, s));
    Save("enemy/slimehurt", Slime(1, true, s));
    for (int i = 0; i < 2; ++i)
        Save("enemy/boss" + std::to_string(i), Boss(i, false, false, s));
    Save("enemy/bossfire", Boss(2, false, true, s));
    Save("enemy/bosshurt", Boss(3, true, false, s));
    for (int bRight : {0, 1})
        for (int i = 0; i < 2; ++i)
            Save(std::string("enemy/crab") + (bRight ? "right" : "left") + std::to_string(i),
                 Crab(bRight != 0, i, false, false, s));
    Save("enemy/crabsnap", Crab(false, 0, true, false, s));
    Save("enemy/crabhurt", Crab(false, 1, false, true, s));
    Save("enemy/snap", Snap(s));
    for (int i = 0; i < 3; ++i)
        Save("enemy/wisp" + std::to_string(i), Wisp(i, false, s));
    Save("enemy/wisphurt", Wisp(0, true, s));
    for (int i = 0; i < 3; ++i)
        Save("enemy/giant" + std::to_string(i), Giant(i, false, s));
    Save("enemy/gianthurt", Giant(0, true, s));
    Save("enemy/quake", Quake(s));
    for (int i = 0; i < 2; ++i)
        Save("enemy/crystal" + std::to_string(i), Crystal(i, false, s));
    Save("enemy/crystalhurt", Crystal(0, true, s));
    Save("enemy/slab", Slab(false, s));
    Save("enemy/slabhurt", Slab(true, s));
    // The kings wear a crown over the pictures of their kind.
    for (int i = 0; i < 3; ++i) {
        CANVAS slime = Slime(i - 1, false, s);
        Crown(slime, 10, i == 0 ? 0 : i == 1 ? 2 : 6, s);
        Save("enemy/kingslime" + std::to_string(i), slime);
        CANVAS bat = Bat(i, false, s);
        Crown(bat, 12, 1, s);
        Save("enemy/kingbat" + std::to_string(i), bat);
    }
}

} // namespace demo
