// PNG files through libpng, for screenshots and the picture tools.
#pragma once

#include "../platform/types.h"

#include <string>
#include <vector>

// Writes an 8-bit indexed picture with its 256-colour palette. Writes to a temporary file and
// renames it, so no half-written file is left. Returns false with a message on failure.
bool WritePngIndexed(const std::string& sPath, int nW, int nH, const BYTE* pPixels,
                     const PALENTRY* pPalette, std::string& sError);
