// The settings file, key bindings, game pads and scaling of the real backend, through SDL's own
// events, the backend's pump and the keys as the game reads them.
#include "sdl_fixture.h"
#include "sounds.h"
#include "xdisplay.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Tests that need settings write them before Start, so the backend is set up under them. Only the
// start-up file, the environment or the overrides decide the outcome, as the fixture begins with
// no settings.
class SettingsTest : public SdlTest {
  protected:
    // Writes the settings file where the backend looks for it and lets it read the settings.
    void Ini(const std::string& sText) {
        // The results of both mkdir calls are ignored, so a second Ini in the same test goes on
        // when the folders exist already. mkdir makes one level at a time, so the parent has to
        // come first.
        mkdir((dir / "config").c_str(), 0777);
        mkdir((dir / "config/quillobar").c_str(), 0777);
        dir.Write("config/quillobar/quillobar.ini", sText);
        sdlbackend::Reset();
    }
    // MakeWindow comes first because it fills hWnd, which the calls after it use. A failed ASSERT
    // returns from Start only and not from the test that called it, though the test is still
    // marked as failed.
    void Start(int nW = 64, int nH = 48) {
        MakeWindow();
        ASSERT_TRUE(InitDDraw(hWnd, nW, nH, 8, 3));
        ASSERT_TRUE(InitDInput(nullptr));
        ASSERT_TRUE(InstallKeyboard(hWnd, 16));
    }
    // This runs after tests that never called Start as well, so CloseDInput is also reached with
    // no InitDInput before it.
    void TearDown() override {
        CloseDInput();
        SdlTest::TearDown();
    }
    // Needs Start first, as the event carries the ID of the backend's window. Only the scan code
    // and the modifiers are filled in, and the key symbol stays zero. SDL_PushEvent returns 1 when
    // the event was queued, 0 when a filter dropped it and a negative number on failure.
    void Key(SDL_Scancode nScan, bool bDown, Uint16 nMod = 0) {
        SDL_Event e{};
        e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdlbackend::Window());
        e.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = nScan;
        e.key.keysym.mod = nMod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        BackendPump(0);
    }
    // Takes in the events waiting, then one worked frame that reads the keys.
    std::vector<int> Frame() {
        // This Frame hides the one in SdlTest. Button and Axis leave their events waiting in SDL's
        // queue, so without the pump here the frame would read the keys as they were before.
        BackendPump(0);
        return SdlTest::Frame();
    }
    std::string IniPath() const { return dir / "config/quillobar/quillobar.ini"; }
};

using Keys = std::vector<int>;

TEST_F(SettingsTest, ReboundKeysGiveTheGamesScanCodesAndTakeTheOldKeysAway) {
    // A game key may be written with or without its DIK_ prefix, a # starts a comment after spaces
    // or a tab, and a comma separates several keys bound to one game key.
    Ini("[keys]\n"
        "RIGHT = D   # walk with D\n"
        "DIK_LCONTROL = Z, Keypad 0\t# two keys\n");
    Start();
    Key(SDL_SCANCODE_D, true);
    EXPECT_EQ(Frame(), (Keys{DIK_RIGHT}));
    Key(SDL_SCANCODE_D, false);
    EXPECT_EQ(Frame(), Keys{});
    // The arrow no longer moves right; the keys not rebound stay as they were.
    Key(SDL_SCANCODE_RIGHT, true);
    // Left is pressed along with the dead Right so that the frame has something to report: a
    // result of Left alone shows that keys are being read and Right is ignored.
    Key(SDL_SCANCODE_LEFT, true);
    EXPECT_EQ(Frame(), (Keys{DIK_LEFT}));
    Key(SDL_SCANCODE_RIGHT, false);
    Key(SDL_SCANCODE_LEFT, false);
    Key(SDL_SCANCODE_LCTRL, true);
    EXPECT_EQ(Frame(), Keys{});
    Key(SDL_SCANCODE_LCTRL, false);
    // Two keys for one: held while either is down.
    Key(SDL_SCANCODE_Z, true);
    Key(SDL_SCANCODE_KP_0, true);
    EXPECT_EQ(Frame(), (Keys{DIK_LCONTROL}));
    Key(SDL_SCANCODE_Z, false);
    EXPECT_EQ(Frame(), (Keys{DIK_LCONTROL}));
    Key(SDL_SCANCODE_KP_0, false);
    EXPECT_EQ(Frame(), Keys{});
}

