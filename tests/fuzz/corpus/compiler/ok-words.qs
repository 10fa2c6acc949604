entry E { word(3, 99, 0, 7) char 1, short 2; long 5; string "\x80"; }
