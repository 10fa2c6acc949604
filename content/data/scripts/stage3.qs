// Stage 3, "달빛봉우리" (the moonlit peaks): a winter night among snowy pines, the last stage.

항목 달빛봉우리.적설정 {
    // Bats: straight across, in waves up and down, or a swoop at the hero.
    박쥐.생성();
    박쥐.그림("Bat.Tdp", "BatAni.Tdp");
    박쥐.이름 = "박쥐";
    박쥐.최대체력 = 40;
    박쥐.공격력 = 20;
    박쥐.방어력 = 0;
    박쥐.보상 = 10;
    박쥐.피격애니 = 박쥐피격;
    박쥐.죽음애니 = 박쥐죽음;
    박쥐.이동목록(0);
    박쥐.속도(20);
    박쥐.이동(4, 0);
    박쥐.이동목록(1);
    박쥐.속도(16);
    박쥐.이동(7, 24);
    박쥐.이동(1, 24);
    박쥐.처음으로();
    박쥐.이동목록(2);
    박쥐.속도(14);
    박쥐.이동(4, 60);
    박쥐.대기(20);
    박쥐.속도(30);
    박쥐.돌진(1);

    // Snow bats hunt: after a stretch of flight each draws one of three ways on: on across the
    // field, a chase to the hero ending in four aimed bullets, or a random wait and then a
    // spray of seven before it dives away.
    눈박쥐.생성();
    눈박쥐.그림("Bat.Tdp", "BatAni.Tdp");
    눈박쥐.이름 = "눈박쥐";
    눈박쥐.최대체력 = 30;
    눈박쥐.공격력 = 18;
    눈박쥐.방어력 = 1;
    눈박쥐.보상 = 12;
    눈박쥐.발사애니 = 0;
    눈박쥐.피격애니 = 박쥐피격;
    눈박쥐.죽음애니 = 박쥐죽음;
    눈박쥐.탄종류(0, 작은탄, 4, 30);
    눈박쥐.탄종류(1, 작은탄, 6, 25);
    눈박쥐.이동목록(0);
    눈박쥐.속도(16);
    눈박쥐.이동(4, 40);
    눈박쥐.목록전환(1003);
    눈박쥐.이동목록(1);
    눈박쥐.속도(12);
    눈박쥐.추적(60, 0);
    눈박쥐.발사(0, 1, 100);
    눈박쥐.속도(30);
    눈박쥐.이동(9, 0);
    눈박쥐.이동목록(2);
    눈박쥐.대기(1040);
    눈박쥐.발사(1, 1, 100);
    눈박쥐.속도(24);
    눈박쥐.이동(1, 0);

    // Frost wisps come in a column from the top of the field to the bottom, stop together at
    // the right and pour out frost: each fires a bullet straight ahead on every step of its
    // pouring, so the column sends a wall of shots across the whole field that no move gets
    // through (one is deadly, and a guard takes them one after another). Only a special,
    // while it lasts, lets them pass. Then their programme ends and they are gone.
    서리불꽃.생성();
    서리불꽃.그림("Wisp.Tdp", "WispAni.Tdp");
    서리불꽃.이름 = "서리불꽃";
    서리불꽃.최대체력 = 200;
    서리불꽃.공격력 = 100;
    서리불꽃.방어력 = 20;
    서리불꽃.보상 = 2;
    서리불꽃.발사애니 = 불꽃뿜기;
    서리불꽃.피격애니 = 적피격;
    서리불꽃.죽음애니 = 적죽음;
    서리불꽃.탄종류(0, 작은탄, 9, 50);
    서리불꽃.이동목록(0);
    서리불꽃.속도(20);
    서리불꽃.이동(4, 18);
    서리불꽃.대기(40);
    서리불꽃.발사(0, 0, 2000);
    서리불꽃.대기(30);

    // The ice giant walks in, raises its arms and brings them down three times: frost leaps up
    // all across the field, a blow no hero lives through unguarded. Its stone hide shrugs off
    // blades and shots (each takes one hit point); only the diving cut, five times the sword,
    // goes through it. Then it climbs away.
    얼음거인.생성();
    얼음거인.그림("Giant.Tdp", "GiantAni.Tdp");
    얼음거인.이름 = "얼음거인";
    얼음거인.최대체력 = 400;
    얼음거인.공격력 = 24;
    얼음거인.방어력 = 40;
    얼음거인.보상 = 60;
    얼음거인.피격애니 = 적피격;
    얼음거인.죽음애니 = 적죽음;
    얼음거인.이동목록(0);
    얼음거인.속도(10);
    얼음거인.이동(4, 40);
    얼음거인.대기(60);
    얼음거인.근접공격(거인지진, 1000);
    얼음거인.대기(60);
    얼음거인.근접공격(거인지진, 1000);
    얼음거인.대기(60);
    얼음거인.근접공격(거인지진, 1000);
    얼음거인.대기(30);
    얼음거인.속도(20);
    얼음거인.이동(8, 0);

    // The crystal of frozen fire stands at the right behind three slabs of ice and flares at the
    // hero, three aimed bullets on every step of its flare, for as long as it stands. A blade
    // stops at the first slab it meets; the strong shots of a charged release (and the thrust
    // and the leap) fly on through them to the crystal.
    수정.생성();
    수정.그림("Ice.Tdp", "CrystalAni.Tdp");
    수정.이름 = "수정";
    수정.최대체력 = 60;
    수정.공격력 = 30;
    수정.방어력 = 0;
    수정.보상 = 40;
    수정.발사애니 = 불꽃뿜기;
    수정.피격애니 = 적피격;
    수정.죽음애니 = 적죽음;
    수정.탄종류(0, 작은탄, 10, 35);
    수정.이동목록(0);
    수정.속도(30);
    수정.이동(4, 46);                      // in from past the blades' reach, behind the slabs
    수정.목록전환(1);
    수정.이동목록(1);
    수정.속도(20);
    수정.목표(300, 60, 3);                 // back to its place when shots drove it off
    수정.대기(90);
    수정.발사(0, 0, 100);
    수정.처음으로();

    // The slabs: not to be broken, and hard as stone to blade and shot alike, each keeps its place
    // before the crystal. Blows push them back only half as far as other foes (as they do a
    // boss), so a strong shot gets past a slab instead of driving it before it. They never leave
    // the field, so their boss flag never ends the stage.
    얼음판.생성();
    얼음판.그림("Ice.Tdp", "SlabAni.Tdp");
    얼음판.이름 = "얼음판";
    얼음판.보스();
    얼음판.최대체력 = 30000;
    얼음판.공격력 = 30;
    얼음판.방어력 = 60;
    얼음판.보상 = 1;
    얼음판.피격애니 = 판피격;
    얼음판.죽음애니 = 판죽음;
    얼음판.이동목록(0);
    얼음판.속도(20);
    얼음판.이동(4, 35);
    얼음판.목록전환(1);
    얼음판.이동목록(1);
    얼음판.속도(20);
    얼음판.목표(268, 34, 3);
    얼음판.대기(30);
    얼음판.처음으로();
    얼음판.이동목록(2);
    얼음판.속도(20);
    얼음판.이동(4, 35);
    얼음판.목록전환(3);
    얼음판.이동목록(3);
    얼음판.속도(20);
    얼음판.목표(268, 60, 3);
    얼음판.대기(30);
    얼음판.처음으로();
    얼음판.이동목록(4);
    얼음판.속도(20);
    얼음판.이동(4, 35);
    얼음판.목록전환(5);
    얼음판.이동목록(5);
    얼음판.속도(20);
    얼음판.목표(268, 86, 3);
    얼음판.대기(30);
    얼음판.처음으로();

    // The fire spirit: it takes its place and fights in two phases that it switches between
    // for as long as it stands: aimed fire and a stream of flame while it rises and sinks, then
    // needles every way, fans with shots in all eight directions and a swoop at the hero. Its
    // fall, once defeated, ends the stage.
    불정령.생성();
    불정령.그림("Boss.Tdp", "BossAni.Tdp");
    불정령.이름 = "불정령";
    불정령.최대체력 = 600;
    불정령.공격력 = 40;
    불정령.방어력 = 3;
    불정령.보상 = 5;
    불정령.보스();
    불정령.발사애니 = 불정령발사;
    불정령.피격애니 = 불정령피격;
    불정령.죽음애니 = 불정령죽음;
    불정령.중심(-12, 4);
    불정령.탄종류(0, 큰탄, 3, 35);
    불정령.탄종류(1, 바늘, 0, 35);
    불정령.탄종류(2, 작은탄, 5, 40);
    불정령.탄종류(3, 작은탄, 9, 40);
    불정령.탄종류(4, 바늘, 8, 35);
    불정령.이동목록(0);
    불정령.속도(15);
    불정령.목표(250, 90, 4);
    불정령.목록전환(1);
    // Phase one: aimed fire from its place.
    불정령.이동목록(1);
    불정령.속도(15);
    불정령.목표(250, 90, 6);
    불정령.발사(0, 1, 100);
    불정령.이동(8, 30);
    불정령.발사(2, 1, 100);
    불정령.이동(2, 60);
    불정령.발사(3, 0, 100);
    불정령.이동(8, 30);
    불정령.목록전환(2);
    // Phase two: rings of needles, then a swoop across the field and back.
    불정령.이동목록(2);
    불정령.속도(15);
    불정령.목표(240, 60, 6);
    불정령.발사(1, 1, 100);
    불정령.대기(30);
    불정령.발사(1, 1, 100);
    불정령.속도(30);
    불정령.돌진(0);
    불정령.속도(20);
    불정령.목표(250, 120, 6);
    불정령.발사(4, 1, 100);
    불정령.목록전환(1);
}

