// Packs for tests, built by the real quill tool from manifest text, and the pictures they use.
#pragma once

#include "platform/types.h"
#include "support/run.h"

#include <string>
#include <vector>

// An indexed PNG of w x h palette indices; the palette is a grey ramp when none is given.
void WriteIndexedPicture(const std::string& sPath, int nW, int nH, const std::vector<BYTE>& pixels,
                         const PALENTRY* pPalette = nullptr);
// An RGBA PNG of w x h pixels, four bytes each (red, green, blue, alpha).
void WriteRgbaPicture(const std::string& sPath, int nW, int nH, const std::vector<BYTE>& rgba);

// Writes the manifest text to DIR/NAME.manifest (its paths are relative to DIR) and runs
// `quill pack build` on it with the output DIR/NAME.
RUNRESULT BuildPack(const TempDir& dir, const std::string& sPackName, const std::string& sManifest);
// The same, failing the running test with quill's message when the build fails. Returns the
// pack's path.
std::string MakePack(const TempDir& dir, const std::string& sPackName,
                     const std::string& sManifest);
// Runs quill with the given arguments.
RUNRESULT RunQuill(const std::vector<std::string>& args);
