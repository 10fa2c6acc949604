// The settings file's text as the reader takes it: which lines it skips and why, with their
// numbers, and what the lines it takes set, over a small backend table of key and button names.
#include "platform/core/settingsfile.h"
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

namespace {

// The backend's key codes: Z 0, A 1, Left Ctrl 2, Return 3, F11 4, Left 5, and "Far" 9, a code
// past the end of the key map. Matched in any letter case, as the real backend does.
int KeyCode(const char* pszName) {
    // A name's place in this array is its key code, so the order must match the slots of
    // Defaults() and of the anKeyDik vectors the tests expect.
    const char* const apsz[] = {"Z", "A", "Left Ctrl", "Return", "F11", "Left"};
    for (int i = 0; i < 6; ++i)
        if (strcasecmp(apsz[i], pszName) == 0)
            return i;
    // Code 9 lies past the six slots of anKeyDik, so a name the backend knows can still be
    // refused. The Keys case expects the same message for it as for a name that gives -1.
    return strcasecmp(pszName, "Far") == 0 ? 9 : -1;
}

// Pad buttons a 0, b 1, dpleft 2 (the triggers 3 and 4), and "paddle1" 7 and "paddle2" 5, past
// the controls.
int PadButton(const char* pszName) {
    // A std::string makes == compare text, not pointers. Unlike KeyCode this match is exact, so
    // the tests that write "A" pass only if the reader lowers the name before asking. The trigger
    // names are not known here either; the reader has to match those itself.
    const std::string s = pszName;
    return s == "a"         ? 0
           : s == "b"       ? 1
           : s == "dpleft"  ? 2
           : s == "paddle1" ? 7
           : s == "paddle2" ? 5
                            : -1;
}

// The numbers are F11's key code, 4, and the pad slots of the left and right triggers, 3 and 4.
// They must agree with KeyCode and with the order of aPadDiks.
const SETTINGNAMES kNames = {KeyCode, PadButton, 4, 3, 4};

// The defaults: Left Ctrl, Return and Left give their game keys; the d-pad's left the left
// arrow, the left trigger C and X.
SETTINGSFILE Defaults() {
    // Only the two maps are filled here. Volumes, scale, renderer and window settings keep what
    // SETTINGSFILE starts with, which the tests rely on for music volume 100 and the automatic
    // renderer.
    SETTINGSFILE s;
    // The index is the backend's key code and the value the one game key it gives, -1 for none.
    // One game key may stand in several slots.
    s.anKeyDik = {-1, -1, DIK_LCONTROL, DIK_RETURN, -1, DIK_LEFT};
    // Here a slot holds a list, so one control can give several game keys. Five slots make
    // paddle2's 5 the first number out of range.
    s.aPadDiks = {{}, {}, {DIK_LEFT}, {DIK_C, DIK_X}, {}};
    return s;
}

// The name also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct SKIPCASE {
    const char* pszName;
    const char* pszText;
    std::vector<std::pair<int, std::string>> skipped; // line, why
};

class SkippedLineTest : public ::testing::TestWithParam<SKIPCASE> {};

// The whole list is compared, so an extra, missing or misplaced report fails the case as well as a
// wrong text.
TEST_P(SkippedLineTest, EachBadLineIsNamedWithItsNumber) {
    SETTINGSFILE s = Defaults();
    std::vector<SETTINGERROR> errors = ReadSettingsText(GetParam().pszText, kNames, s);
    std::vector<std::pair<int, std::string>> got;
    for (const SETTINGERROR& e : errors)
        got.emplace_back(e.nLine, e.sText);
    EXPECT_EQ(got, GetParam().skipped);
}

