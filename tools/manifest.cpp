/*
 * Turns the line-based manifest text into a MANIFEST, checking it on the way. Parse walks the
 * lines, LINEPARSER cuts each one into arguments and options, and the leading keyword picks the
 * branch that fills the result. Frames attach to the latest animation and pieces to its latest
 * frame, so the order of the lines carries the nesting. Checks that need the whole text, such as
 * the kind of pack, run after the last line. The first error throws a PACKERROR, which
 * ParseManifest turns into false and a message, so a run reports one error at a time.
 */
#include "manifest.h"

#include "platform/core/backend.h"
#include "tools/paths.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

std::string PackMessage(const std::string& sFile, int nLine, const std::string& sMessage) {
    std::string s = sFile;
    if (nLine > 0)
        s += ":" + std::to_string(nLine);
    return s + ": error: " + sMessage;
}

void PackFail(const std::string& sFile, int nLine, const std::string& sMessage) {
    throw PACKERROR(PackMessage(sFile, nLine, sMessage));
}

namespace {

// One word of a line. An empty sKey is what marks an argument, which is why Split refuses a word
// that begins with '='.
struct TOKEN {
    std::string sKey;   // empty for a plain argument
    std::string sValue; // the argument, or the value after key=
};

// Reads the words of one line and carries the file and line number, so that each failure found in
// the line points at its place.
class LINEPARSER {
  public:
    LINEPARSER(const std::string& sFile, int nLine) : sFile(sFile), nLine(nLine) {}

    [[noreturn]] void Fail(const std::string& s) const { PackFail(sFile, nLine, s); }

    // Words separated by blanks; double quotes keep blanks and '#' in a word, and a backslash
    // in them escapes a quote or a backslash. An unquoted '#' at the start of a word begins a
    // comment.
    std::vector<TOKEN> Split(const std::string& sText) const {
        std::vector<TOKEN> a;
        size_t i = 0;
        while (true) {
            while (i < sText.size() && (sText[i] == ' ' || sText[i] == '\t' || sText[i] == '\r'))
                ++i;
            if (i >= sText.size() || sText[i] == '#')
                break;
            TOKEN t;
            std::string s;
            // Set once an '=' can no longer split the word: after the first unquoted '=' or after
            // a quote. So x=a=b gives key x with value a=b, while "a=b" in quotes stays a plain
            // argument.
            bool bKeyDone = false;
            bool bQuoted = false;
            while (i < sText.size() &&
                   (bQuoted || (sText[i] != ' ' && sText[i] != '\t' && sText[i] != '\r'))) {
                char c = sText[i++];
                if (c == '"') {
                    // A quote toggles the mode without ending the word, so sound="big bang" is one
                    // token with key sound and value big bang.
                    bQuoted = !bQuoted;
                    bKeyDone = true;
                } else if (bQuoted && c == '\\' && i < sText.size() &&
                           (sText[i] == '"' || sText[i] == '\\')) {
                    // Takes the escaped character itself and steps past it, so an escaped quote
                    // does not close the word. Outside quotes, or before any other character, a
                    // backslash is kept as it is.
                    s += sText[i++];
                } else if (!bQuoted && !bKeyDone && c == '=') {
                    t.sKey = s;
                    s.clear();
                    bKeyDone = true;
                    if (t.sKey.empty())
                        Fail("'=' without an option name before it");
                } else {
                    s += c;
                }
            }
            if (bQuoted)
                Fail("a quoted word does not end on its line");
            t.sValue = s;
            // An empty pair of quotes also lands here, as an argument with an empty value; it is
            // up to the callers to refuse it.
            a.push_back(t);
        }
        return a;
    }

