/*
 * Builds a 16-bit PCM WAV image in a string, writing each number least significant byte first
 * whatever the machine's own byte order.
 */
#include "wavfile.h"

namespace {

void PutLittleEndian(std::string& s, uint32_t v, int n) {
    for (int k = 0; k < n; ++k)
        s += static_cast<char>((v >> (8 * k)) & 0xFF);
}

} // namespace

std::string WavFile(int nRate, int nChannels, const std::vector<int16_t>& samples) {
    uint32_t nData = static_cast<uint32_t>(samples.size() * 2);
    uint32_t nFrameBytes = static_cast<uint32_t>(nChannels) * 2;
    std::string s = "RIFF";
    // This size leaves out the first 8 bytes: three samples give 6 data bytes, so 42 here in a
    // 50-byte string.
    PutLittleEndian(s, 36 + nData, 4);
    s += "WAVEfmt ";
    PutLittleEndian(s, 16, 4);
    PutLittleEndian(s, 1, 2); // PCM
    PutLittleEndian(s, static_cast<uint32_t>(nChannels), 2);
    PutLittleEndian(s, static_cast<uint32_t>(nRate), 4);
    PutLittleEndian(s, static_cast<uint32_t>(nRate) * nFrameBytes, 4);
    PutLittleEndian(s, nFrameBytes, 2);
    PutLittleEndian(s, 16, 2);
    s += "data";
    PutLittleEndian(s, nData, 4);
    for (int16_t v : samples)
        PutLittleEndian(s, static_cast<uint16_t>(v), 2);
    return s;
}
