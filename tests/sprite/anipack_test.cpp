/*
 * Checks how whole animation packs are loaded into slots, along with the hit table stored after
 * the animations. Most tests generate a pack from text, load it with the test sprites and compare
 * slots, entry counts and boxes. Some load a second pack over the first to see which animations
 * and tables stay. Others overwrite bytes of a finished pack and run the resulting animations
 * through draws and piece queries, checking that the tick counter stays within its cycle.
 */
#include "sprite/sprite_fixture.h"

#include <climits>
#include <memory>

namespace {

// n animations; animation i has i + 1 frames and i + 1 ticks per frame, each frame showing sprite
// i % 5, and the hit box of sprite 1 is given.
std::string Animations(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "animation \"a" + std::to_string(i) + "\" ticks=" + std::to_string(i + 1) + "\n";
        for (int f = 0; f <= i; ++f)
            s += "  frame\n    piece " + std::to_string(i % 5) + (i % 5 == 0 ? " x=2 y=3" : "") +
                 "\n";
    }
    // Only sprite 1 gets a given box, so the boxes of the other sprites have to be derived. The
    // shift of sprite 0 to (2, 3) makes its derived box differ from one at the origin.
    return s + "hit 1 -1 -2 3 4\n";
}

class AniPackTest : public SpriteTest {
  protected:
    void SetUp() override {
        SpriteTest::SetUp();
        for (int n : {0, 2, 4})
            AniPack("p" + std::to_string(n) + ".tdp", Animations(n));
    }
    void Open(CANIPACK& table, const std::string& sAni, int nExpect = 1) {
        // The sprite pack has to be open first, since the animations take their sprites from it
        // while loading.
        ASSERT_TRUE(table.OpenSpr("spr.tdp"));
        ASSERT_EQ(table.OpenAni(sAni.c_str()), nExpect) << sAni;
    }
    // Every use an animation can see, through every draw; its counter must stay in its cycle.
    void Exercise(CANI& ani) {
        // An animation without frames has a cycle of 0. It still gets two rounds of calls below,
        // only without the counter checks.
        int nCycle = ani.nFrame * ani.nDelay;
        if (ani.nFrame) {
            EXPECT_NE(ani.ppFrame, nullptr);
            EXPECT_GT(ani.nDelay, 0);
            EXPECT_LE(nCycle, 32767);
        }
        // Cloned before the original is drawn and owned here, the copy then goes through the same
        // calls as the original.
        std::unique_ptr<CANI> pClone(ani.Clone(-1));
        BYTE aTable[256] = {0};
        for (CANI* p : {&ani, pClone.get()}) {
            for (int i = 0; i < nCycle + 2; ++i) {
                p->Draw(&bmp, 5, 5);
                p->DrawFade(&bmp, -3, 40, 9);
                p->DrawRemap(&bmp, 60, 0, aTable);
                p->DrawBack(&bmp, 0, 0);
                p->DrawFadeBack(&bmp, 30, 30, 3);
                p->DrawRemapBack(&bmp, -32768, 32767, aTable);
                HITBOX rc;
                // A frame keeps pieces 0 to 4 at most, so the numbers just outside on both sides
                // are asked for too.
                for (int n = -1; n <= 5; ++n) {
                    p->GetPieceRect(n, rc);
                    p->GetPieceSpr(n);
                }
                p->IsAtFrame(i);
                p->IsNearEnd(i);
                if (nCycle) {
                    EXPECT_GE(p->nTick, 0);
                    EXPECT_LT(p->nTick, nCycle);
                }
            }
            p->SetToEnd();
            p->DrawBack(&bmp, 0, 0);
        }
    }
};

