// The rules the demo's foes and the hero's attacks are built on, seen at work in the winning
// play (tests/data/demo/win.keys, run once in the headless runner): the crabs face the way they
// walk and snap at close quarters, each volley leaves the shot pool with its own number of shots,
// the ice giant's quake is taken on the guard and the giant falls to the diving cut, the wall of
// frost passes through a hero inside a special, the crystal behind its slabs is reached only by
// the piercing shots, and the keys that spend magic points are used.
#include "demo_sources.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kData = QUILL_BINARY_DIR "/data";
const std::string kKeys = QUILL_SOURCE_DIR "/tests/data/demo";

// Definition slots of the kinds (content/data/scripts/zanbel.qs).
constexpr long kSlime = 1, kSpirit = 2, kBatKing = 4, kCrab = 6, kWisp = 7, kGiant = 8,
               kCrystal = 9;

struct FOE {
    long nSlot, nDef, nX10, nY10, nHp, nPc, nCurAni, bDying, bHurt;
};

struct STEP {
    long nFrame, bPlay, nStageNo, bScene;
    bool bHero;
    long nX, nHp, nMp, nGp, nVis, nState, bMode, bStagger;
    long nEnemyShots;
    std::vector<FOE> foes;
    const FOE* Find(long nDef) const {
        for (const FOE& e : foes)
            if (e.nDef == nDef)
                return &e;
        return nullptr;
    }
    const FOE* Slot(long nSlot) const {
        for (const FOE& e : foes)
            if (e.nSlot == nSlot)
                return &e;
        return nullptr;
    }
};

long Number(const std::string& s, const std::string& sKey) {
    return static_cast<long>(JsonNumber(s, sKey, -1000000));
}

std::vector<FOE> Foes(const std::string& sLine) {
    std::vector<FOE> a;
    for (const std::string& s : JsonObjects(sLine, "enemies"))
        a.push_back({Number(s, "slot"), Number(s, "def"), Number(s, "nX10"), Number(s, "nY10"),
                     Number(s, "nHp"), Number(s, "nPc"), Number(s, "nCurAni"), Number(s, "bDying"),
                     Number(s, "bHurt")});
    return a;
}

class WinningPlay : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TempDir dir;
        RUNRESULT r =
            RunProgram(QUILL_HEADLESS_BIN, {"--data", kData, "--input", kKeys + "/win.keys",
                                            "--frames", "19000", "--state", dir / "s.json"});
        ASSERT_EQ(r.nExit, 0) << r.sErr;
        for (const auto& s : ReadLines(dir / "s.json")) {
            size_t nHero = s.find("\"hero\":{");
            bool bHero = nHero != std::string::npos;
            std::string h = bHero ? s.substr(nHero, s.find('}', nHero) - nHero + 1) : "";
            auto H = [&](const char* psz) { return bHero ? Number(h, psz) : 0; };
            steps.push_back({Number(s, "frame"), Number(s, "bPlay"), Number(s, "nStageNo"),
                             Number(s, "bScene"), bHero, H("nX"), H("nHp"), H("nMp"), H("nGp"),
                             H("nVis"), H("nState"), H("bMode"), H("bStagger"),
                             Number(s, "enemyShots"), Foes(s)});
        }
    }
    static void TearDownTestSuite() { steps.clear(); }

    // Frames of play in stage nStage where the kind nDef runs entry nPc and the enemy shot
    // pool grew by exactly nShots since the frame before.
    static long Volleys(long nStage, long nDef, long nPc, long nShots) {
        long n = 0;
        for (size_t i = 1; i < steps.size(); ++i) {
            const STEP &s = steps[i], &p = steps[i - 1];
            if (!s.bPlay || !p.bPlay || s.nStageNo != nStage)
                continue;
            bool bFiring = false;
            for (const FOE& e : s.foes)
                bFiring |= e.nDef == nDef && e.nPc == nPc;
            n += bFiring && s.nEnemyShots - p.nEnemyShots == nShots;
        }
        return n;
    }

    static std::vector<STEP> steps;
};

std::vector<STEP> WinningPlay::steps;

TEST_F(WinningPlay, CrabsFaceTheWayTheyWalkAndSnapTheirClaws) {
    ASSERT_FALSE(steps.empty());
    long nLeft = 0, nRight = 0, nSnap = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        for (const FOE& e : steps[i].foes) {
            if (e.nDef != kCrab)
                continue;
            nSnap += e.nCurAni == 2 && (e.nPc == 2 || e.nPc == 5);
            const FOE* p = steps[i - 1].Slot(e.nSlot);
            if (!p || p->nDef != kCrab || e.bHurt || p->bHurt)
                continue;
            // A step of the walk is the crab's speed, 12 tenths; knock-backs are longer.
            if (e.nX10 - p->nX10 == 12) {
                ++nRight;
                EXPECT_EQ(e.nCurAni, 1) << "frame " << steps[i].nFrame << ", slot " << e.nSlot;
            } else if (e.nX10 - p->nX10 == -12) {
                ++nLeft;
                EXPECT_EQ(e.nCurAni, 0) << "frame " << steps[i].nFrame << ", slot " << e.nSlot;
            }
        }
    }
    EXPECT_GT(nLeft, 100);
    EXPECT_GT(nRight, 20);
    EXPECT_GT(nSnap, 10) << "the claw's close attack";
}