TEST_F(SettingsTest, AltEnterTogglesFullScreenAndTheGameSeesOnlyAlt) {
    Start();
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so non-zero here means
    // either kind of full screen and the zero expected further down means neither.
    ASSERT_NE(SDL_GetWindowFlags(sdlbackend::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_NE(SDL_GetWindowFlags(sdlbackend::Window()) & SDL_WINDOW_RESIZABLE, 0u);
    // The modifier is given by hand because pushed events do not change SDL's own record of which
    // modifiers are held.
    Key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    Key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    EXPECT_EQ(Frame(), (Keys{DIK_LMENU}));
    EXPECT_EQ(SDL_GetWindowFlags(sdlbackend::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    Key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    Key(SDL_SCANCODE_LALT, false);
    // No Alt modifier this time, so the key goes through to the game, and the flags checked
    // afterwards show that the window was not toggled a second time.
    Key(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(Frame(), (Keys{DIK_RETURN})) << "Return alone is the game's";
    EXPECT_EQ(SDL_GetWindowFlags(sdlbackend::Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(SettingsTest, BadLinesAreReportedWithTheirNumbersAndSkipped) {
    // Capturing starts before Ini and ends after Settings, so the messages are caught whichever of
    // the two calls causes the reading.
    testing::internal::CaptureStderr();
    Ini("# my settings\n"
        "[display]\n"
        "scale = sideways\n"
        "mode = window\n"
        "volume = 3\n"
        "[sound]\n"
        "music = 150\n"
        "effects = 40\n"
        "[keys]\n"
        "JUMP = Space\n"
        "RETURN = NoSuchKey\n"
        "ESCAPE = Q\n"
        "no equals sign\n"
        "[colours]\n"
        "sky = blue\n"
        "[display]\n"
        "size = 800x400\n"
        "size = 12\n");
    const sdlbackend::SETTINGS& s = sdlbackend::Settings();
    std::string sErr = testing::internal::GetCapturedStderr();
    std::string p = "quillobar: " + IniPath() + ": line ";
    EXPECT_EQ(sErr, p +
                        "3: scale must be integer, fit or stretch, not 'sideways'; the line is "
                        "skipped\n" +
                        p + "5: 'volume' is not a setting of [display]; the line is skipped\n" + p +
                        "7: music must be a volume from 0 to 100, not '150'; the line is "
                        "skipped\n" +
                        p + "10: 'JUMP' is not a key the game reads; the line is skipped\n" + p +
                        "11: 'NoSuchKey' is not a key name; the line is skipped\n" + p +
                        "13: expected 'name = value'; the line is skipped\n" + p +
                        "14: unknown section [colours]; the line is skipped\n" + p +
                        "18: size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '12'; the "
                        "line is skipped\n");
    // The good lines around them count.
    EXPECT_TRUE(s.bWindowed);
    EXPECT_EQ(s.nScale, sdlbackend::SCALE::kFit);
    EXPECT_EQ(s.nMusicVolume, 100);
    EXPECT_EQ(s.nEffectVolume, 40);
    EXPECT_EQ(s.nWinW, 800);
    EXPECT_EQ(s.nWinH, 400);
    EXPECT_EQ(sdlbackend::DikFromScancode(SDL_SCANCODE_Q), DIK_ESCAPE);
    EXPECT_EQ(sdlbackend::DikFromScancode(SDL_SCANCODE_RETURN), DIK_RETURN);
}

TEST_F(SettingsTest, TheEnvironmentAndTheCommandLineWinOverTheFile) {
    testing::internal::CaptureStderr();
    Ini("[Display]\nMode = FullScreen\n");
    EXPECT_FALSE(sdlbackend::Settings().bWindowed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "names in any letter case";
    Setting("QUILLOBAR_WINDOW", "1");
    EXPECT_TRUE(sdlbackend::Settings().bWindowed);
    // The variable must go before the next Ini, or its 1 would hide what the file says about the
    // window.
    unsetenv("QUILLOBAR_WINDOW");
    Ini("[display]\nmode = window\nscale = integer\n");
    EXPECT_TRUE(sdlbackend::Settings().bWindowed);
    // The file now says window and the variable says 0, so the environment is shown to win in both
    // directions.
    Setting("QUILLOBAR_WINDOW", "0");
    EXPECT_FALSE(sdlbackend::Settings().bWindowed);
    sdlbackend::OVERRIDES o;
    o.nWindowed = 1;
    o.nScale = static_cast<int>(sdlbackend::SCALE::kStretch);
    sdlbackend::SetOverrides(o);
    EXPECT_TRUE(sdlbackend::Settings().bWindowed);
    EXPECT_EQ(sdlbackend::Settings().nScale, sdlbackend::SCALE::kStretch);
    // Default overrides give way again. The environment says nothing about the scale, so the
    // file's integer shows through.
    sdlbackend::SetOverrides(sdlbackend::OVERRIDES());
    EXPECT_EQ(sdlbackend::Settings().nScale, sdlbackend::SCALE::kInteger);
}

TEST_F(SettingsTest, TheEffectsVolumeScalesTheEffects) {
    Ini("[sound]\neffects = 50\n");
    MakeWindow();
    ASSERT_TRUE(InitDSound(hWnd, 44100, 16, 2));
    WriteSquareWav(dir / "beep.wav", 300, 8000);
    CWAVE w(10);
    ASSERT_TRUE(w.Load((dir / "beep.wav").c_str()));
    PumpFor(100);
    ASSERT_TRUE(w.Play());
    PumpFor(500);
    // The device is closed before the file is read, so that everything played has been written.
    // The peak range of 100000 ms is clipped to the recording and so covers all of it.
    CloseDSound();
    AUDIO a = ReadDiskAudio(AudioFile());
    EXPECT_NEAR(a.Peak(0, 100000), 4000, 100) << "half of 8000";
}

// A virtual game pad, as SDL's game-controller API sees a real one.
class PadTest : public SettingsTest {
  protected:
    void Attach() {
        nDevice = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                            SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(nDevice, 0) << SDL_GetError();
        // The test keeps a handle of its own, because the virtual buttons and axes are set through
        // an open joystick and not through the device index.
        pJoy = SDL_JoystickOpen(nDevice);
        ASSERT_NE(pJoy, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(nDevice));
        Frame(); // the "added" event
    }
    void Button(SDL_GameControllerButton n, bool bDown) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pJoy, n, bDown ? 1 : 0), 0);
        // Values set on a virtual joystick take effect at the next update; without it no event
        // would be waiting for Frame.
        SDL_JoystickUpdate();
    }
    void Axis(SDL_GameControllerAxis n, int nValue) {
        // nValue has to lie within -32768 to 32767, or the cast would change it.
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pJoy, n, static_cast<Sint16>(nValue)), 0);
        SDL_JoystickUpdate();
    }
    void TearDown() override {
        if (pJoy)
            SDL_JoystickClose(pJoy);
        if (nDevice >= 0)
            SDL_JoystickDetachVirtual(nDevice);
        // One more frame lets the backend take in the removal while it is still running, before
        // the base class closes things down.
        Frame();
        SettingsTest::TearDown();
    }
    // -1 means not attached, since 0 is a valid device index. A test that unplugs the pad itself
    // puts -1 and nullptr back so that TearDown does not do it twice.
    int nDevice = -1;
    SDL_Joystick* pJoy = nullptr;
};

TEST_F(PadTest, ButtonsAndStickHoldTheGameKeysAlongsideTheKeyboard) {
    Start();
    Attach();
    // Right on the d-pad and A: the hero walks right and swings.
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Frame(), (Keys{DIK_LCONTROL, DIK_RIGHT}));
    Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Frame(), (Keys{DIK_RIGHT}));
    // The keyboard's Right and the pad's together: held until both let go.
    Key(SDL_SCANCODE_RIGHT, true);
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(Frame(), (Keys{DIK_RIGHT}));
    Key(SDL_SCANCODE_RIGHT, false);
    EXPECT_EQ(Frame(), Keys{});
    // The left stick past half way is an arrow; back inside, none.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    // Half way is about 16384, so -30000 and 20000 both count, and -8000 further down does not.
    // SDL's Y axis grows downwards, which makes a positive value Down.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 20000);
    EXPECT_EQ(Frame(), (Keys{DIK_LEFT, DIK_DOWN}));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -8000);
    EXPECT_EQ(Frame(), (Keys{DIK_DOWN}));
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(Frame(), Keys{});
    // A shoulder button is a pair of keys at once; the left trigger another.
    Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    EXPECT_EQ(Frame(), (Keys{DIK_E, DIK_H}));
    Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    // The expected lists run in ascending scan-code order, whatever the order of pressing or
    // binding: DIK_X is 0x2D and DIK_C is 0x2E, so X comes first.
    EXPECT_EQ(Frame(), (Keys{DIK_X, DIK_C}));
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_EQ(Frame(), (Keys{DIK_RSHIFT}));
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    for (auto [n, nDik] : {std::pair{SDL_CONTROLLER_BUTTON_B, DIK_LMENU},
                           {SDL_CONTROLLER_BUTTON_X, DIK_LSHIFT},
                           {SDL_CONTROLLER_BUTTON_Y, DIK_RETURN},
                           {SDL_CONTROLLER_BUTTON_BACK, DIK_ESCAPE},
                           {SDL_CONTROLLER_BUTTON_START, DIK_END}}) {
        Button(n, true);
        EXPECT_EQ(Frame(), (Keys{nDik})) << n;
        Button(n, false);
        EXPECT_EQ(Frame(), Keys{}) << n;
    }
}

TEST_F(PadTest, PadBindingsComeFromTheSettingsAndUnpluggingLetsGo) {
    // An empty value unbinds the button, so Y adds nothing below though it is held, and a space
    // separates the keys that one button holds together.
    Ini("[pad]\n"
        "a = RETURN\n"
        "y =\n"
        "rightshoulder = C X\n");
    Start();
    Attach();
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Button(SDL_CONTROLLER_BUTTON_Y, true);
    Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    EXPECT_EQ(Frame(), (Keys{DIK_RETURN, DIK_X, DIK_C}));
    // The three buttons are still down when the pad goes, so the empty frame at the end can only
    // come from the removal.
    SDL_JoystickClose(pJoy);
    pJoy = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(nDevice), 0);
    nDevice = -1;
    EXPECT_EQ(Frame(), Keys{}) << "a pad pulled out holds nothing";
}

