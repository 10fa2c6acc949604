// One stage of scenery, music and waves, ending the game from its end phase:
// waves 0 and 1 shake the screen, wave 2 asks for the end, end wave 0 changes the music,
// end wave 1 fades out and end wave 2 ends the program.
entry Zanbel.주인공설정 {
}

entry Zanbel.시작 {
    Stage.SetStage(1, "숲");
}

entry 숲.적설정 {
}

entry 숲.시작 {
    Stage.ColorMap("Stage1.RGB", 1);
    Stage.OpenLayerPack("Forest.Tdp");
    Stage.SetLayerPicture(0, 0, 0, 0, 1);
    Stage.SetLayerMotion(0, 1, 0, 1);
    Stage.SetLayerPicture(5, 0, 140, 1, 1);
    Stage.SetLayerMotion(5, 3, 1, 1);
    Stage.OpenSpritePack("Trees.Tdp");
    Stage.PlaceCharacter(0, 40, 0);
    Stage.Music("Forest.Mid");
    Stage.Fade(5);
}

entry 숲.반복 {
    Stage.Decorate(5, 330, 150, 0, 127);
}

entry 숲.0 {
    Stage.Shake(4);
}

entry 숲.1 {
    Stage.Shake(6);
}

entry 숲.2 {
    Stage.EndStage(1);
}

entry 숲.끝0 {
    Stage.Music("End.Mid");
}

entry 숲.끝1 {
    Stage.Fade(4);
}

entry 숲.끝2 {
    Stage.EndStage(20);
}
