// Songs rendered once to PCM. FluidSynth plays a MIDI file with the General MIDI soundfont
// exactly as SDL2_mixer's FluidSynth music backend does (44.1 kHz, its default reverb and chorus,
// the gain SDL2_mixer sets at full music volume), and the samples go into a WAV file whose name
// and header carry a key made from the song's bytes and the soundfont's: a cache file that the
// real backend plays instead of synthesising the song as it plays.
//
// "Open.Mid" rendered with a soundfont is "Open.Mid.0123456789abcdef.wav", beside the song (as
// `quill data build` writes it) or in the user's cache folder. The file is a 16-bit stereo PCM
// WAV with one chunk of its own, "qsng", before the samples: the key (16 hexadecimal digits),
// the number of sample bytes and a checksum of them. A file whose key, sizes or checksum do not
// match is never played.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace songcache {

constexpr int kRate = 44100;
// SDL2_mixer sets FluidSynth's gain to 1.2 × volume / 128: the gain at full music volume. The
// music volume scales the PCM's samples in the same proportion.
constexpr float kGain = 1.2f;
// Songs shorter than this (empty or damaged ones) are not rendered.
constexpr long kShortestMillis = 100;

// Debian's FluidSynth loads a soundfont's samples with OpenMP tasks: on a team of one thread a
// core each load takes 85-140 ms and 220-290 ms of processor time (the idle workers spin after
// each section); one thread loads the same in 20-35 ms. OpenMP reads OMP_NUM_THREADS when the
// program starts, before main, so the calling thread's own team is set to one thread instead;
// a user's OMP_NUM_THREADS is left as it is. Nothing else in the programs uses OpenMP. The
// first call also makes the program's first FluidSynth synthesiser, while other callers wait:
// call it on every thread before it makes a synthesiser.
void LoadOnOneThread();

// A checksum of bytes (64 bits, not cryptographic), seeded.
uint64_t Checksum(const void* p, size_t n, uint64_t nSeed = 0);
// The checksum of a whole file; false with sError when it cannot be read.
bool FileChecksum(const std::string& sPath, uint64_t& nSum, std::string& sError);

// The key of a song's bytes rendered with the soundfont whose checksum is nFont: 16 digits.
std::string Key(const std::string& sSong, uint64_t nFont);
// True when the MIDI file reads as one and lasts kShortestMillis or longer: worth rendering.
bool Worth(const std::string& sSong);
// The cache file's name for a song's file name and key: "Open.Mid.KEY.wav".
std::string FileName(const std::string& sSongName, const std::string& sKey);
// $XDG_CACHE_HOME/quillobar, else ~/.cache/quillobar; empty when neither can be told.
std::string UserCacheDir();

// True when the file at sPath is a whole cache file of the key: its header, sizes and checksum
// match. sWhy says what is wrong otherwise ("no such file" when there is none).
bool IsValid(const std::string& sPath, const std::string& sKey, std::string& sWhy);

// Writes a cache file of interleaved stereo samples: to a temporary name beside sPath, renamed
// to sPath when it is whole. False with sError (and nothing left behind) on failure.
bool WriteFile(const std::string& sPath, const std::string& sKey,
               const std::vector<int16_t>& samples, std::string& sError);

// After a new rendering of the song file named sSongName (its file name, "Open.Mid") was put
// under sKey in the folder sDir: removes the song's other renderings there ("Open.Mid.KEY.wav"
// with any other key of 16 lowercase hexadecimal digits) and the temporary files of its
// renderings ("Open.Mid.KEY.wav.part" and a process id, any key) whose process has ended. Only
// files and links whose names are exactly those are removed (a link itself, never what it names);
// a live process's temporary file is kept. Returns a message, naming the file, for each that
// could not be removed.
std::vector<std::string> RemoveStale(const std::string& sDir, const std::string& sSongName,
                                     const std::string& sKey);

// Renders the MIDI file sSong with the soundfont sFont into the cache file sPath of the key.
// pStop, when set, cancels the rendering (false, sError "cancelled"). Nothing half-written is
// left behind. Runs on any thread; FluidSynth objects are its own.
bool Render(const std::string& sSong, const std::string& sFont, const std::string& sKey,
            const std::string& sPath, const std::atomic<bool>* pStop, std::string& sError);

} // namespace songcache