struct SCALECASE {
    // One "scale = ..." line ending in a newline; the name generator of the suite cuts the test's
    // name out of it by position.
    const char* pszIni;
    int nWinW, nWinH;
    // Screen rows and columns where the picture starts and ends (one past).
    int x0, x1, y0, y1;
};

class ScaleTest : public SettingsTest, public ::testing::WithParamInterface<SCALECASE> {};

TEST_P(ScaleTest, ThePictureFillsTheWindowAsTheScaleSays) {
    const SCALECASE& c = GetParam();
    // The case's scale line goes last and so falls into the same [display] section as the mode and
    // the size.
    Ini(std::string("[display]\nmode = window\nsize = ") + std::to_string(c.nWinW) + "x" +
        std::to_string(c.nWinH) + "\n" + c.pszIni);
    Start(640, 480);
    // Entry 0 and the other unset entries stay black. The left half is drawn in red and the right
    // half in green, so a picture shifted or cut off at a side shows the wrong colour there.
    PALENTRY aPal[256] = {};
    aPal[1] = {255, 0, 0, 0};
    aPal[2] = {0, 255, 0, 0};
    CDDPALETTE* pPal = nullptr;
    ASSERT_EQ(lpDD->CreatePalette(DDPCAPS_8BIT, aPal, &pPal, nullptr), DD_OK);
    ASSERT_TRUE(SetPalette(pPal));
    ASSERT_TRUE(CBmpScrA->Lock());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            CBmpScrA->ppLine[y][x] = x < 320 ? 1 : 2;
    CBmpScrA->Unlock();
    Flip();
    PumpFor(100);
    SHOT s = Screenshot();
    // Checked before any pixel is looked up, so that a failed screenshot stops the test here.
    ASSERT_EQ(s.nW, kScreenW);
    const RGB kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0};
    int yMid = (c.y0 + c.y1) / 2;
    int xLeft = c.x0 + 4;
    EXPECT_EQ(s.At(c.x0, yMid), kRed);
    EXPECT_EQ(s.At(c.x1 - 1, yMid), kGreen);
    EXPECT_EQ(s.At(xLeft, c.y0), kRed);
    EXPECT_EQ(s.At(xLeft, c.y1 - 1), kRed);
    // Black bars inside the window where the picture does not reach.
    int nWinX = (kScreenW - c.nWinW) / 2, nWinY = (kScreenH - c.nWinH) / 2;
    // Looked at only where a bar is expected, since the pixel beyond the window's edge is not the
    // game's. Stretch has x0 = (1280 - 800) / 2 = 240, the window's own edge, and is passed over;
    // fit has 373 and checks column 372.
    if (c.x0 > nWinX) {
        EXPECT_EQ(s.At(c.x0 - 1, yMid), kBlack);
    }
    if (c.y0 > nWinY) {
        EXPECT_EQ(s.At(xLeft, c.y0 - 1), kBlack);
    }
    pPal->Release();
}

// Windows are centred on the 1280 x 1024 screen.
INSTANTIATE_TEST_SUITE_P(Modes, ScaleTest,
                         ::testing::Values(
                             // 800 x 400 at (240, 312): stretched over all of it,
                             SCALECASE{"scale = stretch\n", 800, 400, 240, 1040, 312, 712},
                             // or 4:3, 533 x 400 in the middle,
                             SCALECASE{"scale = fit\n", 800, 400, 240 + 133, 240 + 133 + 533, 312,
                                       712},
                             // or a whole multiple: 640 x 480 once (twice would be too wide) in
                             // 1000 x 1000 at (140, 12).
                             SCALECASE{"scale = integer\n", 1000, 1000, 140 + 180, 140 + 180 + 640,
                                       12 + 260, 12 + 260 + 480}),
                         [](const ::testing::TestParamInfo<SCALECASE>& info) {
                             // Skips the 8 characters of "scale = " and then drops the newline, so
                             // "scale = fit\n" becomes "fit". Google Test accepts only letters,
                             // digits and underscores in these names.
                             std::string s = info.param.pszIni + 8;
                             return s.substr(0, s.size() - 1);
                         });

} // namespace