    // Accepts a whole decimal number within nMin..nMax, both ends included, and fails the line
    // otherwise.
    long Number(const std::string& sWhat, const std::string& s, long nMin, long nMax) const {
        const char* p = s.c_str();
        char* pEnd = nullptr;
        errno = 0;
        long n = strtol(p, &pEnd, 10);
        // strtol alone is too lenient: it skips leading blanks and leaves *pEnd at the terminator
        // for an empty string. Hence the tests for an empty text, for leftovers as in 12px, for
        // overflow through errno, and for a first character that is a digit or a sign with
        // something after it.
        if (s.empty() || *pEnd || errno ||
            !(isdigit(static_cast<unsigned char>(p[0])) || ((p[0] == '-' || p[0] == '+') && p[1])))
            Fail(sWhat + " '" + s + "' is not a number");
        if (n < nMin || n > nMax)
            Fail(sWhat + " " + s + " is out of range " + std::to_string(nMin) + ".." +
                 std::to_string(nMax));
        return n;
    }

    // Names are stored in the game's code page.
    std::string Name(const std::string& sWhat, const std::string& s, bool bMayBeEmpty) const {
        if (s.empty() && !bMayBeEmpty)
            Fail(sWhat + " is empty");
        bool bOk = true;
        std::string sCp = Utf8ToCp949(s, &bOk);
        if (!bOk)
            Fail(sWhat + " '" + s + "' cannot be written in code page 949");
        // The limit counts code page 949 bytes after conversion, not the UTF-8 bytes of the
        // manifest.
        if (sCp.size() > 255)
            Fail(sWhat + " '" + s + "' is longer than 255 bytes");
        return sCp;
    }

  private:
    std::string sFile;
    int nLine;
};

// Options of a line: each allowed key once.
class OPTIONS {
  public:
    OPTIONS(const LINEPARSER& p, const std::vector<TOKEN>& a, size_t nFirst,
            std::initializer_list<const char*> aAllowed)
        : parser(p) {
        // Arguments are skipped here and picked up by Positional, so options may stand before,
        // between or after them. An empty list of allowed keys makes each key=value word on the
        // line an error.
        for (size_t i = nFirst; i < a.size(); ++i) {
            if (a[i].sKey.empty())
                continue;
            bool bKnown = false;
            for (const char* k : aAllowed)
                bKnown = bKnown || a[i].sKey == k;
            if (!bKnown)
                p.Fail("unknown option '" + a[i].sKey + "'");
            // emplace leaves an existing key alone and reports it in second, which is how a
            // repeated option is noticed.
            if (!values.emplace(a[i].sKey, a[i].sValue).second)
                p.Fail("option '" + a[i].sKey + "' is given twice");
        }
    }
    bool Has(const char* k) const { return values.count(k) != 0; }
    long Number(const char* k, long nDefault, long nMin, long nMax) const {
        auto it = values.find(k);
        // The default is returned without a range check, so a caller can pass a marker outside the
        // range, such as -1 for a transparent index limited to 0..255.
        return it == values.end() ? nDefault : parser.Number(k, it->second, nMin, nMax);
    }
    std::string Text(const char* k) const {
        auto it = values.find(k);
        return it == values.end() ? std::string() : it->second;
    }

