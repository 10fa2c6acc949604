// Music and effects through SDL2_mixer: MIDI songs with FluidSynth and a General MIDI soundfont,
// WAV effects on the mixer's channels. A song rendered to PCM beforehand (songcache.h) is played
// from its cache file instead of being synthesised as it plays; a song without one is
// synthesised, and rendered in the background into the user's cache folder for its next start.
// Without an audio device or a soundfont the game goes on silently, and its music logic
// (notifications, replays) behaves as if the songs played on.
#include "../core/backend.h"
#include "../core/midi.h"
#include "../core/songcache.h"
#include "../messages.h"
#include "../sound.h"
#include "state.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What MM_MCINOTIFY carries in wParam: how the song stopped.
constexpr WPARAM kNotifySuccessful = 1; // it ran to its end
constexpr WPARAM kNotifySuperseded = 2; // another song replaced it
constexpr WPARAM kNotifyAborted = 4;    // Stop

// A song that ends sooner than this after it began is taken for a broken one (a damaged file
// the synthesizer gives up on at once, an empty song): looped by the game, it would start again
// at every turn of the message loop.
constexpr long kShortestSongMillis = 100;

constexpr int kFirstChannels = 32;
constexpr int kMostChannels = 256;

struct MIDIIMPL {
    Mix_Music* pMusic = nullptr;
    long nLength = -1;      // milliseconds to the song's last event, -1 when unknown
    std::string sRendering; // the cache file being rendered for it in the background
};

// Songs rendered in the background into the user's cache folder, one at a time, on a thread of
// the lowest priority. The thread is started with the device (so that the game's thread count
// does not change while it plays) and ended with it; an unfinished rendering is cancelled and
// leaves nothing behind.
class RENDERER {
  public:
    ~RENDERER() { Stop(); }
    void Start(const std::string& sFont) {
        Stop();
        m_sFont = sFont;
        m_bStop.store(false);
        m_thread = std::thread([this] { Run(); });
    }
    void Stop() {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop.store(true);
            m_jobs.clear();
        }
        m_wake.notify_all();
        m_thread.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_asked.clear();
        m_done.clear();
    }
    bool Running() const { return m_thread.joinable(); }
    // Renders the song into sOut, once for each cache file in the device's life.
    void Ask(const std::string& sSong, const std::string& sKey, const std::string& sOut) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_thread.joinable() || !m_asked.insert(sOut).second)
                return;
            m_jobs.push_back({sSong, Cp949ToUtf8(sSong), sKey, sOut});
        }
        m_wake.notify_all();
    }
    // The rendering of sOut has been written.
    bool Done(const std::string& sOut) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done.count(sOut) > 0;
    }

  private:
    struct JOB {
        std::string sSong, sShown, sKey, sOut; // sShown: the song's name as written
    };
    void Run() {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        for (;;) {
            JOB job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_bStop.load() || !m_jobs.empty(); });
                if (m_bStop.load())
                    return;
                job = m_jobs.front();
                m_jobs.pop_front();
            }
            std::string sError;
            bool bDone =
                songcache::Render(job.sSong, m_sFont, job.sKey, job.sOut, &m_bStop, sError);
            // The song's renderings under other keys, and ones left half-written by a process
            // that has ended, go once the new one is whole (even as the device closes).
            if (bDone) {
                std::filesystem::path out(job.sOut);
                for (const std::string& s : songcache::RemoveStale(
                         out.parent_path().string(),
                         std::filesystem::path(job.sSong).filename().string(), job.sKey))
                    fprintf(stderr, "quillobar: %s\n", Cp949ToUtf8(s).c_str());
            }
            if (m_bStop.load())
                return;
            if (bDone) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_done.insert(job.sOut);
            } else {
                fprintf(stderr, "quillobar: %s: cannot render the song (%s): it is synthesised\n",
                        job.sShown.c_str(), sError.c_str());
            }
        }
    }
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<JOB> m_jobs;
    std::set<std::string> m_asked, m_done;
    std::atomic<bool> m_bStop{false};
    std::string m_sFont;
};

struct WAVEIMPL {
    Mix_Chunk* pChunk = nullptr;
    std::string sKey; // its entry in SOUND::chunks
    int nChannel = -1;
};

// A decoded effect, shared by every wave object loaded from the same unchanged file: a pack's
// frames name the same few sounds many times over, and each decoded copy is the sound at the
// device's rate and width.
struct SHAREDCHUNK {
    Mix_Chunk* pChunk = nullptr;
    int nUsers = 0;
};

