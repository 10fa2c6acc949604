// 16-bit PCM WAV files written from samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a WAV file: a RIFF header, the format chunk and the data chunk of the samples,
// interleaved when nChannels is more than one.
std::string WavFile(int nRate, int nChannels, const std::vector<int16_t>& samples);
