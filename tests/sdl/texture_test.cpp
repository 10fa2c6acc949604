// The display's texture path: the choice of the path, and the pictures of the texture path (with
// SDL's OpenGL renderer, Mesa's llvmpipe on this display, and SDL's software renderer) pixel for
// pixel those of the window's own picture for the same frames.
#include "platform/sdl/rendererchoice.h"
#include "program_run.h"
#include "sdl_fixture.h"
#include "support/run.h"
#include "xdisplay.h"

#include <chrono>
#include <dlfcn.h>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

struct RENDERERCASE {
    const char* pszName;
    bool bAccelerated;
    const char* pszGlRenderer;
    bool bHardware;
};

TEST(RendererChoiceTest, OnlyAnAcceleratedRendererThatIsNoSoftwareFallbackIsTheHardwares) {
    const RENDERERCASE aCases[] = {
        {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"opengl", true, "LLVMPIPE", false},
        {"opengles2", true, "softpipe", false},
        {"opengl", true, "Software Rasterizer", false},
        {"opengl", true, "Mesa X11 swrast", false},
        {"opengl", true, nullptr, false}, // GL_RENDERER could not be read
        {"opengl", true, "", false},
        {"opengl", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"opengles2", true, "AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", true},
        {"opengl", true, "NVIDIA GeForce GTX 1060/PCIe/SSE2", true},
        {"opengl", false, "NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"software", true, nullptr, false},
        {"software", false, nullptr, false},
        {"direct3d11", true, nullptr, true},
        {"metal", false, nullptr, false},
        {"", true, nullptr, false},
        {nullptr, true, nullptr, false},
    };
    for (const RENDERERCASE& c : aCases)
        EXPECT_EQ(HardwareRenderer(c.pszName, c.bAccelerated, c.pszGlRenderer), c.bHardware)
            << (c.pszName ? c.pszName : "(null)") << " " << c.bAccelerated << " "
            << (c.pszGlRenderer ? c.pszGlRenderer : "(null)");
}

TEST(RendererChoiceTest, OnlyARenderNodeInTheFolderCounts) {
    TempDir dir;
    EXPECT_FALSE(RenderNodePresent(dir / "none")) << "no folder";
    EXPECT_FALSE(RenderNodePresent(dir.Path())) << "an empty folder";
    dir.Write("card0", "");
    dir.Write("by-path", "");
    EXPECT_FALSE(RenderNodePresent(dir.Path())) << "a display controller only";
    dir.Write("renderD128", "");
    EXPECT_TRUE(RenderNodePresent(dir.Path()));
}

void FillV(CBMPSCR* p, int nIndex) {
    ASSERT_TRUE(p->Lock());
    p->Clear(nIndex);
    p->Unlock();
}

// SDL unloads the OpenGL libraries at its end, before the leak check of the sanitizer build,
// which then cannot name the library of what Mesa keeps until the process ends (see lsan.supp):
// the libraries loaded now stay to the end.
void KeepOpenGlLoaded() {
    for (const char* pszLib :
         {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLdispatch.so.0", "libglapi.so.0",
          "libGLESv2.so.2", "libEGL.so.1", "libEGL_mesa.so.0", "swrast_dri.so", "libLLVM-15.so.1"})
        dlopen(pszLib, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    std::string sMaps = ReadFile("/proc/self/maps");
    for (size_t i = sMaps.find("/dri/"); i != std::string::npos; i = sMaps.find("/dri/", i + 1)) {
        size_t nFrom = sMaps.rfind(' ', i) + 1;
        size_t nTo = sMaps.find('\n', i);
        dlopen(sMaps.substr(nFrom, nTo - nFrom).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// A way of showing the picture: QUILLOBAR_RENDERER and SDL's own choice of renderer.
struct PATH {
    const char* pszRenderer;   // QUILLOBAR_RENDERER, or null for none
    const char* pszSdlDriver;  // SDL_RENDER_DRIVER, or null for SDL's default
    const char* pszPathPrefix; // what the display says it chose
};

const PATH kSurface = {"surface", nullptr, "surface"};
const PATH kOpenGl = {"texture", "opengl", "texture opengl"};
const PATH kSoftware = {"texture", "software", "texture software"};

class TexturePathTest : public SdlTest {
  protected:
    void SetUp() override {
        SdlTest::SetUp();
        // Mesa's shader cache would go to the test's cache folder, which is not made.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    void TearDown() override {
        KeepOpenGlLoaded();
        unsetenv("QUILLOBAR_RENDERER");
        unsetenv("SDL_RENDER_DRIVER");
        SdlTest::TearDown();
    }
    void Use(const PATH& p) {
        if (p.pszSdlDriver)
            setenv("SDL_RENDER_DRIVER", p.pszSdlDriver, 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        if (p.pszRenderer)
            Setting("QUILLOBAR_RENDERER", p.pszRenderer);
        else
            unsetenv("QUILLOBAR_RENDERER");
        sdlbackend::Reset();
    }
    void Open(int nW, int nH) {
        if (!hWnd)
            MakeWindow();
        ASSERT_TRUE(InitDDraw(hWnd, nW, nH, 8, 3));
        MakePalette(aPal);
        ShowPalette();
    }
    void Close() {
        ReleasePalette();
        CloseDDraw();
        QueueReset();
    }
    SHOT Shown() {
        PumpFor(80);
        return Screenshot();
    }
    // The frames of a 640 x 480 and a 320 x 200 picture, full screen, windowed and resized, and
    // a fade: what the screen shows after each.
    std::vector<SHOT> Frames(const PATH& p) {
        Use(p);
        std::vector<SHOT> shots;
        for (auto size : {std::pair<int, int>{640, 480}, std::pair<int, int>{320, 200}}) {
            int nW = size.first, nH = size.second;
            Open(nW, nH);
            EXPECT_EQ(sdlbackend::DisplayPath().rfind(p.pszPathPrefix, 0), 0u)
                << sdlbackend::DisplayPath();
            EXPECT_TRUE(CBmpScrA->Lock());
            for (int y = 0; y < nH; ++y)
                for (int x = 0; x < nW; ++x)
                    CBmpScrA->ppLine[y][x] = static_cast<BYTE>(4 + (x / 3 + y / 5 + x * y) % 250);
            CBmpScrA->Unlock();
            Flip();
            shots.push_back(Shown());
            // A few pixels change, far apart: only a rectangle of the picture is sent.
            EXPECT_TRUE(CBmpScrV->Lock());
            CBmpScrV->ppLine[7][3] = 1;
            CBmpScrV->ppLine[nH / 2][nW / 2 + 1] = 2;
            CBmpScrV->ppLine[nH - 1][nW - 1] = 3;
            CBmpScrV->Unlock();
            shots.push_back(Shown());
            // A fade: the whole palette darker at each step, the picture the same.
            for (int nStep = 1; nStep <= 3; ++nStep) {
                PALENTRY a[256];
                for (int i = 0; i < 256; ++i)
                    a[i] = {BYTE(aPal[i].peRed * (4 - nStep) / 4),
                            BYTE(aPal[i].peGreen * (4 - nStep) / 4),
                            BYTE(aPal[i].peBlue * (4 - nStep) / 4), 0};
                EXPECT_EQ(pPal->SetEntries(0, 0, 256, a), DD_OK);
                shots.push_back(Shown());
            }
            EXPECT_EQ(pPal->SetEntries(0, 0, 256, aPal), DD_OK);
            // A window of the picture's windowed size, then one of no whole multiple, then
            // full screen again.
            sdlbackend::ToggleFullscreen();
            shots.push_back(Shown());
            SDL_SetWindowSize(sdlbackend::Window(), 1000, 700);
            sdlbackend::Redraw();
            shots.push_back(Shown());
            // There (933 x 700 shown: no whole number of columns a picture column) a few
            // pixels change again.
            EXPECT_TRUE(CBmpScrV->Lock());
            CBmpScrV->ppLine[9][nW / 3] = 2;
            CBmpScrV->ppLine[nH / 2 + 3][nW - 2] = 1;
            CBmpScrV->Unlock();
            shots.push_back(Shown());
            sdlbackend::ToggleFullscreen();
            shots.push_back(Shown());
            Close();
        }
        return shots;
    }
};

TEST_F(TexturePathTest, TheTexturePathShowsTheSameFramesAsTheWindowsOwnPicture) {
    std::vector<SHOT> surface = Frames(kSurface);
    ASSERT_EQ(surface.size(), 18u);
    for (const SHOT& s : surface)
        ASSERT_EQ(s.nW, kScreenW) << "a screenshot failed";
    // Full screen: 1280 x 960, black bars of 32 rows above and below; the first picture's
    // pixel (0, 0) is index 4 of the palette, (4, 251, 2).
    for (int nShot : {0, 8, 9, 17}) {
        for (int x : {0, 640, 1279}) {
            EXPECT_EQ(surface[nShot].At(x, 31), (RGB{0, 0, 0})) << nShot << " " << x;
            EXPECT_EQ(surface[nShot].At(x, 992), (RGB{0, 0, 0})) << nShot << " " << x;
        }
        EXPECT_EQ(surface[nShot].At(0, 32), (RGB{4, 251, 2})) << nShot;
    }
    for (const PATH& p : {kOpenGl, kSoftware}) {
        std::vector<SHOT> texture = Frames(p);
        ASSERT_EQ(texture.size(), surface.size()) << p.pszSdlDriver;
        for (size_t i = 0; i < texture.size(); ++i) {
            ASSERT_EQ(texture[i].pixels.size(), surface[i].pixels.size()) << p.pszSdlDriver;
            size_t nDiffer = 0, nFirst = 0;
            for (size_t k = 0; k < texture[i].pixels.size(); ++k)
                if (texture[i].pixels[k] != surface[i].pixels[k] && nDiffer++ == 0)
                    nFirst = k;
            EXPECT_EQ(nDiffer, 0u)
                << p.pszSdlDriver << ": frame " << i << ", first at (" << nFirst % kScreenW << ", "
                << nFirst / kScreenW << "): " << int(texture[i].pixels[nFirst].r) << ","
                << int(texture[i].pixels[nFirst].g) << "," << int(texture[i].pixels[nFirst].b)
                << " for " << int(surface[i].pixels[nFirst].r) << ","
                << int(surface[i].pixels[nFirst].g) << "," << int(surface[i].pixels[nFirst].b);
        }
    }
}

TEST_F(TexturePathTest, AutoChoosesTheWindowsOwnPictureWithoutAGraphicsProcessor) {
    if (RenderNodePresent("/dev/dri"))
        GTEST_SKIP() << "this machine has a graphics processor's render node";
    for (const PATH& p : {PATH{nullptr, nullptr, "surface"}, PATH{"auto", nullptr, "surface"},
                          PATH{"Auto", "opengl", "surface"}}) {
        Use(p);
        Open(64, 48);
        EXPECT_EQ(sdlbackend::DisplayPath(), "surface") << (p.pszRenderer ? p.pszRenderer : "-");
        Close();
    }
}

TEST_F(TexturePathTest, TheSettingsFileAndTheEnvironmentChooseThePath) {
    mkdir((dir / "config").c_str(), 0777);
    mkdir((dir / "config/quillobar").c_str(), 0777);
    std::ofstream(dir / "config/quillobar/quillobar.ini")
        << "[display]\nrenderer = Texture\nrenderer = gpu\n";
    setenv("SDL_RENDER_DRIVER", "software", 1);
    testing::internal::CaptureStderr();
    sdlbackend::Reset();
    Open(64, 48);
    std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sdlbackend::DisplayPath(), "texture software");
    EXPECT_NE(sErr.find("quillobar.ini: line 3: renderer must be auto, surface or texture, not "
                        "'gpu'; the line is skipped"),
              std::string::npos)
        << sErr;
    Close();
    // The environment wins over the file, in any letter case; a value it does not know is named
    // and left out.
    Setting("QUILLOBAR_RENDERER", "Surface");
    Open(64, 48);
    EXPECT_EQ(sdlbackend::DisplayPath(), "surface");
    Close();
    testing::internal::CaptureStderr();
    Setting("QUILLOBAR_RENDERER", "fast");
    Open(64, 48);
    sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sdlbackend::DisplayPath(), "texture software") << "the file's choice";
    EXPECT_NE(sErr.find("quillobar: QUILLOBAR_RENDERER must be auto, surface or texture, not "
                        "'fast'; it is ignored"),
              std::string::npos)
        << sErr;
}

TEST_F(TexturePathTest, TheMessageBoxLooksTheSameOnTheTexturePath) {
    std::vector<SHOT> shots;
    for (const PATH& p : {kSurface, kOpenGl}) {
        Use(p);
        Open(640, 480);
        FillV(CBmpScrV, 2);
        // The screen is taken while the box waits, then Return dismisses it.
        SHOT shot;
        std::thread t([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            shot = Screenshot();
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.windowID = SDL_GetWindowID(sdlbackend::Window());
            e.key.keysym.scancode = SDL_SCANCODE_RETURN;
            e.key.keysym.sym = SDLK_RETURN;
            SDL_PushEvent(&e);
        });
        bool bShown = sdlbackend::ShowBoxInWindow("\xC5\xD7\xBD\xBA\xC6\xAE", "Quillobar");
        t.join();
        EXPECT_TRUE(bShown) << p.pszRenderer;
        ASSERT_EQ(shot.nW, kScreenW) << p.pszRenderer;
        // The panel's border colour is in the box, the game's picture is not.
        EXPECT_EQ(shot.At(kScreenW / 2, 32 + 2 * 143), (RGB{160, 176, 232})) << p.pszRenderer;
        EXPECT_EQ(shot.At(kScreenW / 2, 32 + 2 * 100), (RGB{0, 0, 0})) << p.pszRenderer;
        // Afterwards the game's picture is back.
        EXPECT_EQ(Shown().At(kScreenW / 2, 100), (RGB{0, 255, 0})) << p.pszRenderer;
        shots.push_back(shot);
        Close();
    }
    EXPECT_TRUE(shots[0].pixels == shots[1].pixels);
}

} // namespace

namespace {

// The game program with the texture path forced (SDL's default renderer: OpenGL, on Mesa's
// llvmpipe here) or the window's own picture.
std::vector<std::pair<std::string, std::string>> ProgramEnv(const TempDir& dir,
                                                            const char* pszRenderer) {
    return {{"SDL_AUDIODRIVER", "disk"},
            {"SDL_DISKAUDIOFILE", dir / "audio.raw"},
            {"XDG_CONFIG_HOME", dir / "config"},
            {"MESA_SHADER_CACHE_DISABLE", "true"},
            {"QUILLOBAR_RENDERER", pszRenderer},
            // In the sanitizer build: SDL unloads the OpenGL libraries at its end, and what
            // Mesa's libraries kept to the end then counts as lost, from frames of no library a
            // suppression can name; the program's other faults are still caught.
            {"ASAN_OPTIONS", strcmp(pszRenderer, "texture") == 0
                                 ? "detect_leaks=0:abort_on_error=1"
                                 : "detect_leaks=1:abort_on_error=1"}};
}

// Whether the program behind the window has loaded an OpenGL library (the OpenGL renderer's),
// by its process id as the window gives it; -1 when its window or its maps cannot be found.
int LoadedOpenGl(RealRun& run, const std::string& sDisplay = "") {
    std::string sId;
    for (int i = 0; i < 200 && sId.empty() && run.Running(); ++i) {
        sId = run.WindowId(sDisplay);
        if (sId.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (sId.empty())
        return -1;
    std::string sEnv = sDisplay.empty() ? "" : "DISPLAY=" + sDisplay + " ";
    std::string sPid = Output(sEnv + "xprop -id " + sId + " _NET_WM_PID | sed 's/.*= //'");
    std::string sMaps = ReadFile("/proc/" + std::to_string(atoi(sPid.c_str())) + "/maps");
    if (sMaps.empty())
        return -1;
    return sMaps.find("/libGL") != std::string::npos ? 1 : 0;
}

TEST(TexturePathProgramTest, AReplaysPicturesAreTheSameOnBothPathsAndAutoStartsNoOpenGl) {
    if (!HasTool("xdotool"))
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to find the program's window";
    bool bNode = RenderNodePresent("/dev/dri");
    std::vector<std::string> pictures;
    for (const char* pszRenderer : {"surface", "texture", "auto"}) {
        TempDir dir;
        // Return skips the logo; the title fades in; Escape ends the program.
        dir.Write("input.txt", "5 +DIK_RETURN\n6 -DIK_RETURN\n# screenshot 200 " +
                                   (dir / "fading.png") + "\n# screenshot 330 " +
                                   (dir / "title.png") + "\n330 +DIK_ESCAPE\n");
        auto env = ProgramEnv(dir, pszRenderer);
        env.push_back({"QUILLOBAR_REPLAY", dir / "input.txt"});
        RealRun run(QUILL_BIN_640, env, dir / "err.txt");
        int nGl = LoadedOpenGl(run);
        if (strcmp(pszRenderer, "auto") != 0 || !bNode) {
            EXPECT_EQ(nGl, strcmp(pszRenderer, "texture") == 0 ? 1 : 0) << pszRenderer;
        }
        ASSERT_EQ(run.Wait(30000), 0) << pszRenderer << "\n" << ReadFile(dir / "err.txt");
        EXPECT_EQ(ReadFile(dir / "err.txt").find("quillobar:"), std::string::npos)
            << pszRenderer << "\n"
            << ReadFile(dir / "err.txt");
        pictures.push_back(ReadFile(dir / "fading.png") + ReadFile(dir / "title.png"));
        EXPECT_GT(pictures.back().size(), 1000u) << pszRenderer;
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
    EXPECT_TRUE(pictures[0] == pictures[2]);
}

TEST(TexturePathProgramTest, ProgramEndsPromptlyWithAMessageWhenItsXServerDies) {
    OTHERXVFB server;
    ASSERT_FALSE(server.Display().empty()) << "a second Xvfb did not start";
    TempDir dir;
    auto env = ProgramEnv(dir, "texture");
    env.push_back({"DISPLAY", server.Display()});
    RealRun run(QUILL_BIN_640, env, dir / "err.txt");
    ASSERT_TRUE(WaitUntilSounding(run, dir / "audio.raw")) << ReadFile(dir / "err.txt");
    if (HasTool("xdotool")) {
        EXPECT_EQ(LoadedOpenGl(run, server.Display()), 1) << "the OpenGL renderer's";
    }
    ExpectEndOnLostDisplay(run, server, dir / "err.txt");
}

} // namespace
