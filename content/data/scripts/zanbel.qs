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
상수 해질녘바다 = 1;
상수 불타는봉우리 = 2;

// Where new decorations appear: just past the right edge of the play field.
상수 오른쪽밖 = 330;

// Stage-end phases.
상수 끝단계 = 1;
상수 결산 = 10;
상수 게임끝 = 20;

// The hero and the kinds of enemy the stages define (each stage fills the slots it uses).
인물 잔벨 = 0;
적 박쥐 = 0;
적 슬라임 = 1;
적 불정령 = 2;
적 슬라임왕 = 3;   // stage 1's boss, in the slime's pictures
적 박쥐왕 = 4;     // stage 2's boss, in the bat's pictures
적 눈박쥐 = 5;     // stage 3's hunting bats
적 게 = 6;         // stage 2's crabs, snapping their claws at close quarters
적 서리불꽃 = 7;   // stage 3's frost wisps, which pour out a wall of shots
적 얼음거인 = 8;   // stage 3's ice giant, whose quake sweeps the whole field
적 수정 = 9;       // stage 3's crystal of frozen fire
적 얼음판 = 10;    // the slabs of ice that guard the crystal

// The enemies' animations: 0 is their idle and moving pose in every pack.
상수 박쥐피격 = 1;
상수 박쥐죽음 = 2;
상수 슬라임발사 = 1;
상수 슬라임피격 = 2;
상수 슬라임죽음 = 3;
상수 불정령발사 = 1;
상수 불정령피격 = 2;
상수 불정령죽음 = 3;
상수 게왼쪽 = 0;
상수 게오른쪽 = 1;
상수 게집게 = 2;
상수 게피격 = 3;
상수 게죽음 = 4;
상수 불꽃뿜기 = 1;     // the wisp's, the crystal's and the giant's second animation
상수 거인지진 = 1;
상수 적피격 = 2;       // struck and dying: animations 2 and 3 of the wisp, the giant and the crystal
상수 적죽음 = 3;
상수 판피격 = 1;
상수 판죽음 = 2;

// Pictures of the common shot pack the enemies fire.
상수 작은탄 = 3;
상수 큰탄 = 4;
상수 바늘 = 5;

// Where groups appear: just past the right edge; a height above 1000 is drawn at random.
상수 오른쪽 = 340;
상수 아무높이 = 1100;
상수 바닥 = 178;

// Zanbel, the quill swordsman: he must move, guard and strike to last the journey.
항목 Zanbel.주인공설정 {
    잔벨.생성();
    잔벨.이름 = "잔벨";
    잔벨.레벨 = 1;
    잔벨.경험치 = 0;
    잔벨.다음경험치 = 200;
    잔벨.최대체력 = 300;
    잔벨.체력 = 300;
    잔벨.성장 = 20;
    잔벨.최대마력 = 60;
    잔벨.마력 = 60;
    잔벨.최대기력 = 100;
    잔벨.기력 = 40;
    잔벨.속도 = 3;
    잔벨.검 = 20; // the status display shows "Atk 5"
    잔벨.미사일 = 6;
    잔벨.특수기1비용 = 10;
    잔벨.특수기2비용 = 15;
    잔벨.특수기3비용 = 25;
    잔벨.특수기4비용 = 35;
    잔벨.그림("Zanbel.Tdp", "ZanbelAni.Tdp");
    잔벨.조준점(16, 16);
}

항목 Zanbel.시작 {
    무대.스테이지(1, "푸른숲");
    무대.스테이지(2, "노을해안");
    무대.스테이지(3, "달빛봉우리");
}