TEST_F(AniPackTest, PackOfNEntriesGivesNMinusOneAnimationsAndTheHitTable) {
    for (int n : {0, 2, 4}) {
        SCOPED_TRACE(n);
        CANIPACK table;
        Open(table, "p" + std::to_string(n) + ".tdp");
        ASSERT_NE(table.pAniPack, nullptr);
        // The hit table is the last entry, which makes one entry more than there are animations.
        EXPECT_EQ(table.pAniPack->GetTDN(), n + 1);
        for (int k = 0; k < ANIPACK_SLOTS; ++k) {
            if (k >= n) {
                EXPECT_EQ(table.apAni[k], nullptr) << k;
                continue;
            }
            ASSERT_NE(table.apAni[k], nullptr) << k;
            EXPECT_EQ(table.apAni[k]->nFrame, k + 1);
            EXPECT_EQ(table.apAni[k]->nDelay, k + 1);
            EXPECT_EQ(table.apAni[k]->GetPieceSpr(0), k % 5);
        }
        ASSERT_NE(table.pHitTable, nullptr);
        // One box per sprite of the paired pack: given, or the opaque pixels where first shown.
        ASSERT_EQ(table.pHitTable->nCount, 5);
        const HITBOX* p1 = table.pHitTable->Get(1);
        EXPECT_EQ(p1->left, -1);
        EXPECT_EQ(p1->top, -2);
        EXPECT_EQ(p1->right, 3);
        EXPECT_EQ(p1->bottom, 4);
        const HITBOX* p0 = table.pHitTable->Get(0);
        // Sprite 0 has no given box, so its box comes from where animation 0 shows it: x from 2 to
        // 2 + 4 - 1 = 5 and y from 3 to 3 + 3 - 1 = 5, edges included. Pack p0 has no animation
        // that shows it.
        if (n > 0) {
            EXPECT_EQ(p0->left, 2);
            EXPECT_EQ(p0->top, 3);
            EXPECT_EQ(p0->right, 2 + 4 - 1);
            EXPECT_EQ(p0->bottom, 3 + 3 - 1);
        }
    }
}

TEST_F(AniPackTest, TableWithoutBoxesIsValidAndGivesNone) {
    // Without a sprites line no sprite pack is paired, so the table has no boxes, but the table
    // object itself must exist.
    MakePack(dir, "bare.tdp", "pack animations\nanimation \"a\"\n  frame\n");
    CANIPACK table;
    Open(table, "bare.tdp");
    ASSERT_NE(table.pHitTable, nullptr);
    EXPECT_EQ(table.pHitTable->nCount, 0);
    EXPECT_EQ(table.pHitTable->Get(0), nullptr);
    ASSERT_NE(table.apAni[0], nullptr);
    EXPECT_EQ(table.apAni[0]->nFrame, 1);
}

TEST_F(AniPackTest, SpriteNumbersOutsideTheTableGiveNoBox) {
    CANIPACK table;
    Open(table, "p2.tdp");
    ASSERT_NE(table.pHitTable, nullptr);
    EXPECT_NE(table.pHitTable->Get(4), nullptr);
    // With five sprites the valid numbers are 0 to 4. Both ends of int are tried as well as the
    // nearest wrong numbers.
    for (int n : {-1, 5, 6, INT_MAX, INT_MIN})
        EXPECT_EQ(table.pHitTable->Get(n), nullptr) << n;
}

TEST_F(AniPackTest, ReloadingAShorterPackLeavesTheHigherSlots) {
    CANIPACK table;
    Open(table, "p4.tdp");
    // The addresses are kept to prove that slots 2 and 3 hold the very same objects after the
    // reload, as p2 fills only slots 0 and 1.
    CANI* pOld2 = table.apAni[2];
    CANI* pOld3 = table.apAni[3];
    Open(table, "p2.tdp");
    EXPECT_EQ(table.pAniPack->GetTDN(), 3);
    EXPECT_EQ(table.apAni[0]->nFrame, 1);
    EXPECT_EQ(table.apAni[1]->nFrame, 2);
    EXPECT_EQ(table.apAni[2], pOld2);
    EXPECT_EQ(table.apAni[3], pOld3);
    // The old animations own their sprites, so they still draw after the packs were replaced.
    table.apAni[3]->Draw(&bmp, 10, 10);
    EXPECT_EQ(TakePixel(10, 10), kTestSprites[3].nColour);
    EXPECT_EQ(table.apAni[4], nullptr);
}