struct SOUND {
    bool bOpen = false;  // the mixer is open
    bool bMusic = false; // and MIDI can be heard
    std::vector<CMIDI*> midis;
    std::vector<CWAVE*> waves;
    std::map<std::string, SHAREDCHUNK> chunks; // by file and its stamp
    std::vector<CWAVE*> channelOwner;          // the wave object that last started each channel
    // The one song of the program.
    bool bSongPlaying = false;
    HWND hSongWnd = nullptr;
    CMIDI* pSongOwner = nullptr;
    long long nSongStart = 0; // sample frames mixed when the song started
    long nSongLength = -1;    // milliseconds
    bool bSongSilent = false; // the song "plays" without sound
    int nRate = 44100;
    int nFrameBytes = 4;
    std::set<std::string> reported; // files whose failure was already written
    std::set<std::string> broken;   // songs that ended as soon as they began: kept silent
    std::string sFont;              // the soundfont
    int nFontSum = 0;               // 1 when nFont is its checksum, -1 when it cannot be read
    uint64_t nFont = 0;
};

SOUND gSound;
RENDERER gRenderer;
// Set by SDL2_mixer on the audio thread when a song has played to its end.
std::atomic<bool> gbSongEnded{false};
// The sample frames mixed when it ended.
std::atomic<long long> gnEndedAt{0};
// Sample frames the mixer has produced: the song's own clock, so that it ends when its last event
// is heard whatever the device's pace.
std::atomic<long long> gnMixed{0};

void OnMixed(void*, Uint8*, int nBytes) {
    gnMixed.fetch_add(nBytes / gSound.nFrameBytes);
}

void OnMusicFinished() {
    gnEndedAt.store(gnMixed.load());
    gbSongEnded.store(true);
}

MIDIIMPL* Impl(CMIDI* p) {
    return static_cast<MIDIIMPL*>(p->pImpl);
}
WAVEIMPL* Impl(CWAVE* p) {
    return static_cast<WAVEIMPL*>(p->pImpl);
}

void ReportOnce(const std::string& sName, const char* pszWhat) {
    if (gSound.reported.insert(sName).second)
        fprintf(stderr, "quillobar: %s: %s: %s\n", Cp949ToUtf8(sName).c_str(), pszWhat,
                Mix_GetError());
}

void FreeMusic(CMIDI* p) {
    if (MIDIIMPL* m = Impl(p)) {
        if (m->pMusic && gSound.bOpen)
            Mix_FreeMusic(m->pMusic);
        m->pMusic = nullptr;
        m->sRendering.clear();
    }
}

