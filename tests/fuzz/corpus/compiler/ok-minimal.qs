// The smallest data set the game starts in: the main pack, the two start-up entries and one
// stage that does nothing.
entry Zanbel.주인공설정 {
}

entry Zanbel.시작 {
    Stage.SetStage(1, "빈터");
}

entry 빈터.시작 {
}