TEST_F(AniPackTest, EntriesBeyondTheSlotsAreIgnoredAndTheLastEntryIsTheTable) {
    AniPack("p52.tdp", Animations(52));
    CANIPACK table;
    Open(table, "p52.tdp");
    // 52 animations and the table make 53 entries. The table must be found as the last entry,
    // wherever the slots end.
    EXPECT_EQ(table.pAniPack->GetTDN(), 53);
    EXPECT_EQ(table.apAni[49]->nDelay, 50);
    ASSERT_NE(table.pHitTable, nullptr);
    EXPECT_EQ(table.pHitTable->Get(1)->right, 3);

    // An enemy definition's twenty slots, exactly twenty long.
    AniPack("p23.tdp", Animations(23));
    // Exactly twenty pointers, all null at first, so storing any of entries 20 to 22 would write
    // outside the array.
    auto apAni = std::make_unique<CANI*[]>(20);
    CTDPL* pAniPack = nullptr;
    HITTABLE* pHits = nullptr;
    EXPECT_EQ(LoadAniPack("p23.tdp", pAniPack, &sprPack, apAni.get(), 20, pHits), 1);
    EXPECT_EQ(apAni[19]->nFrame, 20);
    ASSERT_NE(pHits, nullptr);
    EXPECT_EQ(pHits->Get(1)->bottom, 4);
    // LoadAniPack leaves the animations, the pack and the table to its caller. Each animation is
    // released before it is deleted.
    for (int k = 0; k < 20; ++k) {
        apAni[k]->Release();
        delete apAni[k];
    }
    delete pAniPack;
    delete pHits;
}

TEST_F(AniPackTest, PackThatWillNotOpenKeepsTheAnimationsAndTheTable) {
    CANIPACK table;
    Open(table, "p2.tdp");
    CANI* pOld = table.apAni[1];
    HITTABLE* pOldHits = table.pHitTable;
    // A failed open returns 0 and clears the pack pointer, while the animations and boxes loaded
    // before stay in place.
    EXPECT_EQ(table.OpenAni("missing.tdp"), 0);
    EXPECT_EQ(table.pAniPack, nullptr);
    EXPECT_EQ(table.apAni[1], pOld);
    EXPECT_EQ(table.pHitTable, pOldHits);
    EXPECT_EQ(table.OpenSpr("missing.tdp"), 0);
}

TEST_F(AniPackTest, PackWithoutEntriesHasNoTable) {
    MakePack(dir, "none.tdp", "pack sprites\n");
    CANIPACK table;
    Open(table, "p2.tdp");
    // This pack has no last entry to read a table from, so the old table goes, unlike after a pack
    // that will not open. The old animations stay.
    EXPECT_EQ(table.OpenAni("none.tdp"), 0);
    EXPECT_EQ(table.pHitTable, nullptr);
    EXPECT_NE(table.apAni[0], nullptr);
}

TEST_F(AniPackTest, EntryThatIsNoAnimationLeavesAnEmptySlotAndLoadingGoesOn) {
    dir.Write("junk.bin", "not an animation at all");
    AniPack("junk.tdp", "animation \"a\"\n  frame\n    piece 2\nraw \"junk\" \"junk.bin\"\n"
                        "animation \"b\"\n  frame\n    piece 3\n");
    CANIPACK table;
    Open(table, "junk.tdp");
    // The slot of the junk entry holds an animation with no frames, not null, and drawing it
    // returns 0. The entry after it keeps slot 2 and does not move up.
    ASSERT_NE(table.apAni[1], nullptr);
    EXPECT_EQ(table.apAni[1]->nFrame, 0);
    EXPECT_EQ(table.apAni[1]->Draw(&bmp, 0, 0), 0);
    EXPECT_EQ(table.apAni[2]->GetPieceSpr(0), 3);
    EXPECT_NE(table.pHitTable, nullptr);
}

// nCount goes into the file unchanged and is read as signed, so 0xFFFFFFFF is -1 and gives an
// empty table. The pack holds five boxes: a count of 4 reads the first four, while 6 asks for more
// than there are and the whole table is refused.
struct TABLECASE {
    const char* pszWhat;
    DWORD nCount;
    int nExpect; // boxes read, -1 when the table is refused
};