// The cache file to play for the song file at sPath: the data folder's rendering beside it, else
// the user's cache folder's; empty when neither is whole and of this song and soundfont, and
// then the song is rendered in the background into the cache folder (sRendering) if it is worth
// it. Never a cache file without the soundfont.
std::string RenderedSong(const std::string& sPath, std::string& sRendering) {
    sRendering.clear();
    if (gSound.nFontSum == 0) {
        std::string sError;
        gSound.nFontSum = songcache::FileChecksum(gSound.sFont, gSound.nFont, sError) ? 1 : -1;
    }
    if (gSound.nFontSum < 0)
        return "";
    std::ifstream in(sPath, std::ios::binary);
    std::string sSong((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return "";
    std::string sKey = songcache::Key(sSong, gSound.nFont);
    std::filesystem::path song(sPath);
    std::string sName = songcache::FileName(song.filename().string(), sKey);
    std::string sCache = songcache::UserCacheDir();
    std::vector<std::string> places = {(song.parent_path() / sName).string()};
    if (!sCache.empty())
        places.push_back(sCache + "/" + sName);
    for (const std::string& s : places) {
        std::string sWhy;
        if (songcache::IsValid(s, sKey, sWhy))
            return s;
        if (sWhy != "no such file" && gSound.reported.insert(s).second)
            fprintf(stderr, "quillobar: %s: %s: not played, the song is synthesised\n",
                    Cp949ToUtf8(s).c_str(), sWhy.c_str());
    }
    if (sCache.empty() || !gRenderer.Running() || !songcache::Worth(sPath))
        return "";
    std::error_code ec;
    std::filesystem::create_directories(sCache, ec);
    if (ec) {
        if (gSound.reported.insert(sCache).second)
            fprintf(stderr,
                    "quillobar: %s: cannot make the cache folder (%s): songs are synthesised\n",
                    sCache.c_str(), ec.message().c_str());
        return "";
    }
    sRendering = places.back();
    gRenderer.Ask(sPath, sKey, sRendering);
    return "";
}

// Whether the object's own last start is still sounding on its channel.
bool OwnSoundPlays(CWAVE* p, const WAVEIMPL* w) {
    int c = w->nChannel;
    return gSound.bOpen && w->pChunk && c >= 0 &&
           c < static_cast<int>(gSound.channelOwner.size()) && gSound.channelOwner[c] == p &&
           Mix_Playing(c);
}

// Drops the object's sound: its own playing copy stops, and the decoded sound goes with its
// last user.
void FreeChunk(CWAVE* p) {
    WAVEIMPL* w = Impl(p);
    if (!w)
        return;
    if (OwnSoundPlays(p, w))
        Mix_HaltChannel(w->nChannel);
    std::replace(gSound.channelOwner.begin(), gSound.channelOwner.end(), p,
                 static_cast<CWAVE*>(nullptr));
    auto it = w->pChunk ? gSound.chunks.find(w->sKey) : gSound.chunks.end();
    if (it != gSound.chunks.end() && --it->second.nUsers <= 0) {
        if (gSound.bOpen)
            Mix_FreeChunk(it->second.pChunk);
        gSound.chunks.erase(it);
    }
    w->pChunk = nullptr;
    w->sKey.clear();
    w->nChannel = -1;
}

// The decoded sound of the file at sPath, shared while the file is unchanged; null when the
// mixer cannot load it.
Mix_Chunk* TakeChunk(const std::string& sPath, std::string& sKey) {
    struct stat st;
    if (stat(sPath.c_str(), &st) != 0)
        return nullptr;
    sKey = sPath + '\n' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
           std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec) + ':' + std::to_string(st.st_ctim.tv_sec) + '.' +
           std::to_string(st.st_ctim.tv_nsec);
    auto it = gSound.chunks.find(sKey);
    if (it == gSound.chunks.end()) {
        Mix_Chunk* pChunk = Mix_LoadWAV(sPath.c_str());
        if (!pChunk)
            return nullptr;
        // The mixer converts into room for its conversion's widest step and keeps all of it.
        if (pChunk->allocated && pChunk->alen > 0)
            if (Uint8* p = static_cast<Uint8*>(SDL_realloc(pChunk->abuf, pChunk->alen)))
                pChunk->abuf = p;
        it = gSound.chunks.emplace(sKey, SHAREDCHUNK{pChunk, 0}).first;
    }
    ++it->second.nUsers;
    return it->second.pChunk;
}

// Halts the mixer's song without a notification of its own; the callers decide what to tell.
void HaltQuietly() {
    if (gSound.bMusic)
        Mix_HaltMusic();
    gbSongEnded.store(false);
}

// The song stops, with what may still ring of it; if it was playing, its window hears of it.
void CutSong(WPARAM nHow) {
    HaltQuietly();
    if (!gSound.bSongPlaying)
        return;
    gSound.bSongPlaying = false;
    if (gSound.pSongOwner)
        gSound.pSongOwner->bPlaying = 0;
    if (gSound.hSongWnd)
        PostMessage(gSound.hSongWnd, MM_MCINOTIFY, nHow, 0);
}

// Starts the object's song from its beginning; a silent device, or a broken song, only pretends.
int StartSong(CMIDI* p, HWND hWnd) {
    std::string sPath = gSound.bMusic ? ResolveDataPath(p->szName) : "";
    gSound.bSongSilent = !gSound.bMusic || gSound.broken.count(sPath) > 0;
    if (gSound.bSongSilent) {
        HaltQuietly();
    } else {
        MIDIIMPL* m = Impl(p);
        // A song synthesised while its rendering was made: its cache file from now on.
        if (m->pMusic && !m->sRendering.empty() && gRenderer.Done(m->sRendering)) {
            HaltQuietly();
            FreeMusic(p);
        }
        if (!m->pMusic) {
            std::string sRendered = RenderedSong(sPath, m->sRendering);
            if (!sRendered.empty())
                m->pMusic = Mix_LoadMUS(sRendered.c_str());
            if (!m->pMusic)
                m->pMusic = Mix_LoadMUS(sPath.c_str());
            m->nLength = MidiFileLength(sPath);
        }
        if (!m->pMusic) {
            ReportOnce(p->szName, "cannot load the music");
            return 0;
        }
        HaltQuietly();
        if (Mix_PlayMusic(m->pMusic, 1) != 0) {
            ReportOnce(p->szName, "cannot play the music");
            return 0;
        }
        gSound.nSongStart = gnMixed.load();
        gSound.nSongLength = m->nLength;
    }
    p->hNotify = hWnd;
    p->bPlaying = 1;
    gSound.bSongPlaying = true;
    gSound.hSongWnd = hWnd;
    gSound.pSongOwner = p;
    return 1;
}

bool HasDecoder(const char* pszName) {
    for (int i = 0, n = Mix_GetNumMusicDecoders(); i < n; ++i)
        if (strcmp(Mix_GetMusicDecoder(i), pszName) == 0)
            return true;
    return false;
}

} // namespace

