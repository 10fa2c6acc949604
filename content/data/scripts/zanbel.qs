// The start of the demo game: the hero's set-up and the list of stages.

// The layers every stage dresses alike (0 to 4 behind the actors, 5 to 9 in front of them).
상수 하늘 = 0;      // the sky
상수 먼산 = 1;      // the far range
상수 언덕 = 2;      // hills
상수 숲 = 3;        // the strip of trees
상수 땅 = 4;        // the ground
상수 앞풀 = 8;      // the foreground

// Pictures of the placed-sprite packs.
상수 큰구름 = 0;
상수 중간구름 = 1;
상수 작은구름 = 2;
상수 새떼 = 3;
상수 바위 = 4;
상수 덤불 = 5;
상수 꽃 = 6;
상수 큰별 = 7;
상수 작은별 = 8;
상수 별똥별 = 9;

// Pictures of the dialogue packs: speakers in Faces.Tdp, scenes in Scenes.Tdp.
상수 잔벨얼굴 = 0;
상수 정령얼굴 = 1;
상수 빈터 = 0;

// Where new decorations appear: just past the right edge of the play field.
상수 오른쪽밖 = 330;

// Stage-end phases.
상수 끝단계 = 1;
상수 결산 = 10;
상수 게임끝 = 20;

// The hero is made here once characters can be set up by scripts; until then the stages play
// their scenery, music and fades alone.
항목 Zanbel.주인공설정 {
}

항목 Zanbel.시작 {
    무대.스테이지(1, "푸른숲");
    무대.스테이지(2, "노을해안");
    무대.스테이지(3, "달빛봉우리");
}
