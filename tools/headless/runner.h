// The headless runner: the game on the headless backend with scripted keys, writing state,
// events and screenshots.
#pragma once

int RunHeadless(int argc, char** argv);