namespace sdlbackend {

void PumpSound() {
    if (!gSound.bMusic || !gSound.bSongPlaying || gSound.bSongSilent) {
        gbSongEnded.store(false);
        return;
    }
    // How long the song played, in sample frames, if it has ended. A song halted by us also
    // calls back; only a song that really stopped by itself counts. (The start is read just
    // after the mixer took the song, so a song that failed in the first mixing may seem to have
    // ended before it started.)
    long long nPlayed = -1;
    if (gbSongEnded.exchange(false) && !Mix_PlayingMusic())
        nPlayed = std::max(0LL, gnEndedAt.load() - gSound.nSongStart);
    if (gSound.nSongLength >= 0 && (gnMixed.load() - gSound.nSongStart) * 1000 >=
                                       static_cast<long long>(gSound.nSongLength) * gSound.nRate)
        nPlayed = static_cast<long long>(gSound.nSongLength) * gSound.nRate / 1000;
    if (nPlayed < 0)
        return;
    if (nPlayed * 1000 < static_cast<long long>(kShortestSongMillis) * gSound.nRate) {
        // Played once, and silent from now on: it "plays" until it is stopped or replaced, as
        // a song does without a soundfont, and so does every later start of the same file.
        HaltQuietly();
        gSound.bSongSilent = true;
        const char* pszName = gSound.pSongOwner ? gSound.pSongOwner->szName : "";
        gSound.broken.insert(ResolveDataPath(pszName));
        fprintf(stderr,
                "quillobar: %s: the song ended as soon as it began (is the file damaged?): "
                "it plays on silently\n",
                Cp949ToUtf8(pszName).c_str());
        return;
    }
    gSound.bSongPlaying = false;
    if (gSound.pSongOwner)
        gSound.pSongOwner->bPlaying = 0;
    if (gSound.hSongWnd)
        PostMessage(gSound.hSongWnd, MM_MCINOTIFY, kNotifySuccessful, 0);
}

} // namespace sdlbackend

int InitDSound(HWND, int nRate, int nBits, int nChannels) {
    if (gSound.bOpen)
        return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "quillobar: no audio device (%s): the game plays without sound\n",
                SDL_GetError());
        return 1;
    }
    Uint16 nFormat = nBits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    if (Mix_OpenAudio(nRate, nFormat, nChannels, 1024) != 0) {
        fprintf(stderr, "quillobar: no audio device (%s): the game plays without sound\n",
                Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 1;
    }
    gSound.bOpen = true;
    int nHaveRate = 0, nHaveChannels = 0;
    Uint16 nHaveFormat = 0;
    if (Mix_QuerySpec(&nHaveRate, &nHaveFormat, &nHaveChannels) && nHaveRate > 0) {
        gSound.nRate = nHaveRate;
        gSound.nFrameBytes = std::max(1, nHaveChannels * (SDL_AUDIO_BITSIZE(nHaveFormat) / 8));
    }
    Mix_SetPostMix(OnMixed, nullptr);
    Mix_AllocateChannels(kFirstChannels);
    sdlbackend::ApplyVolumes();
    const std::string& sFont = sdlbackend::Settings().sSoundFont;
    Mix_Init(MIX_INIT_MID);
    if (access(sFont.c_str(), R_OK) != 0) {
        fprintf(stderr,
                "quillobar: %s: no soundfont there (install timgm6mb-soundfont or set "
                "QUILLOBAR_SOUNDFONT): the music is silent\n",
                sFont.c_str());
    } else if (!HasDecoder("FLUIDSYNTH")) {
        fprintf(stderr, "quillobar: SDL2_mixer cannot use FluidSynth here: the music is silent\n");
    } else {
        Mix_SetSoundFonts(sFont.c_str());
        // SDL2_mixer loads the soundfont again for every song it synthesises.
        songcache::LoadOnOneThread();
        Mix_HookMusicFinished(OnMusicFinished);
        gSound.bMusic = true;
        if (gSound.sFont != sFont)
            gSound.nFontSum = 0;
        gSound.sFont = sFont;
        gRenderer.Start(sFont);
    }
    return 1;
}