항목 달빛봉우리.시작 {
    무대.색상표("Stage3.RGB", 1);
    무대.레이어팩("Peaks.Tdp");
    무대.레이어그림(하늘, 0, 0, 0, 1);
    무대.레이어그림(먼산, 0, 60, 1, 1);
    무대.레이어그림(언덕, 0, 111, 2, 1);
    무대.레이어그림(숲, 0, 138, 3, 1);
    무대.레이어그림(땅, 0, 196, 4, 1);
    무대.레이어그림(앞풀, 0, 190, 5, 1);
    무대.레이어움직임(하늘, 1, 0, 8);
    무대.레이어움직임(먼산, 1, 1, 4);
    무대.레이어움직임(언덕, 1, 1, 2);
    무대.레이어움직임(숲, 1, 1, 1);
    무대.레이어움직임(땅, 2, 1, 1);
    무대.레이어움직임(앞풀, 3, 1, 1);
    무대.인물등장(0, 잔벨);
    무대.인물위치(0, 40, 90);
    무대.스프라이트팩("PeaksObj.Tdp");
    무대.탄그림("Common.Tdp", "CommonAni.Tdp");
    무대.음악("Stage3.Mid");
    무대.페이드(5);

    // The peaks by night with fire on the summit, then the last climb.
    대화.얼굴팩("Faces.Tdp");
    대화.장면팩("Scenes.Tdp");
    대화.시작();
    대화.글자속도(3);
    대화.장면(불타는봉우리);
    대화.말("눈 덮인 봉우리 꼭대기에");
    대화.말("불길이 타오르고 있었다.");
    대화.장면(-1);
    대화.얼굴(잔벨얼굴);
    대화.말("봉우리 위에서");
    대화.말("불의 기운이 느껴진다.");
    대화.퇴장();
    대화.얼굴(정령얼굴);
    대화.말("불정령이 검을 노린다.");
    대화.말("끝까지 물러서지 마라.");
    대화.퇴장();
    대화.재생();
}