TEST_F(AniPackTest, HitTableCountsAtTheirExtremes) {
    const TABLECASE aCase[] = {
        {"no boxes", 0, 0},
        {"a negative count", 0xFFFFFFFFu, 0},
        {"the lowest count", 0x80000000u, 0},
        {"fewer boxes than written", 4, 4},
        {"one box more than written", 6, -1},
        {"the highest count", 0x7FFFFFFFu, -1},
    };
    int nTable = 2; // p2.tdp: two animations, then the table
    for (const TABLECASE& c : aCase) {
        SCOPED_TRACE(c.pszWhat);
        // The count is the first four bytes of the table's data, low byte first, so 6 is written
        // as 06 00 00 00.
        Patch("p2.tdp", "bad.tdp", nTable, 0,
              {BYTE(c.nCount), BYTE(c.nCount >> 8), BYTE(c.nCount >> 16), BYTE(c.nCount >> 24)});
        CANIPACK table;
        Open(table, "bad.tdp", c.nExpect >= 0 ? 1 : 0);
        if (c.nExpect < 0) {
            EXPECT_EQ(table.pHitTable, nullptr);
            continue;
        }
        ASSERT_NE(table.pHitTable, nullptr);
        EXPECT_EQ(table.pHitTable->nCount, c.nExpect);
        if (c.nExpect > 1) {
            EXPECT_EQ(table.pHitTable->Get(1)->top, -2);
        }
    }
}

TEST_F(AniPackTest, AnimationRunningOffTheFileIsEmptyAndTheTableStillLoads) {
    // The last animation claims 40 frames; what follows it is the table and then the end.
    Patch("p2.tdp", "long.tdp", 1, 8, {40});
    CANIPACK table;
    Open(table, "long.tdp");
    EXPECT_EQ(table.apAni[0]->nFrame, 1);
    EXPECT_EQ(table.apAni[1]->nFrame, 0);
    EXPECT_EQ(table.apAni[1]->ppFrame, nullptr);
    EXPECT_NE(table.pHitTable, nullptr);
    Exercise(*table.apAni[1]);
}

TEST_F(AniPackTest, DamagedAnimationDataIsNeverReadOutsideItsBuffers) {
    AddWave("w.wav");
    // Two animations with every kind of field, then the table.
    AniPack("full.tdp", R"(
animation "x" ticks=2
  frame sound="w.wav" spare=7
    piece 0 x=-5 y=6 trans=3
    piece 4 x=32767 y=-32768
  frame
    piece 1 trans=15
    piece 2 trans=255
    piece 3
    piece 0 x=1
    piece 1 y=1
animation "y" ticks=3
  frame sound="missing.wav"
    piece 2
hit 4 0 0 5 1
)");
    CTDPL pack;
    ASSERT_TRUE(pack.Open("full.tdp"));
    // The range runs from the data of entry 0 to the end of entry 1, so it takes in the header of
    // entry 1 but leaves the hit table whole.
    long nEnd = pack.GetDataAddr(1) + pack.GetSize(1);
    long nFirst = pack.GetDataAddr(0);
    ASSERT_GT(nEnd, nFirst);
    // One table takes all the loads, so after a load that fails the slots may still hold
    // animations from an earlier one.
    CANIPACK table;
    ASSERT_TRUE(table.OpenSpr("spr.tdp"));
    int nLoads = 0;
    for (long nAt = nFirst; nAt < nEnd; ++nAt) {
        // 0x7F and 0x80 lie on either side of a byte's sign bit, and 0x05 is the number of pieces
        // a frame can keep.
        for (BYTE nValue : {0x00, 0x01, 0x05, 0x7F, 0x80, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "byte " << nAt << " = " << int(nValue));
            std::vector<BYTE> a = ReadBytes("full.tdp");
            a[nAt] = nValue;
            WriteBytes("bad.tdp", a);
            // The result is not checked, because some changed bytes still leave a valid pack. What
            // matters is that the animations in the slots can be used.
            table.OpenAni("bad.tdp");
            ++nLoads;
            for (int k = 0; k < 2; ++k)
                if (table.apAni[k])
                    Exercise(*table.apAni[k]);
        }
        if (HasFatalFailure() || HasFailure())
            break;
    }
    // Guards against a pass in which nearly nothing was tried: at six values per byte, at least 17
    // bytes must have been changed.
    EXPECT_GT(nLoads, 100);
}

} // namespace
