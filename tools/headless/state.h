// One JSON object describing the game after a worked frame.
#pragma once

#include <string>

std::string GameStateJson(int nFrame);