  private:
    // Held by reference: the LINEPARSER must outlive the OPTIONS. In Parse both belong to the same
    // pass of the loop, with the parser made first.
    const LINEPARSER& parser;
    std::map<std::string, std::string> values;
};

// Collects the arguments in order, starting after the keyword in a[0].
std::vector<std::string> Positional(const std::vector<TOKEN>& a) {
    std::vector<std::string> r;
    for (size_t i = 1; i < a.size(); ++i)
        if (a[i].sKey.empty())
            r.push_back(a[i].sValue);
    return r;
}

// The first character decides: a digit or a sign means a number, anything else a name. A sprite
// whose name starts with a digit, such as 2hand, can therefore be referred to only by its number.
MANIFESTSPR SpriteRef(const LINEPARSER& p, const std::string& s) {
    MANIFESTSPR r;
    if (!s.empty() && (isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '+'))
        r.nSpr = static_cast<int>(p.Number("sprite number", s, 0, INT_MAX));
    else
        r.sName = p.Name("sprite name", s, false);
    return r;
}

// Relative paths start from the manifest's folder, not the working directory: in packs/a.manifest,
// img/x.png becomes packs/img/x.png.
std::string Resolve(const MANIFEST& m, const std::string& s) {
    return !s.empty() && s[0] == '/' ? s : m.sDir + s;
}

MANIFEST Parse(const std::string& sPath, const std::string& sText) {
    MANIFEST m;
    m.sPath = sPath;
    size_t nSlash = sPath.rfind('/');
    // The slash is kept so that Resolve can simply join the strings; a manifest path without a
    // folder gives an empty prefix.
    m.sDir = nSlash == std::string::npos ? "" : sPath.substr(0, nSlash + 1);
    int nPackLine = 0;
    bool bPackGiven = false;
    int nFirstSpriteLine = 0, nFirstAniLine = 0;
    // These defaults apply to the sprite lines that follow them. After "transparent 5", one
    // sprite, "transparent 9" and another sprite, the two get 5 and 9; an option on a sprite line
    // overrides the default for that sprite alone.
    int nTransparent = -1;
    int nAlpha = 128;
    std::string sMap;
    int nMapLine = 0;
    // Entry names in code page 949 with the line that used them. Sprites, raw entries and
    // animations share this one set of names.
    std::map<std::string, int> names;
    std::istringstream in(sText);
    std::string sLine;
    int nLine = 0;
    while (std::getline(in, sLine)) {
        ++nLine;
        LINEPARSER p(sPath, nLine);
        std::vector<TOKEN> a = p.Split(sLine);
        if (a.empty())
            continue;
        if (!a[0].sKey.empty())
            p.Fail("a line starts with a keyword, not '" + a[0].sKey + "='");
        const std::string& k = a[0].sValue;
        std::vector<std::string> args = Positional(a);
        // Called after the OPTIONS are built, so an unknown option is reported before a wrong
        // number of arguments.
        auto Want = [&](size_t nMin, size_t nMax, const char* pszUsage) {
            if (args.size() < nMin || args.size() > nMax)
                p.Fail(std::string("usage: ") + pszUsage);
        };
        auto NewEntry = [&](MANIFESTKIND nKind, const std::string& sName) -> MANIFESTENTRY& {
            auto it = names.find(sName);
            if (it != names.end())
                p.Fail("entry name '" + Cp949ToUtf8(sName) + "' is already used on line " +
                       std::to_string(it->second));
            names[sName] = nLine;
            MANIFESTENTRY e;
            e.nLine = nLine;
            e.nKind = nKind;
            e.sName = sName;
            m.aEntry.push_back(e);
            // The reference points into the vector and holds until the next entry is added; the
            // callers finish with it within their own line.
            return m.aEntry.back();
        };
        if (k == "pack") {
            OPTIONS o(p, a, 1, {});
            Want(1, 1, "pack sprites|animations");
            if (bPackGiven)
                p.Fail("the pack's kind is already given on line " + std::to_string(nPackLine));
            // The kind has to be settled before entries are collected; without a pack line it is
            // worked out after the loop.
            if (!m.aEntry.empty())
                p.Fail("'pack' must come before the entries");
            if (args[0] != "sprites" && args[0] != "animations")
                p.Fail("a pack holds 'sprites' or 'animations', not '" + args[0] + "'");
            bPackGiven = true;
            nPackLine = nLine;
            m.bAniPack = args[0] == "animations";
        } else if (k == "sprites") {
            OPTIONS o(p, a, 1, {});
            Want(1, 1, "sprites SPRITE-PACK-OR-MANIFEST");
            if (!m.sSprites.empty())
                p.Fail("the sprite pack is already given on line " +
                       std::to_string(m.nSpritesLine));
            m.sSprites = Resolve(m, args[0]);
            m.nSpritesLine = nLine;
        } else if (k == "map") {
            OPTIONS o(p, a, 1, {});
            Want(1, 1, "map COLOUR-MAP.RGB");
            sMap = Resolve(m, args[0]);
            nMapLine = nLine;
        } else if (k == "transparent") {
            OPTIONS o(p, a, 1, {});
            Want(1, 1, "transparent INDEX");
            nTransparent = static_cast<int>(p.Number("transparent index", args[0], 0, 255));
        } else if (k == "alpha") {
            OPTIONS o(p, a, 1, {});
            Want(1, 1, "alpha THRESHOLD");
            nAlpha = static_cast<int>(p.Number("alpha threshold", args[0], 0, 256));
        } else if (k == "sprite") {
            OPTIONS o(p, a, 1, {"transparent", "alpha", "map"});
            Want(1, 2, "sprite [NAME] PICTURE.png [transparent=N] [alpha=N] [map=FILE.RGB]");
            // The picture is the last argument whether or not a name precedes it.
            std::string sPicture = args.back();
            std::string sName = args.size() == 2 ? args[0] : sPicture;
            if (args.size() == 1) {
                // A picture alone is named after its file, without folder and extension.
                size_t s = sName.rfind('/');
                if (s != std::string::npos)
                    sName = sName.substr(s + 1);
                size_t d = sName.rfind('.');
                // Only the last extension goes, so img/hero.walk.png is named hero.walk. A dot in
                // first place is not an extension, and .png keeps its whole name.
                if (d != std::string::npos && d > 0)
                    sName = sName.substr(0, d);
            }
            if (!nFirstSpriteLine)
                nFirstSpriteLine = nLine;
            MANIFESTENTRY& e = NewEntry(MANIFEST_SPRITE, p.Name("entry name", sName, false));
            e.sPath = Resolve(m, sPicture);
            e.nTransparent = static_cast<int>(o.Number("transparent", nTransparent, 0, 255));
            e.nAlpha = static_cast<int>(o.Number("alpha", nAlpha, 0, 256));
            e.sMap = o.Has("map") ? Resolve(m, o.Text("map")) : sMap;
            // Remembers the line the map came from, the sprite's own or the earlier map line, next
            // to the map itself.
            e.nMapLine = o.Has("map") ? nLine : nMapLine;
        } else if (k == "raw") {
            OPTIONS o(p, a, 1, {});
            Want(2, 2, "raw NAME FILE");
            MANIFESTENTRY& e = NewEntry(MANIFEST_RAW, p.Name("entry name", args[0], false));
            e.sPath = Resolve(m, args[1]);
        } else if (k == "animation") {
            OPTIONS o(p, a, 1, {"ticks"});
            Want(1, 1, "animation NAME [ticks=N]");
            if (!nFirstAniLine)
                nFirstAniLine = nLine;
            MANIFESTENTRY& e = NewEntry(MANIFEST_ANI, p.Name("entry name", args[0], false));
            // Zero ticks per frame would make every draw of the animation divide by zero.
            e.nTicks = static_cast<int>(o.Number("ticks", 1, 1, 255));
        } else if (k == "frame") {
            OPTIONS o(p, a, 1, {"sound", "spare"});
            Want(0, 0, "frame [sound=NAME] [spare=N]");
            // A frame belongs to the entry right before it, so a sprite or raw line in between
            // closes the animation.
            if (m.aEntry.empty() || m.aEntry.back().nKind != MANIFEST_ANI)
                p.Fail("'frame' outside an animation");
            MANIFESTFRAME f;
            f.nLine = nLine;
            if (o.Has("sound"))
                f.frame.sSound = p.Name("sound name", o.Text("sound"), false);
            f.frame.bSpare = static_cast<BYTE>(o.Number("spare", 0, 0, 255));
            m.aEntry.back().aFrame.push_back(f);
        } else if (k == "piece") {
            OPTIONS o(p, a, 1, {"x", "y", "trans"});
            Want(1, 1, "piece SPRITE [x=N] [y=N] [trans=N]");
            if (m.aEntry.empty() || m.aEntry.back().nKind != MANIFEST_ANI ||
                m.aEntry.back().aFrame.empty())
                p.Fail("'piece' outside a frame");
            MANIFESTFRAME& f = m.aEntry.back().aFrame.back();
            // Tested before the piece is added, so a frame may reach kMaxPieces but not pass it.
            if (f.aPiece.size() >= kMaxPieces)
                p.Fail("a frame holds at most " + std::to_string(kMaxPieces) + " pieces");
            MANIFESTPIECE pc;
            pc.nLine = nLine;
            pc.spr = SpriteRef(p, args[0]);
            pc.piece.x = static_cast<short>(o.Number("x", 0, SHRT_MIN, SHRT_MAX));
            pc.piece.y = static_cast<short>(o.Number("y", 0, SHRT_MIN, SHRT_MAX));
            pc.piece.nTrans = static_cast<BYTE>(o.Number("trans", 15, 0, 255));
            f.aPiece.push_back(pc);
        } else if (k == "hit") {
            OPTIONS o(p, a, 1, {});
            Want(5, 5, "hit SPRITE LEFT TOP RIGHT BOTTOM");
            MANIFESTHIT h;
            h.nLine = nLine;
            h.spr = SpriteRef(p, args[0]);
            h.box.left = static_cast<short>(p.Number("left", args[1], SHRT_MIN, SHRT_MAX));
            h.box.top = static_cast<short>(p.Number("top", args[2], SHRT_MIN, SHRT_MAX));
            h.box.right = static_cast<short>(p.Number("right", args[3], SHRT_MIN, SHRT_MAX));
            h.box.bottom = static_cast<short>(p.Number("bottom", args[4], SHRT_MIN, SHRT_MAX));
            m.aHit.push_back(h);
        } else {
            p.Fail("unknown keyword '" + k + "'");
        }
    }
    // Without a pack line the content decides: an animation, a hit box or a sprites line makes an
    // animation pack. A manifest with only sprites or raw entries, or with nothing at all, becomes
    // a sprite pack.
    if (!bPackGiven)
        m.bAniPack = nFirstAniLine != 0 || !m.aHit.empty() || !m.sSprites.empty();
    // The first offending line was noted in the loop, since the kind may become known only at the
    // end.
    if (m.bAniPack && nFirstSpriteLine)
        PackFail(sPath, nFirstSpriteLine,
                 "sprites belong in a sprite pack; this manifest builds an animation pack");
    if (!m.bAniPack) {
        if (nFirstAniLine)
            PackFail(sPath, nFirstAniLine,
                     "animations belong in an animation pack; this manifest builds a sprite pack");
        if (!m.aHit.empty())
            PackFail(sPath, m.aHit[0].nLine, "hit boxes belong in an animation pack");
        if (!m.sSprites.empty())
            PackFail(sPath, m.nSpritesLine, "a sprite pack has no paired sprite pack");
    }
    for (const auto& e : m.aEntry) {
        // The game's tick counter is 16-bit signed: a whole cycle must stay below 32768.
        long nCycle = static_cast<long>(e.aFrame.size()) * e.nTicks;
        if (e.nKind == MANIFEST_ANI && nCycle >= 32768)
            PackFail(sPath, e.nLine,
                     "animation '" + Cp949ToUtf8(e.sName) + "' lasts " + std::to_string(nCycle) +
                         " ticks; a cycle must be shorter than 32768");
    }
    return m;
}

} // namespace

bool ParseManifest(const std::string& sPath, const std::string& sText, MANIFEST& m,
                   std::string& sError) {
    // The assignment happens only when Parse returns, so m keeps its old content after a
    // PACKERROR.
    return CatchPackError(sError, [&] { m = Parse(sPath, sText); });
}

bool ReadManifest(const std::string& sPath, MANIFEST& m, std::string& sError) {
    std::ifstream in(sPath, std::ios::binary);
    if (!in) {
        sError = PackMessage(sPath, 0, std::string("cannot open: ") + strerror(errno));
        return false;
    }
    // On some platforms opening a folder as a stream succeeds and only reading fails, which would
    // pass for an empty manifest; the folder is therefore ruled out by name.
    if (IsFolder(sPath)) {
        sError = PackMessage(sPath, 0, std::string("cannot read: ") + strerror(EISDIR));
        return false;
    }
    std::stringstream ss;
    // An empty file sets the fail bit of ss, but ss.str() is still an empty string, which parses
    // as a manifest without entries.
    ss << in.rdbuf();
    return ParseManifest(sPath, ss.str(), m, sError);
}
