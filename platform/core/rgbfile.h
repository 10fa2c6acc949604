// The colour-map file (.RGB): byte table in docs/formats.md.
#pragma once

#include "../types.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kRgbFileSize = 1036;

// The file's bytes for 256 palette entries.
std::vector<BYTE> EncodeRgbMap(const PALENTRY* pPal);
// Checks a whole file and takes its 256 entries; false with a reason when it is not one.
bool DecodeRgbMap(const std::vector<BYTE>& file, PALENTRY* pPal, std::string& sError);
