// The settings file's text: sections, "name = value" lines, comments, and what each setting
// accepts. The messages name the line's fault; the caller adds the file and the line number.
#include "settingsfile.h"

#include "../keyboard.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Carriage returns count as blanks, so a file with CRLF line ends reads like one with plain
// newlines. An empty or all-blank string gives "".
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Changes only A to Z and keeps the length, so a position found in the lower-cased copy also fits
// the original; the "size" setting relies on that.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Pieces of a value separated by sep (spaces and tabs around each are dropped, empty ones too).
std::vector<std::string> Pieces(const std::string& s, char sep) {
    std::vector<std::string> v;
    size_t nFrom = 0;
    // The bound is <= so that an empty string still gets one pass. The last piece sets nTo to
    // s.size(), which puts nFrom one past it and ends the loop. "A, ,B" with ',' gives "A" and
    // "B".
    while (nFrom <= s.size()) {
        size_t nTo = s.find(sep, nFrom);
        if (nTo == std::string::npos)
            nTo = s.size();
        std::string t = Trim(s.substr(nFrom, nTo - nFrom));
        if (!t.empty())
            v.push_back(t);
        nFrom = nTo + 1;
    }
    return v;
}

// A game key by its scan-code name, with or without "DIK_".
int GameKey(const std::string& s) {
    std::string sName = s;
    for (char& c : sName)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // rfind with position 0 tests only the start of the name. "space" and "dik_space" both end up
    // as "DIK_SPACE".
    if (sName.rfind("DIK_", 0) != 0)
        sName = "DIK_" + sName;
    return KeyCodeByName(sName.c_str());
}

// A pad control by the backend's button name, or "lefttrigger" and "righttrigger".
int PadControl(const SETTINGNAMES& names, const std::string& s, size_t nControls) {
    std::string sName = Lower(s);
    int n = sName == "lefttrigger"    ? names.nLeftTrigger
            : sName == "righttrigger" ? names.nRightTrigger
                                      : names.pfnPadButton(sName.c_str());
    // The caller indexes aPadDiks with the result and checks only its sign, so a code at or past
    // nControls has to become -1 here.
    return n >= 0 && static_cast<size_t>(n) < nControls ? n : -1;
}

bool Number(const std::string& s, long nMin, long nMax, long& n) {
    char* pEnd = nullptr;
    // strtol sets errno on overflow but never clears it, so an earlier failure would otherwise
    // reject a good number.
    errno = 0;
    long v = strtol(s.c_str(), &pEnd, 10);
    // An empty string has its own test because strtol reads it as 0 and stops at the terminator.
    // The *pEnd test refuses trailing text such as "12px". On failure n keeps its old value.
    if (errno || s.empty() || *pEnd || v < nMin || v > nMax)
        return false;
    n = v;
    return true;
}

// One "name = value" line of a section; an empty result when it was taken, else what is wrong.
std::string SettingLine(const SETTINGNAMES& names, SETTINGSFILE& s, const std::string& sSection,
                        const std::string& sName, const std::string& sValue,
                        std::vector<bool>& keysRebound) {
    // Each branch checks the whole value before it stores anything, so a line that is reported
    // leaves s as it was. Setting names ignore case; values keep their own spelling for the
    // messages.
    std::string sKey = Lower(sName);
    if (sSection == "display") {
        if (sKey == "mode") {
            std::string v = Lower(sValue);
            if (v != "window" && v != "fullscreen")
                return "mode must be window or fullscreen, not '" + sValue + "'";
            s.bWindowed = v == "window";
            return "";
        }
        if (sKey == "size") {
            // "800X600" gives x = 3, then 800 from the text before it and 600 from the text after
            // it. The test for npos comes first because the two substr calls need a real position.
            size_t x = Lower(sValue).find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !Number(sValue.substr(0, x), 64, 16384, w) ||
                !Number(sValue.substr(x + 1), 48, 16384, h))
                return "size must be WIDTHxHEIGHT (64x48 to 16384x16384), not '" + sValue + "'";
            s.nWinW = static_cast<int>(w);
            s.nWinH = static_cast<int>(h);
            return "";
        }
        if (sKey == "scale") {
            if (!sdlbackend::ParseScale(Lower(sValue), s.nScale))
                return "scale must be integer, fit or stretch, not '" + sValue + "'";
            return "";
        }
        if (sKey == "renderer") {
            if (!ParseRenderer(Lower(sValue), s.nRenderer))
                return "renderer must be auto, surface or texture, not '" + sValue + "'";
            return "";
        }
    } else if (sSection == "sound") {
        if (sKey == "music" || sKey == "effects") {
            long n = 0;
            if (!Number(sValue, 0, 100, n))
                return sKey + " must be a volume from 0 to 100, not '" + sValue + "'";
            (sKey == "music" ? s.nMusicVolume : s.nEffectVolume) = static_cast<int>(n);
            return "";
        }
    } else if (sSection == "keys") {
        int nDik = GameKey(sName);
        if (nDik < 0)
            return "'" + sName + "' is not a key the game reads";
        // The codes are gathered first and bound only after the last name has passed, so one bad
        // name in the list keeps the defaults and the earlier bindings.
        std::vector<int> keys;
        for (const std::string& sPiece : Pieces(sValue, ',')) {
            int n = names.pfnKey(sPiece.c_str());
            if (n < 0 || static_cast<size_t>(n) >= s.anKeyDik.size())
                return "'" + sPiece + "' is not a key name";
            if (n == names.nFullScreenKey)
                return "F11 switches full screen and cannot be bound";
            keys.push_back(n);
        }
        // The first binding of a game key takes its default keys away from it.
        if (!keysRebound[nDik]) {
            // Later lines for the same game key add to the first: "up = W" then "up = I" leaves
            // both bound. An empty value still clears the defaults, so the game key ends up with
            // no key at all.
            keysRebound[nDik] = true;
            for (short& d : s.anKeyDik)
                if (d == nDik)
                    d = -1;
        }
        // A backend key holds one game key, so binding it here takes it from whichever game key
        // had it before.
        for (int n : keys)
            s.anKeyDik[n] = static_cast<short>(nDik);
        return "";
    } else if (sSection == "pad") {
        int nControl = PadControl(names, sName, s.aPadDiks.size());
        if (nControl < 0)
            return "'" + sName + "' is not a pad button";
        std::vector<int> diks;
        for (const std::string& sPiece : Pieces(sValue, ' ')) {
            int nDik = GameKey(sPiece);
            if (nDik < 0)
                return "'" + sPiece + "' is not a key the game reads";
            diks.push_back(nDik);
        }
        // Unlike [keys], a later line for the same button replaces the whole list, and an empty
        // value leaves the button with no game keys.
        s.aPadDiks[nControl] = diks;
        return "";
    } else {
        return "a setting outside a known section";
    }
    // Reached from [display] and [sound] when no name matched; the other branches return by
    // themselves.
    return "'" + sName + "' is not a setting of [" + sSection + "]";
}

} // namespace

