/*
 * Checks the hero's record apart from the keyboard: levelling, regeneration, the effect slots, the
 * values a new character starts with, and loading from packs. Most of it calls UpdateStats(),
 * DrawFx() or the open methods directly, so that each call counts as exactly one frame or one
 * attempt. Tests that need untouched fields build a CHERO of their own instead of using the
 * fixture's prepared hero.
 */
#include "hero/hero_fixture.h"

namespace {

using namespace herotest;

using HeroRecordTest = HeroTest;

struct LEVELCASE {
    int nExp, nExpNext, nLevel;
    int nExpAfter, nExpNextAfter, nLevelAfter;
};
// Reaching the goal is enough, and the goal then grows by 1.7: 100 becomes 170. For 2000000000
// that would be 3400000000, so the result stops at INT32_MAX. Level 9 keeps its experience and
// goal unchanged.
constexpr LEVELCASE kaLevel[] = {
    {130, 100, 1, -30, 170, 2}, // the new experience is the negative of the overshoot
    {100, 100, 4, 0, 170, 5},
    {99, 100, 1, 99, 100, 1},   // not yet
    {500, 100, 9, 500, 100, 9}, // the cap
    {0, 0, 0, 0, 0, 1},         // a fresh character levels up at once
    {2000000000, 2000000000, 3, 0, INT32_MAX, 4},
};

TEST_F(HeroRecordTest, LevelUpFollowsTheExperienceTable) {
    for (const LEVELCASE& c : kaLevel) {
        SCOPED_TRACE(c.nExp);
        pHero->nExp = c.nExp;
        pHero->nExpNext = c.nExpNext;
        pHero->nLevel = static_cast<signed char>(c.nLevel);
        // A single call raises the level by one at most, even when the goal stays reached, as with
        // the all-zero row.
        pHero->UpdateStats();
        EXPECT_EQ(pHero->nExp, c.nExpAfter);
        EXPECT_EQ(pHero->nExpNext, c.nExpNextAfter);
        EXPECT_EQ(pHero->nLevel, c.nLevelAfter);
    }
}

// Each maximum grows by nGrowth first, then half of the new maximum is added to the value. An even
// level raises the sword, an odd one the missile and the defence.
TEST_F(HeroRecordTest, LevelUpGrowsTheMaximaAndAlternatesTheFightingValues) {
    pHero->nGrowth = 10;
    pHero->nHp = 30; // + 110 / 2, cut to 110
    pHero->nMp = 5;  // + 60 / 2
    pHero->nGp = 0;  // + 50 / 2
    pHero->nMissile = 10;
    pHero->nDefence = 2;
    pHero->nSword = 20;
    pHero->nExp = pHero->nExpNext = 100;
    pHero->UpdateStats(); // to level 2: even
    EXPECT_EQ(pHero->nHpMax, 110);
    EXPECT_EQ(pHero->nHp, 85);
    EXPECT_EQ(pHero->nMpMax, 60);
    EXPECT_EQ(pHero->nMp, 35);
    EXPECT_EQ(pHero->nGpMax, 50);
    EXPECT_EQ(pHero->nGp, 25);
    EXPECT_EQ(pHero->nSword, 21);
    EXPECT_EQ(pHero->nMissile, 10);
    EXPECT_EQ(pHero->nDefence, 2);
    // 100 + 120 / 2 would be 160, so this time the cut to the new maximum of 120 shows.
    pHero->nHp = 100;
    pHero->nExp = pHero->nExpNext;
    pHero->UpdateStats(); // to level 3: odd
    EXPECT_EQ(pHero->nHpMax, 120);
    EXPECT_EQ(pHero->nHp, 120);
    EXPECT_EQ(pHero->nSword, 21);
    EXPECT_EQ(pHero->nMissile, 11);
    EXPECT_EQ(pHero->nDefence, 3);
}

struct REGENCASE {
    short CHERO::*pnValue;
    short CHERO::*pnMax;
    short CHERO::*pnAcc;
    int nFirst; // frame of the first point from a fresh accumulator
};
// Only the wait for the first point differs between the statistics; later points come 100 frames
// apart for all three.
constexpr REGENCASE kaRegen[] = {
    {&CHERO::nHp, &CHERO::nHpMax, &CHERO::nHpRegen, 91},
    {&CHERO::nMp, &CHERO::nMpMax, &CHERO::nMpRegen, 181},
    {&CHERO::nGp, &CHERO::nGpMax, &CHERO::nGpRegen, 61},
};

TEST_F(HeroRecordTest, EachStatisticRegeneratesOnItsOwnPace) {
    for (const REGENCASE& c : kaRegen) {
        SCOPED_TRACE(c.nFirst);
        CHERO hero;
        // Keeps the bare hero from levelling up, which would change the values being timed.
        hero.nExpNext = 1000;
        hero.*c.pnMax = 10;
        // Three points below the maximum allow exactly three rises, for HP at frames 91, 191 and
        // 291, and leave the value full for the check that follows.
        hero.*c.pnValue = 7;
        std::vector<int> rises;
        for (int nFrame = 1; nFrame <= c.nFirst + 250; ++nFrame) {
            short nBefore = hero.*c.pnValue;
            hero.UpdateStats();
            if (hero.*c.pnValue != nBefore)
                rises.push_back(nFrame);
        }
        EXPECT_EQ(rises, (std::vector<int>{c.nFirst, c.nFirst + 100, c.nFirst + 200}));
        // Full: the accumulator keeps its value.
        short nAcc = hero.*c.pnAcc;
        hero.UpdateStats();
        EXPECT_EQ(hero.*c.pnValue, 10);
        EXPECT_EQ(hero.*c.pnAcc, nAcc);
    }
}

TEST_F(HeroRecordTest, EffectsPlayOnceAndASixthIsDropped) {
    for (int i = 0; i < 6; ++i)
        pHero->AddFx(table.apAni[5], static_cast<short>(10 * i), 20);
    EXPECT_EQ(LiveFx(), 5);
    // Slot 4 still holds the fifth effect at x 40, so the sixth was refused and did not replace an
    // older one.
    EXPECT_EQ(pHero->anFxX[4], 40);
    // Two frames of two ticks: the fourth draw ends the cycle and retires every effect.
    for (int i = 0; i < 3; ++i)
        pHero->DrawFx(&bmp);
    EXPECT_EQ(LiveFx(), 5);
    EXPECT_EQ(bmp.ppLine[20][40], kFxColour);
    pHero->DrawFx(&bmp);
    EXPECT_EQ(LiveFx(), 0);
    pHero->AddFx(nullptr, 0, 0);
    EXPECT_EQ(LiveFx(), 0);
    pHero->AddFx(table.apAni[5], 1, 2);
    pHero->ClearFx();
    EXPECT_EQ(LiveFx(), 0);
}

TEST_F(HeroRecordTest, NewCharacterStartsAsTheRecordSays) {
    CHERO hero;
    EXPECT_EQ(hero.nVis, 100);
    EXPECT_EQ(hero.nVisTarget, 50);
    EXPECT_EQ(hero.bMode, MODE_FREE);
    EXPECT_EQ(hero.nSpeed, 3);
    EXPECT_EQ(hero.nState, POSE_LEVEL);
    EXPECT_EQ(hero.pChargeWave, nullptr); // no charge sound in this folder
    // The shots exist from construction on; bHits of 0 marks a shot as free, not a null pointer.
    for (auto* p : hero.apShot) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->bHits, 0);
    }
    for (auto* p : hero.apAni)
        EXPECT_EQ(p, nullptr);
}

