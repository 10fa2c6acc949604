// The first-stage option of the game programs (--stage NAME, QUILLOBAR_STAGE).
#pragma once

#include <string>

// Sets the stage play begins at from its UTF-8 name (or number); false with a message when the
// name cannot be written in code page 949 or is too long for the stage list.
bool SetFirstStage(const std::string& sName, std::string& sError);
