// Everything the game asks of the machine.
#pragma once

#include "bitmap.h"
#include "display.h"
#include "files.h"
#include "keyboard.h"
#include "messages.h"
#include "pack.h"
#include "sound.h"
#include "types.h"