// Each volley's shots, counted by the pool: two flanking aimed shots (the slimes of the coast),
// five aimed and four straight (the bat king), five aimed and eight straight of which one
// direction is none, so thirteen (the fire spirit's second phase), one straight back on every
// step (its first phase's stream of flame), three aimed on every step (the crystal) and the
// frost wall: the wisps pour at once, one shot each a step.
TEST_F(WinningPlay, EachVolleyFillsThePoolWithItsOwnNumberOfShots) {
    ASSERT_FALSE(steps.empty());
    EXPECT_GT(Volleys(2, kSlime, 4, 2), 0) << "pairs of the coast's slimes";
    EXPECT_GT(Volleys(2, kBatKing, 2, 9), 0) << "five aimed and four straight";
    EXPECT_GT(Volleys(3, kSpirit, 9, 13), 0) << "five aimed and eight ways";
    EXPECT_GT(Volleys(3, kSpirit, 6, 1), 8) << "the stream of flame, a shot a step";
    EXPECT_GT(Volleys(3, kCrystal, 3, 3), 3) << "three aimed shots a step";
    // The frost wall: every wisp on its pouring adds one shot a step.
    long nWall = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        long nPouring = 0;
        for (const FOE& e : steps[i].foes)
            nPouring += e.nDef == kWisp && e.nPc == 3;
        nWall += nPouring >= 5 && steps[i].nEnemyShots - steps[i - 1].nEnemyShots == nPouring;
    }
    EXPECT_GT(nWall, 0) << "the frost wall";
}

TEST_F(WinningPlay, TheGiantsQuakesAreTakenOnTheGuard) {
    ASSERT_FALSE(steps.empty());
    long nGuarded = 0, nQuakes = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        const STEP &s = steps[i], &p = steps[i - 1];
        const FOE* g = s.Find(kGiant);
        const FOE* pg = p.Find(kGiant);
        if (!g || !s.bHero)
            continue;
        nQuakes += g->nCurAni == 1 && (!pg || pg->nCurAni != 1);
        if (g->nCurAni == 1 && s.nState == 18) {
            ++nGuarded;
            // 240 a step against the guard: 240 / 8 less the hero's defence.
            EXPECT_GT(s.nHp, p.nHp - 30) << "frame " << s.nFrame;
        }
    }
    EXPECT_EQ(nQuakes, 3);
    EXPECT_GT(nGuarded, 0);
}

// The wisps' shots start at x 302 and fly back 5 pixels a frame, the second of each a frame after
// the first; the hero's body spans nX + 3 to nX + 20 and a shot's box 3 pixels either side of the
// shot. So the wall is on the hero from (302 - (nX + 23)) / 5 to (302 - nX) / 5 + 2 frames after
// it is fired: all that while he is inside a special (mode 32) and loses nothing.
TEST_F(WinningPlay, TheFrostWallPassesThroughTheHeroInsideASpecial) {
    ASSERT_FALSE(steps.empty());
    size_t nFired = 0;
    for (size_t i = 1; i < steps.size() && nFired == 0; ++i) {
        const FOE* w = steps[i].Find(kWisp);
        if (w && w->nPc == 3 && steps[i].nEnemyShots > steps[i - 1].nEnemyShots)
            nFired = i;
    }
    ASSERT_GT(nFired, 0u) << "the wall was never fired";
    ASSERT_LT(nFired + 80, steps.size());
    long nX = steps[nFired + 40].nX;
    size_t nFirst = nFired + static_cast<size_t>((302 - (nX + 23)) / 5);
    size_t nLast = nFired + static_cast<size_t>((302 - nX) / 5 + 2);
    for (size_t i = nFirst; i <= nLast; ++i) {
        EXPECT_EQ(steps[i].bMode, 32) << "frame " << steps[i].nFrame;
        EXPECT_EQ(steps[i].nHp, steps[nFirst - 1].nHp) << "frame " << steps[i].nFrame;
    }
    EXPECT_GT(steps[nLast + 20].nHp, 0);
}

TEST_F(WinningPlay, TheCrystalIsReachedOnlyByPiercingShots) {
    ASSERT_FALSE(steps.empty());
    long nHits = 0, nBroken = -1;
    for (size_t i = 1; i < steps.size(); ++i) {
        const FOE* c = steps[i].Find(kCrystal);
        const FOE* p = steps[i - 1].Find(kCrystal);
        if (!c)
            continue;
        if (c->bDying && nBroken < 0)
            nBroken = steps[i].nFrame;
        if (!p || c->bDying || c->nHp >= p->nHp)
            continue;
        ++nHits;
        // A charged release (mode 16) or a special (32) in the 40 frames before.
        bool bPiercing = false;
        for (size_t k = i >= 40 ? i - 40 : 0; k <= i; ++k)
            bPiercing |= steps[k].bMode == 16 || steps[k].bMode == 32;
        EXPECT_TRUE(bPiercing) << "frame " << steps[i].nFrame;
    }
    EXPECT_GT(nHits, 0);
    EXPECT_GT(nBroken, 0) << "the crystal was never broken";
}