항목 달빛봉우리.반복 {
    무대.장식(하늘, 오른쪽밖, 4, 큰별, 6);
    무대.장식(하늘, 오른쪽밖, 24, 작은별, 16);
    무대.장식(하늘, 오른쪽밖, 60, 작은별, 16);
    무대.장식(하늘, 오른쪽밖, 90, 작은별, 10);
    무대.장식(하늘, 오른쪽밖, 30, 중간구름, 6);
    무대.장식(땅, 오른쪽밖, -150, 별똥별, 3);      // drawn high up, where no ridge reaches
    무대.장식(숲, 오른쪽밖, 48, 덤불, 12);
    무대.장식(땅, 오른쪽밖, 14, 바위, 20);
}

// A rumble far up the mountain: the picture shakes (in the 320x200 profile).
항목 달빛봉우리.14 {
    무대.흔들기(60);
}

항목 달빛봉우리.1 {
    박쥐.출현(오른쪽, 아무높이, 4, 15, 1);
}

// The crystal and its slabs of ice: they stay until the crystal is broken.
항목 달빛봉우리.3 {
    수정.출현(440, 60, 1, 0, 0);
    얼음판.출현(오른쪽, 34, 1, 0, 0);
    얼음판.출현(오른쪽, 60, 1, 0, 2);
    얼음판.출현(오른쪽, 86, 1, 0, 4);
}