namespace sdlbackend {

// Expects lower case, which SettingLine provides. An unknown word leaves n alone, so the value set
// before stays in force.
bool ParseScale(const std::string& s, SCALE& n) {
    if (s == "integer")
        n = SCALE::kInteger;
    else if (s == "fit")
        n = SCALE::kFit;
    else if (s == "stretch")
        n = SCALE::kStretch;
    else
        return false;
    return true;
}

} // namespace sdlbackend

// Works like ParseScale: the comparison is exact, and n changes only when the word is known.
bool ParseRenderer(const std::string& s, RENDERERMODE& n) {
    if (s == "auto")
        n = RENDERERMODE::kAuto;
    else if (s == "surface")
        n = RENDERERMODE::kSurface;
    else if (s == "texture")
        n = RENDERERMODE::kTexture;
    else
        return false;
    return true;
}

std::vector<SETTINGERROR> ReadSettingsText(const std::string& sText, const SETTINGNAMES& names,
                                           SETTINGSFILE& s) {
    std::vector<SETTINGERROR> errors;
    // One flag for each game scan code, kept for the whole reading, so a [keys] section that
    // appears twice does not clear the first one's bindings.
    std::vector<bool> keysRebound(256, false);
    std::string sSection;
    size_t nNext = 0;
    // The line number advances in the loop header so that the continue statements below still
    // count their lines. A newline at the very end of the text starts no further line.
    for (int nLine = 1; nNext < sText.size(); ++nLine) {
        size_t nEnd = sText.find('\n', nNext);
        if (nEnd == std::string::npos)
            nEnd = sText.size();
        std::string sLine = sText.substr(nNext, nEnd - nNext);
        nNext = nEnd + 1;
        // A comment starts a line, or follows blanks after a setting.
        for (size_t k = 1; k < sLine.size(); ++k)
            if (sLine[k] == '#' && (sLine[k - 1] == ' ' || sLine[k - 1] == '\t')) {
                // In "size = 800x600 # small" the text is cut at the '#', while in "a#b" it stays
                // because no blank comes before it. A '#' in the first column is left for the test
                // below. A ';' starts a comment only at the beginning of a line.
                sLine.resize(k);
                break;
            }
        std::string t = Trim(sLine);
        std::string sError;
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        if (t[0] == '[') {
            // Takes off the '[' and, when present, the ']'. "[Keys]" has 6 characters, so
            // substr(1, 4) gives "Keys"; a lone "[" gives an empty name and is reported for its
            // missing bracket.
            std::string sName = Lower(Trim(t.substr(1, t.size() - 1 - (t.back() == ']'))));
            if (t.back() != ']')
                sError = "a section name needs its closing ']'";
            else if (sName != "display" && sName != "sound" && sName != "keys" && sName != "pad")
                sError = "unknown section [" + sName + "]";
            // "?" marks a rejected section. Its settings are skipped without a message each, until
            // the next section line, though a line with no '=' is still reported.
            sSection = sError.empty() ? sName : "?";
        } else {
            // The first '=' splits the line, so a value may contain more of them.
            size_t eq = t.find('=');
            if (eq == std::string::npos)
                sError = "expected 'name = value'";
            else if (sSection == "?")
                continue; // the section's own line was reported
            else if (sSection.empty())
                sError = "a setting before the first [section]";
            else
                sError = SettingLine(names, s, sSection, Trim(t.substr(0, eq)),
                                     Trim(t.substr(eq + 1)), keysRebound);
        }
        if (!sError.empty())
            errors.push_back({nLine, sError});
    }
    return errors;
}