// Line numbers start at 1 and count blank and comment lines. Lines under an unknown or unclosed
// section are dropped without a report, but one with no '=' is still named. Names match in any
// letter case: "Music = 5x" is reported as 'music', while an unknown key such as 'JUMP' is quoted
// as written. Key names are split at commas because they may hold spaces ("Left Ctrl"); a pad
// line's game keys are split at blanks, so "RETURN, X" fails on 'RETURN,'.
const SKIPCASE kSkipCases[] = {
    {"GoodLinesAndComments",
     "# settings\n; more\n\n   \t\n[Display] # the screen\nMODE = Window\t# a comment\n"
     "[sound]\nmusic = 5 #\n",
     {}},
    {"HashInsideAWordIsNoComment",
     "[display]\nmode = window#1\n",
     {{2, "mode must be window or fullscreen, not 'window#1'"}}},
    {"SemicolonAfterAValueIsNoComment",
     "[sound]\nmusic = 7 ; loud\n",
     {{2, "music must be a volume from 0 to 100, not '7 ; loud'"}}},
    {"SettingBeforeAnySection",
     "\nmusic = 5\n[sound]\nmusic = 5\n",
     {{2, "a setting before the first [section]"}}},
    {"UnclosedSectionSkipsItsSettingsQuietly",
     "[display\nmode = window\nno equals\n[sound]\nmusic = 1\n",
     {{1, "a section name needs its closing ']'"}, {3, "expected 'name = value'"}}},
    {"UnknownSectionsAndEmptyBrackets",
     "[colours]\nsky = blue\n[]\n[ pad ]\na = RETURN\n",
     {{1, "unknown section [colours]"}, {3, "unknown section []"}}},
    {"UnknownSettingOfAKnownSection",
     "[sound]\r\n\r\nvolume = 3\r\n[display]\r\nmusic = 3",
     {{3, "'volume' is not a setting of [sound]"}, {5, "'music' is not a setting of [display]"}}},
    {"WindowSizes",
     "[display]\nsize = 64x48\nsize = 16384X16384\nsize = 63x48\nsize = 64x47\n"
     "size = 16385x100\nsize = 640\nsize = 640x\nsize = 640x480x2\n",
     {{4, "size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '63x48'"},
      {5, "size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '64x47'"},
      {6, "size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '16385x100'"},
      {7, "size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '640'"},
      {8, "size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '640x'"},
      {9, "size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '640x480x2'"}}},
    {"Volumes",
     "[sound]\nmusic = 0\neffects = 100\nmusic = 101\neffects = -1\nmusic =\n"
     "effects = 99999999999999999999\nMusic = 5x\n",
     {{4, "music must be a volume from 0 to 100, not '101'"},
      {5, "effects must be a volume from 0 to 100, not '-1'"},
      {6, "music must be a volume from 0 to 100, not ''"},
      {7, "effects must be a volume from 0 to 100, not '99999999999999999999'"},
      {8, "music must be a volume from 0 to 100, not '5x'"}}},
    {"ModesAndScales",
     "[display]\nmode = fullscreen\nmode = full\nscale = Fit\nscale = wide\n",
     {{3, "mode must be window or fullscreen, not 'full'"},
      {5, "scale must be integer, fit or stretch, not 'wide'"}}},
    {"Renderers",
     "[display]\nrenderer = auto\nrenderer = Surface\nrenderer = TEXTURE\nrenderer = opengl\n"
     "renderer =\nrenderer = texture surface\n[sound]\nrenderer = auto\n",
     {{5, "renderer must be auto, surface or texture, not 'opengl'"},
      {6, "renderer must be auto, surface or texture, not ''"},
      {7, "renderer must be auto, surface or texture, not 'texture surface'"},
      {9, "'renderer' is not a setting of [sound]"}}},
    {"Keys",
     "[keys]\nJUMP = Z\nRETURN = NoSuchKey\nRETURN = Z, F11\nLEFT = Far\nDIK_ = A\n"
     "dik_left = a, left ctrl\n",
     {{2, "'JUMP' is not a key the game reads"},
      {3, "'NoSuchKey' is not a key name"},
      {4, "F11 switches full screen and cannot be bound"},
      {5, "'Far' is not a key name"},
      {6, "'DIK_' is not a key the game reads"}}},
    {"PadButtons",
     "[pad]\nguide = RETURN\npaddle1 = RETURN\na = RETURN NOPE\nb = RETURN, X\n"
     "LeftTrigger = RETURN\npaddle2 = RETURN\n",
     {{2, "'guide' is not a pad button"},
      {3, "'paddle1' is not a pad button"},
      {4, "'NOPE' is not a key the game reads"},
      {5, "'RETURN,' is not a key the game reads"},
      {7, "'paddle2' is not a pad button"}}},
};