TEST_F(HeroRecordTest, ChargeSoundLoadsFromTheWaveFolder) {
    // The file must be in place and the path cache reset before the hero is built, because the
    // constructor loads the sound. Four bytes suffice, as the pointer only shows that the file was
    // found and read.
    ASSERT_EQ(mkdir("wave", 0777), 0);
    std::ofstream(dir / "wave/Vantre \xEA\xB8\xB0\xEB\xAA\xA8\xEC\x9C\xBC\xEA\xB8\xB0.wav")
        << "RIFF"; // 기모으기, as the file is named on Linux
    ResetDataPathCache();
    CHERO hero;
    EXPECT_NE(hero.pChargeWave, nullptr);
}

// The pack has 29 animations followed by the hit table, so slots 0 to 28 are filled and slot 29
// stays null.
TEST_F(HeroRecordTest, AnimationPackGivesAllButTheLastEntryAndTheTableFromIt) {
    EXPECT_NE(pHero->apAni[28], nullptr);
    EXPECT_EQ(pHero->apAni[29], nullptr);
    ASSERT_NE(pHero->pHitTable, nullptr);
    EXPECT_EQ(pHero->pHitTable->Get(1)->left, kBladeBox.left);
    // A pack of one entry: no animations, its entry is the table.
    MakePack(dir, "One.Ani", "pack animations\nsprites \"Hero.Spr\"\nhit 0 1 2 3 4\n");
    CHERO hero;
    ASSERT_TRUE(hero.OpenSpr("Hero.Spr"));
    EXPECT_TRUE(hero.OpenAni("One.Ani"));
    EXPECT_EQ(hero.apAni[0], nullptr);
    ASSERT_NE(hero.pHitTable, nullptr);
    EXPECT_EQ(hero.pHitTable->Get(0)->bottom, 4);
    // The two open methods fail differently: a failed OpenAni leaves no animation pack, while a
    // failed OpenSpr leaves a sprite pack in place.
    EXPECT_FALSE(hero.OpenAni("Missing.Ani"));
    EXPECT_EQ(hero.pAniPack, nullptr);
    EXPECT_FALSE(hero.OpenSpr("Missing.Spr"));
    EXPECT_NE(hero.pSprPack, nullptr);
}

} // namespace
