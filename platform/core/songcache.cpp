/*
 * Renders MIDI songs through FluidSynth into 16-bit stereo WAV files and checks such files before
 * they are used again. Key hashes the song, the soundfont's checksum and the render settings into
 * 16 hex digits, which go into both the file's name and its header. Render feeds blocks of samples
 * to WRITER, which sums them and moves a temporary file into place once the header is complete.
 * IsValid rebuilds that header and repeats the sum, so Header and SUM have to stay the same for
 * writing and checking. RemoveStale finds leftovers by the name pattern alone.
 */
#include "songcache.h"

#include "midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <signal.h>
#include <unistd.h>

namespace songcache {

namespace fs = std::filesystem;

namespace {

// A chunk of our own between "fmt " and "data"; WAV readers skip chunks they do not know, so the
// file still plays elsewhere.
constexpr char kChunk[] = "qsng";
constexpr size_t kKeyLength = 16;
// "RIFF" size "WAVE", "fmt " 16 and its 16 bytes, "qsng" 32 and its 32 bytes, "data" size.
constexpr size_t kFmtAt = 12;
// The offsets work out as 12 + 8 + 16 = 36 for this chunk, 36 + 8 + 32 = 76 for "data", and 84
// bytes for the whole header.
constexpr size_t kOwnAt = kFmtAt + 8 + 16;
constexpr size_t kDataAt = kOwnAt + 8 + 32;
constexpr size_t kHeaderBytes = kDataAt + 8;
constexpr int kChannels = 2;
// A block is 1024 frames x 2 channels x 2 bytes = 4096 bytes, a multiple of the 32 that SUM needs
// of its pieces.
constexpr int kFramesABlock = 1024;

// The multiplication carries changes only towards the high bits, so the shift brings them back
// down. For a fixed w, each step can be undone, so two different states never become one.
uint64_t Mix(uint64_t h, uint64_t w) {
    h ^= w;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// A checksum taken piece by piece, in four lanes of 8-byte words so that the processor works on
// them side by side: the same as Checksum of all the pieces at once when every piece but the
// last is a multiple of 32 bytes long.
struct SUM {
    uint64_t h[4];
    uint64_t nBytes = 0;
    explicit SUM(uint64_t nSeed) {
        // Every lane starts from its own constant and takes in the seed, so equal words in
        // different lanes do not run in step.
        for (int k = 0; k < 4; ++k)
            h[k] = Mix(0x6A09E667F3BCC908ull + k, nSeed);
    }
    // Words left over after the last full 32 bytes all go into lane 0, which is why piece lengths
    // matter: 40 bytes and then 24 give another sum than 64 at once. memcpy lets p have any
    // alignment.
    void Add(const void* pv, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(pv);
        nBytes += n;
        size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            uint64_t w[4];
            memcpy(w, p + i, 32);
            for (int k = 0; k < 4; ++k)
                h[k] = Mix(h[k], w[k]);
        }
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            memcpy(&w, p + i, 8);
            h[0] = Mix(h[0], w);
        }
        if (i < n) {
            uint64_t w = 0;
            memcpy(&w, p + i, n - i);
            // The last 1 to 7 bytes are padded with zeros, and the 0xFF sets them apart from a
            // full word with the same content. Tails that differ only in trailing zeros are told
            // apart by nBytes in Value.
            h[0] = Mix(h[0], w ^ 0xFF);
        }
    }
    uint64_t Value() const { return Mix(Mix(Mix(Mix(h[0], h[1]), h[2]), h[3]), nBytes); }
};

// Writes the low byte first, as WAV needs, whatever the machine's own order: 0x1234 in 2 bytes
// becomes 34 12. It overwrites in place, so s must already be long enough.
void Put(std::string& s, size_t nAt, uint64_t v, int nBytes) {
    for (int i = 0; i < nBytes; ++i)
        s[nAt + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint64_t Get(const std::string& s, size_t nAt, int nBytes) {
    uint64_t v = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[nAt + i]);
    return v;
}

// Both WRITER and IsValid build headers here, so changing any field makes the files already in the
// cache invalid.
std::string Header(const std::string& sKey, uint64_t nDataBytes, uint64_t nSum) {
    std::string s(kHeaderBytes, '\0');
    memcpy(&s[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 76 + nDataBytes. It and the "data" size hold
    // 4 bytes, a limit that WRITER::Add enforces.
    Put(s, 4, kHeaderBytes - 8 + nDataBytes, 4);
    memcpy(&s[8], "WAVE", 4);
    memcpy(&s[kFmtAt], "fmt ", 4);
    Put(s, kFmtAt + 4, 16, 4);
    Put(s, kFmtAt + 8, 1, 2); // PCM
    Put(s, kFmtAt + 10, kChannels, 2);
    Put(s, kFmtAt + 12, kRate, 4);
    Put(s, kFmtAt + 16, kRate * kChannels * 2, 4);
    Put(s, kFmtAt + 20, kChannels * 2, 2);
    Put(s, kFmtAt + 22, 16, 2);
    memcpy(&s[kOwnAt], kChunk, 4);
    Put(s, kOwnAt + 4, 32, 4);
    memcpy(&s[kOwnAt + 8], sKey.data(), std::min(sKey.size(), kKeyLength));
    // Within our chunk the key takes offsets 8 to 23, the 8-byte length 24 to 31 and the sum 32 to
    // 39, which ends exactly at kDataAt.
    Put(s, kOwnAt + 24, nDataBytes, 8);
    Put(s, kOwnAt + 32, nSum, 8);
    memcpy(&s[kDataAt], "data", 4);
    Put(s, kDataAt + 4, nDataBytes, 4);
    return s;
}

// A cache file being written: samples go to a temporary name, the header is written last and
// the file renamed into place. Destroyed unfinished, it removes what it wrote.
class WRITER {
  public:
    // The process id in the temporary name keeps two processes rendering the same song apart, and
    // lets IsStale tell whether the writer still runs. Nothing is opened yet.
    WRITER(const std::string& sPath, const std::string& sKey)
        : m_sPath(sPath), m_sTemp(sPath + ".part" + std::to_string(getpid())), m_sKey(sKey),
          m_sum(0) {}
    ~WRITER() {
        // Finish sets m_pFile to null, so an open file here means that the writing was given up.
        if (m_pFile) {
            fclose(m_pFile);
            remove(m_sTemp.c_str());
        }
    }
    bool Open(std::string& sError) {
        m_pFile = fopen(m_sTemp.c_str(), "wb");
        if (!m_pFile)
            return Fail(sError, "cannot write " + m_sTemp);
        // A placeholder of the final size, so that the samples land behind it and Finish can write
        // over it without moving them.
        std::string s = Header(m_sKey, 0, 0);
        return fwrite(s.data(), 1, s.size(), m_pFile) == s.size() || Fail(sError, "");
    }
    // Every call but the last must bring a multiple of 32 bytes, or the sum will not match the one
    // IsValid takes. After a false result the writer is only fit to be destroyed.
    bool Add(const int16_t* p, size_t nSamples, std::string& sError) {
        size_t nBytes = nSamples * 2;
        m_sum.Add(p, nBytes);
        m_nBytes += nBytes;
        if (m_nBytes > 0xFFFFFFFFull - kHeaderBytes) {
            sError = m_sPath + ": the song is too long for a WAV file";
            return false;
        }
        return fwrite(p, 1, nBytes, m_pFile) == nBytes || Fail(sError, "");
    }
    bool Finish(std::string& sError) {
        std::string s = Header(m_sKey, m_nBytes, m_sum.Value());
        if (fseek(m_pFile, 0, SEEK_SET) != 0 || fwrite(s.data(), 1, s.size(), m_pFile) != s.size())
            return Fail(sError, "");
        // Buffered bytes may reach the disk only now, so a full disk can first show up here. The
        // pointer is cleared whatever the result, since the stream is gone and the destructor must
        // not close it again.
        int nClosed = fclose(m_pFile);
        m_pFile = nullptr;
        if (nClosed != 0) {
            remove(m_sTemp.c_str());
            return Fail(sError, "");
        }
        // The temporary file lies in the same folder, so the rename replaces the old file in one
        // step and a reader finds either the old one or the complete new one.
        if (rename(m_sTemp.c_str(), m_sPath.c_str()) != 0) {
            Fail(sError, "cannot rename " + m_sTemp + " to " + m_sPath);
            remove(m_sTemp.c_str());
            return false;
        }
        return true;
    }

  private:
    // The result is false every time, so that callers can write "test || Fail(...)" and return it
    // directly.
    bool Fail(std::string& sError, const std::string& sWhat) {
        sError = (sWhat.empty() ? "cannot write " + m_sTemp : sWhat) + ": " + strerror(errno);
        return false;
    }
    std::string m_sPath, m_sTemp, m_sKey;
    SUM m_sum;
    uint64_t m_nBytes = 0;
    FILE* m_pFile = nullptr;
};

bool ReadWhole(const std::string& sPath, std::string& s) {
    std::ifstream in(sPath, std::ios::binary);
    if (!in)
        return false;
    s.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Accepts just the digits that Key prints, lower-case hex. The length test comes first to keep the
// iterators inside the string.
bool IsKey(const std::string& s, size_t nAt) {
    if (s.size() < nAt + kKeyLength)
        return false;
    return std::all_of(s.begin() + nAt, s.begin() + nAt + kKeyLength,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The process id a temporary file's name ends with: digits without a leading zero; 0 when it is
// not one.
pid_t PartPid(const std::string& s) {
    // Nine digits at most keep the value within a 32-bit pid_t and stop stol from throwing. WRITER
    // never writes a leading zero, so such a name is not one of its own.
    if (s.empty() || s.size() > 9 || s[0] == '0' ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<pid_t>(std::stol(s));
}

// True when the directory entry's name is one RemoveStale removes for the song and key.
bool IsStale(const std::string& sEntry, const std::string& sSongName, const std::string& sKey) {
    // For the song "tune", "tune.<another key>.wav" is stale and the file with sKey is kept. A
    // ".wav.part123" is stale under either key, but only once process 123 is gone.
    const std::string sPrefix = sSongName + ".";
    const std::string sWav = ".wav";
    const std::string sPart = ".wav.part";
    if (sEntry.compare(0, sPrefix.size(), sPrefix) != 0 || !IsKey(sEntry, sPrefix.size()))
        return false;
    size_t nAt = sPrefix.size() + kKeyLength;
    if (sEntry.size() == nAt + sWav.size())
        return sEntry.compare(nAt, sWav.size(), sWav) == 0 &&
               sEntry.compare(sPrefix.size(), kKeyLength, sKey) != 0;
    if (sEntry.compare(nAt, sPart.size(), sPart) != 0)
        return false;
    pid_t nPid = PartPid(sEntry.substr(nAt + sPart.size()));
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means that it is
    // gone; a process of another user gives EPERM, and its file is kept.
    return nPid > 0 && kill(nPid, 0) == -1 && errno == ESRCH;
}

// FluidSynth's objects, freed in the right order.
struct FLUID {
    fluid_settings_t* pSettings = nullptr;
    fluid_synth_t* pSynth = nullptr;
    fluid_player_t* pPlayer = nullptr;
    // The player uses the synthesiser and the synthesiser uses the settings, so they go in reverse
    // order of making. The null tests let Render return at any stage.
    ~FLUID() {
        if (pPlayer)
            delete_fluid_player(pPlayer);
        if (pSynth)
            delete_fluid_synth(pSynth);
        if (pSettings)
            delete_fluid_settings(pSettings);
    }
};

} // namespace

void LoadOnOneThread() {
    // FluidSynth makes its shared tables (the dither noise among them) when the program's first
    // synthesiser is made, and a synthesiser made on another thread meanwhile does not wait for
    // them: the first one is made here, once, while every other caller waits, so that a song
    // renders to the same samples whatever runs beside it.
    static std::once_flag once;
    std::call_once(once, [] {
        if (fluid_settings_t* pSettings = new_fluid_settings()) {
            if (fluid_synth_t* pSynth = new_fluid_synth(pSettings))
                delete_fluid_synth(pSynth);
            delete_fluid_settings(pSettings);
        }
    });
    // A thread count chosen by the user in the environment is left alone.
    if (getenv("OMP_NUM_THREADS"))
        return;
    using SETNUMTHREADS = void (*)(int);
    // Looked up at run time, so the program needs no link to OpenMP and goes on without it. The
    // setting belongs to the calling thread, which is why it stands outside call_once and is
    // repeated on each call.
    if (auto pSet = reinterpret_cast<SETNUMTHREADS>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        pSet(1);
}

uint64_t Checksum(const void* p, size_t n, uint64_t nSeed) {
    SUM sum(nSeed);
    sum.Add(p, n);
    return sum.Value();
}

bool FileChecksum(const std::string& sPath, uint64_t& nSum, std::string& sError) {
    FILE* pFile = fopen(sPath.c_str(), "rb");
    if (!pFile) {
        sError = sPath + ": " + strerror(errno);
        return false;
    }
    SUM sum(0);
    // 65536 is a multiple of 32 and fread fills the buffer until the file ends, so the result
    // equals Checksum of the whole content with seed 0.
    std::vector<char> buffer(1 << 16);
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pFile)) > 0)
        sum.Add(buffer.data(), n);
    bool bError = ferror(pFile);
    fclose(pFile);
    if (bError) {
        sError = sPath + ": cannot be read";
        return false;
    }
    nSum = sum.Value();
    return true;
}

// Hashes sSong itself and opens no file, while Render takes its sSong as a path. The soundfont's
// sum and the settings enter as the seed, so a change in either gives a new key and so a new file
// name.
std::string Key(const std::string& sSong, uint64_t nFont) {
    // What the rendering depends on besides the two files: the rate and the gain.
    uint64_t nSettings = static_cast<uint64_t>(kRate) * 1000 + static_cast<uint64_t>(kGain * 100);
    uint64_t h = Checksum(sSong.data(), sSong.size(), Mix(nFont, nSettings));
    char sz[kKeyLength + 1];
    // Zero padding makes the key exactly kKeyLength digits, the length that IsKey and the header
    // count on.
    snprintf(sz, sizeof(sz), "%016llx", static_cast<unsigned long long>(h));
    return sz;
}

bool Worth(const std::string& sSong) {
    return MidiFileLength(sSong) >= kShortestMillis;
}

// IsStale takes names apart by this same pattern, so the two have to change together.
std::string FileName(const std::string& sSongName, const std::string& sKey) {
    return sSongName + "." + sKey + ".wav";
}

// Relative paths in either variable are ignored. The result is empty when neither gives an
// absolute path, and the folder is not created here.
std::string UserCacheDir() {
    const char* pszCache = getenv("XDG_CACHE_HOME");
    if (pszCache && pszCache[0] == '/')
        return std::string(pszCache) + "/quillobar";
    const char* pszHome = getenv("HOME");
    if (pszHome && pszHome[0] == '/')
        return std::string(pszHome) + "/.cache/quillobar";
    return "";
}

bool IsValid(const std::string& sPath, const std::string& sKey, std::string& sWhy) {
    FILE* pFile = fopen(sPath.c_str(), "rb");
    if (!pFile) {
        sWhy = errno == ENOENT ? "no such file" : strerror(errno);
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> closer(pFile, fclose);
    std::string h(kHeaderBytes, '\0');
    if (fread(&h[0], 1, h.size(), pFile) != h.size()) {
        sWhy = "cut short in its header";
        return false;
    }
    uint64_t nBytes = Get(h, kOwnAt + 24, 8);
    // Builds a header from the file's own key, length and sum and compares all 84 bytes, so a
    // wrong rate, channel count or size field fails too. The key is compared with sKey afterwards,
    // to give that case its own reason.
    if (h != Header(h.substr(kOwnAt + 8, kKeyLength), nBytes, Get(h, kOwnAt + 32, 8))) {
        sWhy = "not a rendered song";
        return false;
    }
    if (h.compare(kOwnAt + 8, kKeyLength, sKey) != 0) {
        sWhy = "rendered from another song or soundfont";
        return false;
    }
    SUM sum(0);
    std::vector<char> buffer(1 << 16);
    uint64_t nRead = 0;
    size_t n;
    // Reads to the end of the file rather than to the stated length, so that extra bytes are
    // noticed. The pieces are larger than those WRITER summed, but both are multiples of 32, so
    // the sums agree.
    while ((n = fread(buffer.data(), 1, buffer.size(), pFile)) > 0) {
        sum.Add(buffer.data(), n);
        nRead += n;
    }
    if (nRead != nBytes) {
        sWhy = nRead < nBytes ? "cut short" : "longer than its header says";
        return false;
    }
    if (sum.Value() != Get(h, kOwnAt + 32, 8)) {
        sWhy = "its samples are damaged";
        return false;
    }
    return true;
}

bool WriteFile(const std::string& sPath, const std::string& sKey,
               const std::vector<int16_t>& samples, std::string& sError) {
    WRITER w(sPath, sKey);
    // Stops at the first failure, and the writer's destructor then removes the temporary file. All
    // samples go in as one piece, so their number need not fit the 32-byte rule.
    return w.Open(sError) && w.Add(samples.data(), samples.size(), sError) && w.Finish(sError);
}

std::vector<std::string> RemoveStale(const std::string& sDir, const std::string& sSongName,
                                     const std::string& sKey) {
    // The names are collected before anything is removed, so the folder does not change under the
    // iterator. If reading it fails midway, the error is reported and the names found so far are
    // still handled.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(sDir, ec), end; !ec && it != end; it.increment(ec)) {
        // An entry gone meanwhile (another process clearing the folder) is passed over.
        std::error_code ecEntry;
        fs::file_type type = it->symlink_status(ecEntry).type();
        if (!ecEntry && (type == fs::file_type::regular || type == fs::file_type::symlink))
            names.push_back(it->path().filename().string());
    }
    std::vector<std::string> errors;
    if (ec)
        errors.push_back(sDir + ": cannot be read: " + ec.message());
    for (const std::string& sName : names) {
        if (!IsStale(sName, sSongName, sKey))
            continue;
        std::string sPath = sDir + "/" + sName;
        // unlink removes a link, not what it names.
        if (unlink(sPath.c_str()) != 0 && errno != ENOENT)
            errors.push_back(sPath + ": cannot be removed: " + strerror(errno));
    }
    return errors;
}

bool Render(const std::string& sSong, const std::string& sFont, const std::string& sKey,
            const std::string& sPath, const std::atomic<bool>* pStop, std::string& sError) {
    std::string sBytes;
    if (!ReadWhole(sSong, sBytes)) {
        sError = sSong + ": cannot be read";
        return false;
    }
    // Has to come before this function makes its own synthesiser.
    LoadOnOneThread();
    FLUID f;
    f.pSettings = new_fluid_settings();
    if (!f.pSettings) {
        sError = "FluidSynth cannot start";
        return false;
    }
    // The synthesiser takes its rate from the settings when it is made, so this must come first.
    // It is the same kRate that Header records.
    fluid_settings_setnum(f.pSettings, "synth.sample-rate", kRate);
    f.pSynth = new_fluid_synth(f.pSettings);
    if (!f.pSynth) {
        sError = "FluidSynth cannot start";
        return false;
    }
    if (fluid_synth_sfload(f.pSynth, sFont.c_str(), 1) == FLUID_FAILED) {
        sError = sFont + ": FluidSynth cannot load the soundfont";
        return false;
    }
    fluid_synth_set_gain(f.pSynth, kGain);
    f.pPlayer = new_fluid_player(f.pSynth);
    if (!f.pPlayer || fluid_player_add_mem(f.pPlayer, sBytes.data(), sBytes.size()) != FLUID_OK ||
        fluid_player_play(f.pPlayer) != FLUID_OK) {
        sError = sSong + ": FluidSynth cannot play the song";
        return false;
    }
    // Opened only once the soundfont and the song are accepted, so those failures leave no
    // temporary file.
    WRITER w(sPath, sKey);
    if (!w.Open(sError))
        return false;
    // As SDL2_mixer takes it: blocks of samples while the player plays.
    std::vector<int16_t> block(kFramesABlock * kChannels);
    // The player moves on only as samples are drawn from the synthesiser, so this runs as fast as
    // the processor allows. The song's length comes out in whole blocks.
    while (fluid_player_get_status(f.pPlayer) == FLUID_PLAYER_PLAYING) {
        // Checked once a block; pStop may be null. Returning destroys the writer, which removes
        // the partial file, and sPath is left untouched.
        if (pStop && pStop->load()) {
            sError = "cancelled";
            return false;
        }
        // Both channels share one buffer: left starts at 0, right at 1, each in steps of 2, which
        // gives the interleaved order a WAV file needs.
        if (fluid_synth_write_s16(f.pSynth, kFramesABlock, block.data(), 0, 2, block.data(), 1,
                                  2) != FLUID_OK) {
            sError = sSong + ": FluidSynth failed while rendering";
            return false;
        }
        if (!w.Add(block.data(), block.size(), sError))
            return false;
    }
    return w.Finish(sError);
}

} // namespace songcache
