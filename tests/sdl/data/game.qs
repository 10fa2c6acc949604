// The data set of the real programs' tests: the start-up entries and one stage that does
// nothing. The pictures, palettes and songs are made by tests/sdl/testdata_main.cpp.
entry Zanbel.주인공설정 {
}

entry Zanbel.시작 {
    Stage.SetStage(1, "빈터");
}

entry 빈터.시작 {
}