TEST_F(WinningPlay, EveryAttackAndMagicKeyIsUsed) {
    ASSERT_FALSE(steps.empty());
    bool abSpecial[4] = {};
    long nToGp = 0, nToHp = 0, nSeeThrough = 0, nRelease = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        const STEP &s = steps[i], &p = steps[i - 1];
        if (!s.bPlay || !s.bHero || !p.bHero)
            continue;
        if (s.bMode == 32 && s.nState >= 13 && s.nState <= 16)
            abSpecial[s.nState - 13] = true;
        nRelease += s.bMode == 16;
        nToGp += s.nMp - p.nMp == -1 && s.nGp - p.nGp == 1;
        nToHp += s.nMp - p.nMp == -1 && s.nHp - p.nHp == 1;
        nSeeThrough += s.nMp - p.nMp == -15 && s.nVis < 100 && !s.bStagger;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(abSpecial[k]) << "special " << k + 1;
    EXPECT_GT(nRelease, 0);
    EXPECT_GT(nToGp, 5) << "H with A";
    EXPECT_GT(nToHp, 5) << "H with E";
    EXPECT_GT(nSeeThrough, 0) << "C with X";
}

// The last stage with the ice giant as its only foe (every other wave taken out), and a hero who
// never moves: open, he falls to the giant's first quake (240 a step for two steps: 24 attack at
// 1000 %, against a defence of 0 at level 1, where he has 300 hit points); holding the guard all
// along, each step of its three quakes costs him 240 / 8 = 30 and he lives through them.
std::vector<STEP> PlayGiantAlone(const std::string& sKeys) {
    TempDir dir;
    std::vector<std::string> erase;
    for (int n : {1, 3, 4, 7, 10, 12, 16, 20, 23, 29})
        erase.push_back("달빛봉우리." + std::to_string(n));
    std::string sError = BuildLastStageOnly(dir, erase);
    EXPECT_EQ(sError, "");
    // Past the logo and the title's first item, then the keys of the test.
    dir.Write("keys.txt",
              "100 +DIK_RETURN\n110 -DIK_RETURN\n400 +DIK_RETURN\n410 -DIK_RETURN\n" + sKeys);
    RUNRESULT r =
        RunProgram(QUILL_HEADLESS_BIN, {"--data", dir / "data", "--input", dir / "keys.txt",
                                        "--frames", "2000", "--state", dir / "s.json"});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    std::vector<STEP> a;
    for (const auto& s : ReadLines(dir / "s.json")) {
        size_t nHero = s.find("\"hero\":{");
        if (nHero == std::string::npos)
            continue;
        std::string h = s.substr(nHero, s.find('}', nHero) - nHero + 1);
        a.push_back({Number(s, "frame"), Number(s, "bPlay"), Number(s, "nStageNo"),
                     Number(s, "bScene"), true, Number(h, "nX"), Number(h, "nHp"), Number(h, "nMp"),
                     Number(h, "nGp"), Number(h, "nVis"), Number(h, "nState"), Number(h, "bMode"),
                     Number(h, "bStagger"), Number(s, "enemyShots"), Foes(s)});
    }
    return a;
}

// The giant's close attacks are entries 3, 5 and 7 of its programme.
bool Quaking(const STEP& s) {
    const FOE* g = s.Find(kGiant);
    return g && (g->nPc == 3 || g->nPc == 5 || g->nPc == 7) && g->nCurAni == 1;
}

TEST(GiantsQuake, FellsAnOpenHeroAndNotAGuardedOne) {
    std::vector<STEP> open = PlayGiantAlone("# no key\n");
    size_t nFall = 0;
    for (size_t i = 2; i < open.size() && nFall == 0; ++i)
        if (open[i].nHp <= 0)
            nFall = i;
    ASSERT_GT(nFall, 0u) << "the open hero lived through the quake";
    // Two steps of one quake: 300 - 240 = 60 on the first, below 0 on the second.
    EXPECT_TRUE(Quaking(open[nFall])) << "frame " << open[nFall].nFrame;
    EXPECT_TRUE(Quaking(open[nFall - 1])) << "frame " << open[nFall - 1].nFrame;
    EXPECT_EQ(open[nFall - 1].nHp, 60);
    EXPECT_EQ(open[nFall - 2].nHp, 300);

    std::vector<STEP> guarded = PlayGiantAlone("420 +DIK_LMENU\n");
    long nSteps = 0;
    for (size_t i = 1; i < guarded.size(); ++i) {
        const STEP &s = guarded[i], &p = guarded[i - 1];
        if (!Quaking(s) || s.nHp >= p.nHp)
            continue;
        ++nSteps;
        EXPECT_EQ(s.nState, 18) << "the guard took it, frame " << s.nFrame;
        if (p.nHp >= 30) {
            EXPECT_EQ(p.nHp - s.nHp, 30) << "frame " << s.nFrame;
        }
    }
    EXPECT_EQ(nSteps, 6) << "three quakes, two steps each";
}

} // namespace
