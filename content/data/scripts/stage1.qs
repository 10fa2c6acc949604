// Stage 1, "푸른숲" (the green forest): a bright morning over wooded hills.

항목 푸른숲.적설정 {
}

항목 푸른숲.시작 {
    무대.색상표("Stage1.RGB", 1);          // loaded while the screen stays black
    무대.레이어팩("Forest.Tdp");
    무대.레이어그림(하늘, 0, 0, 0, 1);
    무대.레이어그림(먼산, 0, 60, 1, 1);
    무대.레이어그림(언덕, 0, 111, 2, 1);
    무대.레이어그림(숲, 0, 138, 3, 1);
    무대.레이어그림(땅, 0, 196, 4, 1);
    무대.레이어그림(앞풀, 0, 190, 5, 1);
    // Speed, vertical step and scale: a pixel every six frames far away, three a frame in front.
    무대.레이어움직임(하늘, 1, 0, 6);
    무대.레이어움직임(먼산, 1, 1, 4);
    무대.레이어움직임(언덕, 1, 1, 2);
    무대.레이어움직임(숲, 1, 1, 1);
    무대.레이어움직임(땅, 2, 1, 1);
    무대.레이어움직임(앞풀, 3, 1, 1);
    무대.인물등장(0, 잔벨);
    무대.인물위치(0, 40, 90);
    무대.스프라이트팩("ForestObj.Tdp");
    무대.탄그림("Common.Tdp", "CommonAni.Tdp");
    무대.음악("Stage1.Mid");
    무대.페이드(5);                        // fade in from black

    // The opening scene: the clearing by moonlight, then Zanbel and the forest's spirit. Return
    // skips it from its third line on while the scene picture is up (and stops the music, as
    // every skip does).
    대화.얼굴팩("Faces.Tdp");
    대화.장면팩("Scenes.Tdp");
    대화.시작();
    대화.글자속도(3);
    대화.장면(빈터);
    대화.말("달빛 아래 오래된 검이");
    대화.말("잠들어 있었다...");
    대화.말("");
    대화.말("그 검을 찾아 한 검사가");
    대화.말("숲에 들어섰다.");
    대화.장면(-1);                         // back to the forest
    대화.얼굴(잔벨얼굴);
    대화.말("여기가 푸른숲인가.");
    대화.말("검의 기운이 느껴진다.");
    대화.퇴장();
    대화.얼굴(정령얼굴);
    대화.말("깃펜의 검사여, 오라.");
    대화.말("숲을 어지럽히는 자들을");
    대화.말("물리쳐 다오.");
    대화.퇴장();
    대화.재생();
}

항목 푸른숲.반복 {
    무대.장식(하늘, 오른쪽밖, 8, 큰구름, 10);
    무대.장식(하늘, 오른쪽밖, 36, 중간구름, 14);
    무대.장식(먼산, 오른쪽밖, -38, 작은구름, 14);
    무대.장식(언덕, 오른쪽밖, -76, 새떼, 6);
    무대.장식(숲, 오른쪽밖, 46, 덤불, 30);
    무대.장식(땅, 오른쪽밖, -6, 꽃, 60);
    무대.장식(땅, 오른쪽밖, 12, 바위, 25);
}

항목 푸른숲.35 {
    무대.스테이지끝(끝단계);
}

항목 푸른숲.끝1 {
    무대.스테이지끝(결산);
}
