// Redefining a definition's programmes and animations while its enemies are on the field, and the
// smaller rules of programme building and start delays.
#include "enemy_fixture.h"

#include "support/script_args.h"

namespace {

class EnemyReloadTest : public EnemyTest {
  protected:
    // Compiles the source into a folder of its own and loads its keyword table.
    void Scripts(const std::string& sSource) {
        MakeScripts(scripts, sSource);
        ASSERT_EQ(LoadScripts(pGame, scripts), 1);
    }
    int Run(const std::string& sEntry) { return RunEntry(pGame, scripts, sEntry); }
    // Play frames of the fifty enemies, as the frame steps them.
    void Frames(int n) {
        for (int k = 0; k < n; ++k)
            for (CENEMY* p : pGame->apEnemy)
                p->Step(pGame->pBmp, pHero, pGame->pTintA, pGame->pPackTable, pGame->apShot);
    }
    // Runs one enemy method on the argument bytes, as a script word would.
    int Method(int nMember, const ARGS& args) {
        pDir->Write("args.bin", args.s + std::string(8, '\x7F'));
        ResetDataPathCache();
        CSCRIPT script;
        EXPECT_TRUE(script.Open("args.bin", pGame->pKWI));
        int nResult = pGame->EnemyCommand(&script, 0, 3, nMember);
        script.Close();
        return nResult;
    }

    TempDir scripts;
};

// Speed 10, then ten steps to the right.
const std::vector<MOVEENTRY> kRight = {{ENTRY_SPEED, 10, 0, 0}, {ENTRY_MOVE, 200, 1, 0}};

TEST_F(EnemyReloadTest, BeginningARunningProgrammeAgainRemovesTheEnemiesRunningIt) {
    Programme(kRight, 0);
    Programme(kRight, 1);
    Scripts("entry 목록 {\n"
            "    적[0].이동목록(0);\n"
            "    적[0].속도(30);\n"
            "    적[0].이동(4, 100);\n"
            "}\n");
    ASSERT_EQ(Enemy(0)->Spawn(50, 50, pDef, 0, 0), 1);
    ASSERT_EQ(Enemy(1)->Spawn(50, 80, pDef, 0, 1), 1);
    Frames(3);
    ASSERT_EQ(Run("목록"), 1);
    EXPECT_EQ(Enemy(0)->bActive, 0) << "its programme was freed under it";
    EXPECT_EQ(Enemy(0)->pList, nullptr);
    EXPECT_EQ(Enemy(1)->bActive, 1) << "programme 1 is untouched";
    EXPECT_EQ(Enemy(1)->pList, pDef->GetList(1));
    int nX = Enemy(1)->nX10;
    Frames(5);
    EXPECT_EQ(Enemy(0)->bActive, 0);
    EXPECT_EQ(Enemy(1)->nX10, nX + 50);

    // The new programme 0 runs for the next spawn: speed 30 to the left.
    ASSERT_EQ(Enemy(0)->Spawn(50, 50, pDef, 0, 0), 1);
    Step(Enemy(0));
    Step(Enemy(0));
    EXPECT_EQ(Enemy(0)->nX10, 470);
}

TEST_F(EnemyReloadTest, ReloadingTheAnimationsRemovesTheDefinitionsEnemies) {
    Programme(kRight, 0);
    CENEMYDEF* pOther = new CENEMYDEF;
    pGame->apEnemyDef[1] = pOther;
    ASSERT_TRUE(pOther->OpenSpr("Foe.Spr"));
    ASSERT_TRUE(pOther->OpenAni("Foe.Ani"));
    pOther->BeginList(0);
    pOther->AddEntry(ENTRY_SPEED, 10, 0, 0);
    pOther->AddEntry(ENTRY_MOVE, 200, 1, 0);
    Scripts("entry 그림 {\n"
            "    적[0].그림(\"Foe.Spr\", \"Foe.Ani\");\n"
            "}\n");
    ASSERT_EQ(Enemy(0)->Spawn(50, 50, pDef, 0, 0), 1);
    ASSERT_EQ(Enemy(1)->Spawn(50, 80, pDef, 0, 0), 1);
    ASSERT_EQ(Enemy(2)->Spawn(50, 110, pOther, 0, 0), 1);
    Frames(3);
    ASSERT_EQ(Run("그림"), 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Enemy(i)->bActive, 0);
        for (CANI* p : Enemy(i)->apAni)
            EXPECT_EQ(p, nullptr);
    }
    ASSERT_EQ(Enemy(2)->bActive, 1) << "another definition's enemy stays";
    EXPECT_EQ(Enemy(2)->apAni[kAniStand]->ppFrame, pOther->apAni[kAniStand]->ppFrame);
    Frames(20);

    ASSERT_EQ(Enemy(0)->Spawn(50, 50, pDef, 0, 0), 1);
    EXPECT_EQ(Enemy(0)->apAni[kAniStand]->ppFrame, pDef->apAni[kAniStand]->ppFrame);
    Frames(2);
    EXPECT_EQ(Enemy(0)->bActive, 1);
}

TEST_F(EnemyReloadTest, ARefusedProgrammeNumberLeavesNoProgrammeOpen) {
    Programme(kRight, 0);
    ASSERT_EQ(pDef->GetListLen(0), 2);
    for (int n : {10, -1, 127}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(Method(3, ARGS().Char(n)), 1);
        ASSERT_EQ(Method(5, ARGS().Char(77)), 1); // speed
        ASSERT_EQ(Method(13, ARGS()), 1);         // restart
        EXPECT_EQ(pDef->GetListLen(0), 2);
        EXPECT_EQ(pDef->GetList(0)[2].bType, ENTRY_END) << "the end entry stays";
        EXPECT_EQ(pDef->GetList(0)[1].nArg1, 200);
    }
    // A good number opens a programme again.
    ASSERT_EQ(Method(3, ARGS().Char(4)), 1);
    ASSERT_EQ(Method(5, ARGS().Char(7)), 1);
    EXPECT_EQ(pDef->GetListLen(4), 1);
    EXPECT_EQ(pDef->GetList(4)[0].nArg1, 7);
}

TEST_F(EnemyReloadTest, StartDelaysUpToTheCountersWidthWaitInFull) {
    Programme(kRight, 0);
    struct CASE {
        int nDelay;
        int nWaited; // steps that leave the enemy standing
    };
    const CASE cases[] = {{40000, 40000}, {65535, 65535}, {32768, 32768}, {-5, 0}, {70000, 65535}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nDelay);
        CENEMY* p = Enemy(0);
        p->Remove();
        ASSERT_EQ(p->Spawn(50, 50, pDef, c.nDelay, 0), 1);
        for (int k = 0; k < c.nWaited; ++k)
            ASSERT_EQ(Step(p), STEP_NORMAL);
        EXPECT_EQ(p->nX10, 500) << "still waiting";
        Step(p);
        Step(p);
        EXPECT_EQ(p->nX10, 510) << "the programme has begun";
    }
}

} // namespace