// The ice giant and its quakes.
항목 달빛봉우리.8 {
    얼음거인.출현(오른쪽, 100, 1, 0, 0);
}

// The wall of frost: seven wisps from the top of the field to its bottom.
항목 달빛봉우리.12 {
    서리불꽃.출현(오른쪽, 14, 1, 0, 0);
    서리불꽃.출현(오른쪽, 42, 1, 0, 0);
    서리불꽃.출현(오른쪽, 70, 1, 0, 0);
    서리불꽃.출현(오른쪽, 98, 1, 0, 0);
    서리불꽃.출현(오른쪽, 126, 1, 0, 0);
    서리불꽃.출현(오른쪽, 154, 1, 0, 0);
    서리불꽃.출현(오른쪽, 182, 1, 0, 0);
}

항목 달빛봉우리.4 {
    박쥐.출현(오른쪽, 60, 4, 20, 2);
}

항목 달빛봉우리.7 {
    박쥐.출현(오른쪽, 아무높이, 6, 10, 0);
}

항목 달빛봉우리.10 {
    박쥐.출현(오른쪽, 140, 4, 20, 1);
}

항목 달빛봉우리.16 {
    박쥐.출현(오른쪽, 아무높이, 6, 10, 2);
}

항목 달빛봉우리.20 {
    불정령.출현(오른쪽, 90, 1, 0, 0);
    무대.음악("Boss.Mid");
}

항목 달빛봉우리.23 {
    눈박쥐.출현(오른쪽, 아무높이, 3, 30, 0);
}

항목 달빛봉우리.29 {
    눈박쥐.출현(오른쪽, 아무높이, 3, 30, 0);
}

// A way out that needs no picture: should the spirit never come, the night still ends.
항목 달빛봉우리.150 {
    무대.스테이지끝(끝단계);
}

// The ending, once the spirit has fallen: the sword back in its stone by moonlight, the last
// words, the credits, then the night fades out with the music and the game ends.
항목 달빛봉우리.끝0 {
    대화.얼굴팩("Faces.Tdp");
    대화.장면팩("Scenes.Tdp");
    대화.시작();
    대화.글자속도(3);
    대화.얼굴(정령얼굴);
    대화.말("불정령이 쓰러졌다.");
    대화.말("숲과 바다와 봉우리에");
    대화.말("다시 평화가 왔다.");
    대화.퇴장();
    대화.얼굴(잔벨얼굴);
    대화.말("이 검은 이제");
    대화.말("제자리로 돌려보내자.");
    대화.퇴장();
    대화.음악("End.Mid");
    대화.장면(빈터);
    대화.말("검은 다시 돌 속에서");
    대화.말("달빛 아래 잠들었다.");
    대화.말("- 끝 -");
    대화.말("퀼로바 프로젝트");
    대화.말("그림 음악 글 스크립트");
    대화.말("퀼로바의 생성기들");
    대화.말("글꼴: GNU Unifont");
    대화.말("엔진: 퀼로바");
    대화.말("함께해 주어 고맙습니다.");
    대화.페이드(4);
    대화.음악(".");
    대화.스테이지끝(게임끝);
    대화.재생();
}
