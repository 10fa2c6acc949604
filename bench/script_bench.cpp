// The per-frame script run as the play frame does it: open "Kipo.O", find the stage's repeat
// entry through the keyword table, read its words and arguments, close the file. Time per run
// and its share of a 16 ms frame.
#include "platform/core/backend.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "tools/qs_compiler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteFile(const std::string& sPath, const std::string& sData) {
    FILE* f = fopen(sPath.c_str(), "wb");
    if (!f)
        return false;
    fwrite(sData.data(), 1, sData.size(), f);
    return fclose(f) == 0;
}

// A game of a few stages, so the table and the file are not trivially small; the repeat entry
// of Stage1 holds two decorations (chance 0: the draws happen, nothing is placed) and a word
// the dispatcher skips.
std::string Source() {
    std::string s = "인물 잔벨 = 0;\n적 박쥐 = 0;\n";
    for (int n = 1; n <= 5; ++n) {
        std::string sStage = "Stage" + std::to_string(n);
        s += "entry " + sStage + ".적설정 { 박쥐.생성(); 박쥐.최대체력 = 30; }\n";
        s +=
            "entry " + sStage + ".시작 { 무대.레이어그림(0, 0, 0, 1, 1); 무대.음악(\"a.Mid\"); }\n";
        s += "entry " + sStage +
             ".반복 {\n"
             "    무대.장식(1, 330, 40, 2, 0);\n"
             "    무대.장식(-3, 330, 120, 3, 0);\n"
             "    word(3, 99, 0, 0);\n"
             "}\n";
        for (int w = 0; w < 30; ++w)
            s += "entry " + sStage + "." + std::to_string(w) +
                 " { 박쥐.출현(330, 1100, 3, 20, 0); }\n";
    }
    return s;
}

struct SCRIPTGAME {
    SCRIPTGAME() {
        headless::Reset(1000);
        sDir = "/tmp/quill-scriptbench-" + std::to_string(getpid());
        mkdir(sDir.c_str(), 0777);
        QSOUTPUT out;
        std::vector<std::string> errors;
        if (!CompileQs({{sDir + "/bench.qs", Source()}}, out, errors)) {
            for (const auto& e : errors)
                fprintf(stderr, "script_bench: %s\n", e.c_str());
            return;
        }
        bOk = WriteFile(sDir + "/Kipo.O", out.sObject) &&
              WriteFile(sDir + "/Kipo.KWI", out.sKeywords);
        char aCwd[4096];
        if (getcwd(aCwd, sizeof(aCwd)))
            sOldCwd = aCwd;
        bOk = bOk && chdir(sDir.c_str()) == 0;
        ResetDataPathCache();
        pGame = new CGAME;
        bOk = bOk && pGame->LoadKeywords("Kipo.KWI");
        strcpy(pGame->aszStage[1], "Stage1");
        pGame->pszStage = pGame->aszStage[1];
        strcpy(pGame->szRepeat, pGame->EntryName("\xB9\xDD\xBA\xB9")); // 반복
    }
    ~SCRIPTGAME() {
        if (pGame) {
            pGame->Close();
            delete pGame;
        }
        if (!sOldCwd.empty() && chdir(sOldCwd.c_str()) != 0)
            fprintf(stderr, "script_bench: cannot return to %s\n", sOldCwd.c_str());
        std::string sCmd = "rm -rf '" + sDir + "'";
        if (system(sCmd.c_str()) != 0)
            fprintf(stderr, "script_bench: cannot remove %s\n", sDir.c_str());
        headless::Reset(0);
    }
    std::string sDir;
    std::string sOldCwd;
    CGAME* pGame = nullptr;
    bool bOk = false;
};

void BM_RepeatEntryRun(benchmark::State& state) {
    SCRIPTGAME g;
    if (!g.bOk || g.pGame->RunScript("Kipo.O", g.pGame->szRepeat) != 1) {
        state.SkipWithError("the repeat entry does not run");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g.pGame->RunScript("Kipo.O", g.pGame->szRepeat));
}
BENCHMARK(BM_RepeatEntryRun);

// A stage without a repeat entry still pays for the open and the look-up every frame.
void BM_MissingEntryRun(benchmark::State& state) {
    SCRIPTGAME g;
    if (!g.bOk) {
        state.SkipWithError("no script files");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g.pGame->RunScript("Kipo.O", "Stage1.\xB9\xDD\xBA\xB9x"));
}
BENCHMARK(BM_MissingEntryRun);

// A frame that is also due a wave: the repeat entry and one wave entry.
void BM_RepeatAndWaveRun(benchmark::State& state) {
    SCRIPTGAME g;
    if (!g.bOk) {
        state.SkipWithError("no script files");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.pGame->RunScript("Kipo.O", g.pGame->szRepeat));
        benchmark::DoNotOptimize(g.pGame->RunScript("Kipo.O", g.pGame->EntryNameNum(7)));
    }
}
BENCHMARK(BM_RepeatAndWaveRun);

} // namespace
