// The demo's picture generator: each function paints one scene's pictures into the output
// folder as indexed PNG files sharing that scene's palette.
#pragma once

#include "glyphs.h"
#include "paint.h"

#include <string>

namespace demo {

// Colours every stage palette holds at the same indices, so the status display, the digits and
// the common shot pictures look the same in every stage.
struct SHARED {
    int nWhite, nBlack;
    RAMP grey; // 8 dark to light
    int nOutlineBlue, nOutlineRed, nOutlineYellow, nOutlineGrey;
    int nHpBar, nMpBar, nGpBar, nExpBar, nEnemyBar, nDefeatBar;
    RAMP gold;   // 6 dark to light
    RAMP panel;  // 4 dark to light blue
    RAMP fire;   // 6 dark red to white-yellow
    RAMP energy; // 5 deep blue to white-cyan
};
// Adds the shared colours to an empty palette (they take indices 1 to 40).
SHARED AddShared(PALETTE& pal);

// Writes a 16x16 picture whose pixel i has palette index i: the input of a colour map.
void SaveSwatch(const std::string& sPath, const PALETTE& pal);

// Scene painters; sOut is the output folder (it exists), pictures go below it.
void PaintLogo(const std::string& sOut, const UNIFONT& font);
void PaintTitle(const std::string& sOut, const UNIFONT& font);
void PaintGameOver(const std::string& sOut, const UNIFONT& font);
void PaintStatus(const std::string& sOut, const PALETTE& stagePal, const SHARED& sh);
void PaintShots(const std::string& sOut, const PALETTE& stagePal, const SHARED& sh);
// The hero's poses (folder hero) and the enemies' (folder enemy), in the shared colours.
void PaintActors(const std::string& sOut, const PALETTE& stagePal, const SHARED& sh);
// Stage n (1, 2, 3): its colour map swatch, layer pictures and placed sprites. Returns the
// stage's palette (stage 1's is the one the status pictures are written with).
PALETTE PaintStage(const std::string& sOut, int nStage, SHARED& sh);
// The dialogue's speaker portraits (in the first stage's colours) and its scene picture with the
// scene colour map's swatch "Lumorian.RGB.png".
void PaintDialog(const std::string& sOut, const PALETTE& stagePal);

} // namespace demo