INSTANTIATE_TEST_SUITE_P(Settings, SkippedLineTest, ::testing::ValuesIn(kSkipCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// One SETTINGSFILE goes through all the reads without a reset, so each read must change only the
// settings its text names.
TEST(SettingsFileTest, TheLinesTakenSetTheirValuesAndTheRestKeepTheDefaults) {
    SETTINGSFILE s = Defaults();
    // Music 150 is over the limit of 100 and is refused alone; the effects line above it in the
    // same section still counts.
    ReadSettingsText("[display]\nmode = window\nsize = 800X400\nscale = Stretch\n"
                     "[sound]\neffects = 40\nmusic = 150\n",
                     kNames, s);
    EXPECT_TRUE(s.bWindowed);
    EXPECT_EQ(s.nWinW, 800);
    EXPECT_EQ(s.nWinH, 400);
    EXPECT_EQ(s.nScale, sdlbackend::SCALE::kStretch);
    EXPECT_EQ(s.nEffectVolume, 40);
    EXPECT_EQ(s.nMusicVolume, 100) << "a refused line changes nothing";
    // A later line wins only if it is valid: 10x10 is below the 64x48 minimum, so 99x99 stays.
    // Effects are not named here and must keep the 40 of the first read.
    ReadSettingsText("[display]\nmode = FullScreen\nsize = 99x99\nsize = 10x10\nscale = integer\n"
                     "[sound]\nmusic = 0\n",
                     kNames, s);
    EXPECT_FALSE(s.bWindowed);
    EXPECT_EQ(s.nWinW, 99);
    EXPECT_EQ(s.nWinH, 99);
    EXPECT_EQ(s.nScale, sdlbackend::SCALE::kInteger);
    EXPECT_EQ(s.nMusicVolume, 0);
    EXPECT_EQ(s.nEffectVolume, 40);
    EXPECT_EQ(s.nRenderer, RENDERERMODE::kAuto) << "the default";
    ReadSettingsText("[display]\nrenderer = Texture\nrenderer = hardware\n", kNames, s);
    EXPECT_EQ(s.nRenderer, RENDERERMODE::kTexture);
    ReadSettingsText("[display]\nrenderer = surface\n", kNames, s);
    EXPECT_EQ(s.nRenderer, RENDERERMODE::kSurface);
    // The renderer is kSurface at this point, so this shows that "auto" is written as a value and
    // not just left as the default.
    ReadSettingsText("[display]\nrenderer = auto\n", kNames, s);
    EXPECT_EQ(s.nRenderer, RENDERERMODE::kAuto);
    ReadSettingsText("[display]\nscale = fit", kNames, s);
    EXPECT_EQ(s.nScale, sdlbackend::SCALE::kFit) << "a last line without its line end counts";
}

TEST(SettingsFileTest, AGameKeysFirstBindingTakesItsDefaultKeysAwayAndLaterOnesAddKeys) {
    SETTINGSFILE s = Defaults();
    // The first line moves Return from code 3 to code 0. The second adds codes 2 and 1 without
    // clearing code 0. The empty pieces from ",," and the last comma are passed over.
    ReadSettingsText("[keys]\nRETURN = z\nRETURN = Left Ctrl,, A ,\n", kNames, s);
    // Z, then Left Ctrl and A give Return; the Return key itself no longer does, and Left Ctrl
    // was taken from the swing.
    EXPECT_EQ(s.anKeyDik,
              (std::vector<short>{DIK_RETURN, DIK_RETURN, DIK_RETURN, -1, -1, DIK_LEFT}));
    s = Defaults();
    // A line is checked whole before it changes anything: Z and A are good names, yet codes 0 and
    // 1 stay -1 because F11 and Nope spoil their lines. The refused RETURN line also leaves code 3
    // its default.
    ReadSettingsText("[keys]\nLEFT =\nRETURN = Z, F11\nLCONTROL = A, Nope\n", kNames, s);
    // An empty binding leaves the game key on no key; a refused line takes nothing away.
    EXPECT_EQ(s.anKeyDik, (std::vector<short>{-1, -1, DIK_LCONTROL, DIK_RETURN, -1, -1}));
}

// A pad line replaces its control's whole list, and controls that no line names keep theirs.
TEST(SettingsFileTest, PadControlsHoldTheGameKeysTheirLineNames) {
    SETTINGSFILE s = Defaults();
    // The empty lefttrigger line clears the default C and X from slot 3. The DIK_ prefix is
    // optional and repeated blanks count as one gap. NOPE refuses the dpleft line, so slot 2 holds
    // its default left arrow.
    ReadSettingsText("[pad]\nA = RETURN  DIK_SPACE\nlefttrigger =\nRightTrigger = n\n"
                     "dpleft = LEFT NOPE\n",
                     kNames, s);
    EXPECT_EQ(s.aPadDiks, (std::vector<std::vector<int>>{
                              {DIK_RETURN, DIK_SPACE}, {}, {DIK_LEFT}, {}, {DIK_N}}));
}

} // namespace