void CloseDSound() {
    if (!gSound.bOpen)
        return;
    gRenderer.Stop();
    if (gSound.bMusic) {
        Mix_HookMusicFinished(nullptr);
        Mix_HaltMusic();
    }
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    // The mixer's objects go before the mixer; the game frees its own objects later.
    for (CMIDI* p : gSound.midis)
        FreeMusic(p);
    for (CWAVE* p : gSound.waves)
        FreeChunk(p);
    gSound.channelOwner.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gSound.bOpen = false;
    gSound.bMusic = false;
    gSound.bSongPlaying = false;
    gSound.bSongSilent = false;
    gSound.hSongWnd = nullptr;
    gSound.pSongOwner = nullptr;
    gbSongEnded.store(false);
}

CMIDI::CMIDI() {
    pImpl = new MIDIIMPL;
    gSound.midis.push_back(this);
}

CMIDI::~CMIDI() {
    if (gSound.pSongOwner == this) {
        if (gSound.bSongPlaying)
            HaltQuietly();
        gSound.bSongPlaying = false;
        gSound.pSongOwner = nullptr;
    }
    FreeMusic(this);
    delete Impl(this);
    pImpl = nullptr;
    auto& v = gSound.midis;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

int CMIDI::Play(const char* pszName, HWND hWnd) {
    std::string sName = pszName ? pszName : "";
    CutSong(kNotifySuperseded);
    FreeMusic(this);
    szName[0] = 0;
    bPlaying = 0;
    if (ResolveDataPath(sName.c_str()).empty()) {
        BackendOpenFailed(sName.c_str());
        return 0;
    }
    strncpy(szName, sName.c_str(), sizeof(szName) - 1);
    szName[sizeof(szName) - 1] = 0;
    if (!StartSong(this, hWnd)) {
        szName[0] = 0;
        return 0;
    }
    return 1;
}

int CMIDI::Stop() {
    if (gSound.pSongOwner == this || !gSound.pSongOwner)
        CutSong(kNotifyAborted);
    szName[0] = 0;
    bPlaying = 0;
    return 1;
}

int CMIDI::Replay(HWND hWnd) {
    if (!szName[0])
        return 0;
    // Restarting is not a stop: no notification, so a replay never feeds itself.
    return StartSong(this, hWnd);
}

CWAVE::CWAVE(int n) : nVoices(n) {
    pImpl = new WAVEIMPL;
    gSound.waves.push_back(this);
}

CWAVE::~CWAVE() {
    WAVEIMPL* w = Impl(this);
    FreeChunk(this);
    delete w;
    pImpl = nullptr;
    auto& v = gSound.waves;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void BackendWaveFree(CWAVE* p) {
    FreeChunk(p);
}

bool BackendWaveLoad(CWAVE* p, const std::string& sPath, const std::string& sName) {
    if (gSound.bOpen) {
        Impl(p)->pChunk = TakeChunk(sPath, Impl(p)->sKey);
        if (!Impl(p)->pChunk) {
            ReportOnce(sName, "cannot load the sound");
            return false;
        }
    }
    return true;
}

int BackendWavePlay(CWAVE* p) {
    WAVEIMPL* w = Impl(p);
    if (!gSound.bOpen || !w->pChunk)
        return 1;
    // Still playing: start it again on its own channel; otherwise take a free one. Another
    // object of the same sound may have taken the channel since, so the channel's owner decides.
    if (OwnSoundPlays(p, w)) {
        Mix_PlayChannel(w->nChannel, w->pChunk, 0);
        return 1;
    }
    int nChannel = Mix_PlayChannel(-1, w->pChunk, 0);
    if (nChannel < 0) {
        int nHave = Mix_AllocateChannels(-1);
        if (nHave < kMostChannels) {
            Mix_AllocateChannels(std::min(nHave + 16, kMostChannels));
            nChannel = Mix_PlayChannel(-1, w->pChunk, 0);
        }
    }
    w->nChannel = nChannel;
    if (nChannel >= 0) {
        if (static_cast<int>(gSound.channelOwner.size()) <= nChannel)
            gSound.channelOwner.resize(nChannel + 1, nullptr);
        gSound.channelOwner[nChannel] = p;
    }
    return nChannel >= 0;
}
