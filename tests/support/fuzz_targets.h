// Readers of outside data driven by arbitrary bytes: the same functions serve the libFuzzer
// programs (tests/fuzz/*_fuzz.cpp) and the replay of their corpora as ordinary tests. Each
// returns 1 when the reader accepted the bytes and 0 when it refused them; neither may crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int FuzzKeywordTable(const uint8_t* p, size_t n);
int FuzzScriptRun(const uint8_t* p, size_t n);
int FuzzPack(const uint8_t* p, size_t n);
int FuzzAnimation(const uint8_t* p, size_t n);
int FuzzSprite(const uint8_t* p, size_t n);
int FuzzPcx(const uint8_t* p, size_t n);
int FuzzColorMap(const uint8_t* p, size_t n);
// A whole game run: script commands of all four classes and key changes from the bytes.
int FuzzScriptPlay(const uint8_t* p, size_t n);
// The tools' readers: compiler sources (with a folder of include chains and cycles), the
// disassembler's pair of files, pack manifests, key scripts, the animation and hit-table
// decoders, PNG pictures, rgb build's colour lists; the game's font file and the real backend's
// reader of song lengths.
int FuzzCompiler(const uint8_t* p, size_t n);
int FuzzDisasm(const uint8_t* p, size_t n);
int FuzzManifest(const uint8_t* p, size_t n);
int FuzzKeyScript(const uint8_t* p, size_t n);
int FuzzAniDecode(const uint8_t* p, size_t n);
int FuzzPng(const uint8_t* p, size_t n);
int FuzzColorList(const uint8_t* p, size_t n);
int FuzzFont(const uint8_t* p, size_t n);
int FuzzMidi(const uint8_t* p, size_t n);
// The settings file's text (quillobar.ini), with a fixed table of key and pad-button names.
int FuzzSettings(const uint8_t* p, size_t n);
// Inputs of the script-play target from a data folder's compiled scripts: one a stage, its
// entries' words put into the target's first stage, the next stage's into the second.
std::vector<std::string> ScriptPlaySeeds(const std::string& sDataDir);

// The target of a name ("pack", "animation", ...), or null.
typedef int (*FUZZTARGET)(const uint8_t*, size_t);
FUZZTARGET FuzzTargetByName(const std::string& sName);
