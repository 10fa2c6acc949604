// The sprite encoding shared by the library's pack reader and the pack builder.
#pragma once

#include "../bitmap.h"

#include <cstddef>
#include <vector>

constexpr int kSpriteTransparent = 0;

// Encodes a w x h picture of palette indices; pixels equal to nTransparent are not drawn. The
// project's pictures use index 0 as the transparent colour (kSpriteTransparent); a value outside
// 0..255 makes every pixel opaque. Empty when the size is out of range (0..32767 each side).
std::vector<BYTE> EncodeSprite(int nW, int nH, const BYTE* pPixels, int nTransparent);
// Checks an encoded sprite of n bytes and makes a new tagSSPR of it (ReleaseSpr frees it);
// null when the bytes are not a well-formed sprite.
tagSSPR* MakeSprite(const BYTE* pData, size_t n);
// Decodes a sprite back to w x h indices, nTransparent where nothing is drawn.
bool DecodeSprite(const tagSSPR* pSpr, int nTransparent, std::vector<BYTE>& pixels);
