// quill data build: a folder of sources turned into a data folder the game runs in.
#include "check.h"
#include "platform/core/paths.h"
#include "platform/core/songcache.h"
#include "quill.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The same text goes to stdout with exit code 0 when help was asked for, and to stderr with exit
// code 2 when the arguments are wrong.
const char kUsage[] =
    "usage: quill data build SRC DIR\n"
    "       quill data build SRC DIR [--no-check] [--no-render] [--scripts-from ORIG]\n"
    "  Builds the data folder DIR from the sources in SRC (docs/data.md):\n"
    "  *.qs          compiled together into Kipo.O and Kipo.KWI\n"
    "  NAME.manifest a pack NAME (quill pack build)\n"
    "  NAME.RGB.EXT  a colour map NAME.RGB from a colour list, PNG or PCX\n"
    "  NAME.Plt.png  a PCX picture NAME.Plt (also NAME.Pcx.png)\n"
    "  other *.png   pictures for the manifests, not copied\n"
    "  anything else copied as it is; each MIDI song (*.mid) is also\n"
    "                rendered to PCM for the game (docs/platform.md, Sound)\n"
    "                with the soundfont the game would use\n"
    "  DIR is replaced only when everything was built and quill check found\n"
    "  no error in it (--no-check: not checked; --no-render: no song\n"
    "  rendered). --scripts-from ORIG: a .qs\n"
    "  source of SRC that ORIG holds at the same place is read from ORIG, so\n"
    "  messages name the author's file rather than a copy.\n";

// The defaults give the full build: checked, songs rendered, every script read from SRC. An empty
// sScriptsFrom means the option was not given.
struct OPTIONS {
    bool bCheck = true;
    bool bRender = true;
    std::string sScriptsFrom;
};

std::string Lower(std::string s) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char holds for bytes above 0x7F. Names in other encodings therefore pass through
    // without trouble.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return s;
}

bool EndsWith(const std::string& s, const std::string& sEnd) {
    // The size test comes first: without it the subtraction would wrap around for a name shorter
    // than the ending, and compare would throw.
    return s.size() >= sEnd.size() && s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

// Runs one of quill's own commands in this process.
int Tool(int (*fn)(int, char**), std::vector<std::string> args) {
    // The pointers lead into args, which is this function's own copy, so they stay valid for the
    // whole call and a command may alter its arguments. args[0] is the command's name, standing
    // where a program name would.
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(&s[0]);
    // The closing null follows the convention of main's argv and is not counted in the argc passed
    // on.
    argv.push_back(nullptr);
    // stdout may be buffered while stderr is not. Flushing before and after the command keeps its
    // output in order with what this tool prints around it.
    fflush(stdout);
    int nResult = fn(static_cast<int>(args.size()), argv.data());
    fflush(stdout);
    fflush(stderr);
    return nResult;
}

// What is to be done with a source. Scripts are compiled together in one call and pictures are
// passed over; the other four kinds each make one output file in BuildOne.
enum SOURCEKIND { SRC_SCRIPT, SRC_PACK, SRC_RGB, SRC_PCX, SRC_PICTURE, SRC_COPY };

// One file found in the source folder. Classify sets nKind and out together: out is empty for
// exactly the two kinds that have no output file of their own.
struct SOURCE {
    fs::path path; // in the source folder
    fs::path rel;  // relative to it
    SOURCEKIND nKind;
    fs::path out; // relative output path, empty for scripts and pictures
};

// Decides by name alone, in any letter case, while the output keeps the spelling of the source.
// Only the last extension is dropped: sub/Menu.RGB.png has the stem Menu.RGB and becomes the
// colour map sub/Menu.RGB, whereas a plain Menu.RGB has the stem Menu and is copied.
SOURCE Classify(const fs::path& path, const fs::path& rel) {
    std::string sName = rel.filename().string();
    std::string sLower = Lower(sName);
    std::string sStem = rel.stem().string(); // the name without its last extension
    std::string sStemLower = Lower(sStem);
    fs::path outStem = rel.parent_path() / sStem;
    if (EndsWith(sLower, ".qs"))
        return {path, rel, SRC_SCRIPT, {}};
    if (EndsWith(sLower, ".manifest"))
        return {path, rel, SRC_PACK, outStem};
    // This test must stand before the one for .png, or a colour map given as NAME.RGB.png would be
    // taken for an ordinary picture and left out of the data. The length test asks for a name in
    // front of the ending.
    if (EndsWith(sStemLower, ".rgb") && sStemLower.size() > 4)
        return {path, rel, SRC_RGB, outStem};
    if (EndsWith(sLower, ".png")) {
        if ((EndsWith(sStemLower, ".plt") || EndsWith(sStemLower, ".pcx")) && sStemLower.size() > 4)
            return {path, rel, SRC_PCX, outStem};
        return {path, rel, SRC_PICTURE, {}};
    }
    return {path, rel, SRC_COPY, rel};
}

// Returns false so that a bool function can report and fail in one statement. Build, which returns
// an exit code, calls it and then returns 1 itself.
bool Error(const std::string& sWhere, const std::string& sMessage) {
    fprintf(stderr, "%s: error: %s\n", sWhere.c_str(), sMessage.c_str());
    return false;
}

// Walks the tree and appends one SOURCE for each regular file. Folders are not recorded; BuildOne
// makes them when a file needs one, so an empty source folder leaves no trace in the data.
bool Collect(const fs::path& src, std::vector<SOURCE>& out) {
    std::error_code ec;
    fs::recursive_directory_iterator it(src, ec), end;
    if (ec)
        return Error(src.string(), "cannot read the source folder: " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec)
            return Error(src.string(), "cannot read the source folder: " + ec.message());
        const fs::path& p = it->path();
        // Hidden files and folders (editor and version-control leftovers) are no sources.
        if (p.filename().string()[0] == '.') {
            // Skipping the entry alone is not enough: the iterator would still go down into a
            // hidden folder and bring up its files, whose own names need not start with a dot.
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            continue;
        if (!it->is_regular_file())
            return Error(p.string(), "not a regular file");
        out.push_back(Classify(p, fs::relative(p, src)));
    }
    // A fixed order, so that a build reports the same first error every time.
    std::sort(out.begin(), out.end(),
              [](const SOURCE& a, const SOURCE& b) { return a.rel < b.rel; });
    return true;
}

// Finds clashes before anything is built, since the later of two outputs with one name would
// replace the earlier. Copying Menu.RGB while building menu.rgb.png gives menu.rgb twice and is
// refused, with both sources named.
bool CheckOutputs(const std::vector<SOURCE>& sources) {
    std::vector<std::pair<std::string, const SOURCE*>> outs;
    bool bScripts = false;
    for (const auto& s : sources) {
        // All scripts together make one pair of files, so the pair is entered once, under the
        // first script. Entering it for each script would make two scripts clash with each other,
        // but a copied file called KIPO.O is still caught.
        if (s.nKind == SRC_SCRIPT && !bScripts) {
            bScripts = true;
            outs.push_back({"kipo.o", &s});
            outs.push_back({"kipo.kwi", &s});
        }
        if (!s.out.empty())
            outs.push_back({Lower(s.out.string()), &s});
    }
    // Sorting puts equal names side by side, so comparing each entry with the one before it finds
    // every clash.
    std::sort(outs.begin(), outs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The game finds its files in any letter case, so names that differ only in case clash.
    for (size_t i = 1; i < outs.size(); ++i)
        if (outs[i].first == outs[i - 1].first)
            return Error(outs[i].second->path.string(), "makes the same data file as " +
                                                            outs[i - 1].second->path.string() +
                                                            " (" + outs[i].first + ")");
    return true;
}

// Folders that exist already are no error, so this can be called for each output without keeping
// track of what was made.
bool MakeParent(const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    if (ec)
        return Error(out.parent_path().string(), "cannot make the folder: " + ec.message());
    return true;
}

// Makes one output below the staging folder, at the same relative place as its source. The caller
// passes only the four kinds with an output path; with an empty one, out would be the staging
// folder itself.
bool BuildOne(const SOURCE& s, const fs::path& stage) {
    fs::path out = stage / s.out;
    if (!MakeParent(out))
        return false;
    int nResult = 0;
    switch (s.nKind) {
    case SRC_PACK:
        nResult = Tool(QuillPack, {"pack", "build", s.path.string(), "-o", out.string()});
        break;
    case SRC_RGB:
        nResult = Tool(QuillRgb, {"rgb", "build", s.path.string(), "-o", out.string()});
        break;
    case SRC_PCX:
        nResult = Tool(QuillPcx, {"pcx", "from-png", s.path.string(), out.string()});
        break;
    case SRC_COPY: {
        std::error_code ec;
        fs::copy_file(s.path, out, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return Error(s.path.string(), "cannot copy: " + ec.message());
        return true;
    }
    default:
        return true;
    }
    if (nResult != 0)
        return Error(s.path.string(), "building " + s.out.string() + " failed");
    return true;
}

// Each song of the data rendered to PCM beside it, as the game finds it, several at a time. No
// soundfont: no rendering, and the game synthesises the songs as it plays them.
bool RenderSongs(const std::vector<SOURCE>& sources, const fs::path& stage) {
    // Paths in the staging folder, not in SRC: rendering reads the copies BuildOne made and writes
    // beside them. Only copied files count, and songcache::Worth decides which of those are
    // rendered.
    std::vector<fs::path> songs;
    for (const auto& s : sources)
        if (s.nKind == SRC_COPY && EndsWith(Lower(s.out.string()), ".mid"))
            if (songcache::Worth((stage / s.out).string()))
                songs.push_back(stage / s.out);
    if (songs.empty())
        return true;
    std::string sFont = FindSoundFont();
    uint64_t nFont = 0;
    std::string sError;
    // The checksum is needed as well as read access because it goes into each song's key. If
    // either fails the build still succeeds, with a message in place of the rendered songs.
    if (access(sFont.c_str(), R_OK) != 0 || !songcache::FileChecksum(sFont, nFont, sError)) {
        fprintf(stderr,
                "quill data: %s: no soundfont there (install timgm6mb-soundfont or set "
                "QUILLOBAR_SOUNDFONT): the songs are not rendered\n",
                sFont.c_str());
        return true;
    }
    // One slot per song, allocated before the threads start. Each thread writes only the slot of
    // the song it took, so no lock is needed, and the messages can be printed in song order
    // afterwards.
    std::vector<std::string> errors(songs.size());
    std::atomic<size_t> nNext{0};
    auto work = [&] {
        // fetch_add returns the old value, so each index goes to exactly one thread. Every thread
        // ends when it draws an index past the last song; long and short songs even out because
        // nobody has a fixed share.
        for (size_t i; (i = nNext.fetch_add(1)) < songs.size();) {
            std::string sSong = songs[i].string(), sBytes, sKey;
            std::ifstream in(sSong, std::ios::binary);
            sBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // The key is made from the bytes of the song and the checksum of the soundfont, and
            // the file name from the song's name and that key.
            sKey = songcache::Key(sBytes, nFont);
            fs::path out =
                songs[i].parent_path() / songcache::FileName(songs[i].filename().string(), sKey);
            songcache::Render(sSong, sFont, sKey, out.string(), nullptr, errors[i]);
        }
    };
    // No more threads than songs, than 8 or than the machine reports: 3 songs on 16 processors
    // give 3, 20 songs on 4 give 4. hardware_concurrency may return 0 when it does not know, hence
    // the lower bound of 1 in the loop below.
    size_t nThreads = std::min<size_t>({songs.size(), 8, std::thread::hardware_concurrency()});
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::max<size_t>(nThreads, 1); ++i)
        threads.emplace_back(work);
    // The lambda holds references to this function's locals, so every thread must have ended
    // before the errors are read or the function returns.
    for (auto& t : threads)
        t.join();
    // A song that cannot be rendered is still played: the game synthesises it.
    for (size_t i = 0; i < songs.size(); ++i)
        if (!errors[i].empty())
            fprintf(stderr, "%s: warning: not rendered (the game synthesises it): %s\n",
                    songs[i].string().c_str(), errors[i].c_str());
    return true;
}

// The path a script source is read from: its twin under --scripts-from when there is one.
std::string ScriptPath(const SOURCE& s, const OPTIONS& o) {
    // With ORIG given, SRC/stage/a.qs is looked for at ORIG/stage/a.qs. A twin that is missing, is
    // not a regular file or cannot be examined means the source in SRC is used.
    if (!o.sScriptsFrom.empty()) {
        std::error_code ec;
        fs::path twin = fs::path(o.sScriptsFrom) / s.rel;
        if (fs::is_regular_file(twin, ec))
            return twin.string();
    }
    return s.path.string();
}

// Fills the staging folder in a fixed order: single files, then scripts, then the check, then
// songs. It stops at the first failure and leaves the cleaning up to Build.
bool BuildAll(const std::vector<SOURCE>& sources, const std::string& sSrc, const fs::path& stage,
              const std::string& sDir, const OPTIONS& o) {
    // Colour maps first: pictures and packs may be made against them.
    for (SOURCEKIND nKind : {SRC_RGB, SRC_PCX, SRC_PACK, SRC_COPY})
        for (const auto& s : sources)
            if (s.nKind == nKind && !BuildOne(s, stage))
                return false;
    // The two fixed words come first, so a size above 2 means that at least one script was found.
    // Without scripts nothing is compiled and the check gets an empty list.
    std::vector<std::string> args = {"script", "build"};
    for (const auto& s : sources)
        if (s.nKind == SRC_SCRIPT)
            args.push_back(ScriptPath(s, o));
    // Copied before the output option is appended, so that the check receives script paths only.
    std::vector<std::string> scripts(args.begin() + 2, args.end());
    if (args.size() > 2) {
        args.push_back("-o");
        args.push_back(stage.string());
        if (Tool(QuillScript, args) != 0)
            return Error(sSrc, "compiling the scripts failed");
    }
    if (o.bCheck) {
        CHECKRESULT r = CheckDataFolder(stage.string(), scripts, sDir);
        for (const auto& m : r.messages)
            fprintf(stderr, "%s\n", m.c_str());
        if (r.nErrors)
            return Error(sSrc, "the built data has errors (quill check)");
    }
    // Rendering comes after the check, so no time goes into songs of data that is refused, and the
    // rendered files are not yet there when the folder is checked.
    return !o.bRender || RenderSongs(sources, stage);
}

// A folder that does not exist is no error for remove_all, so this can be called before the first
// build too. Other errors are dropped here and show up when the folder is next made or renamed.
void RemoveTree(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

// True when one folder is the other or holds it.
bool Overlap(const fs::path& a, const fs::path& b) {
    // Compares whole path components rather than characters. /a/b and /a/b/c overlap because the
    // shorter runs out without a difference; /a/b and /a/bc do not.
    auto ia = a.begin(), ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib)
        if (*ia != *ib)
            return false;
    return true;
}

// Builds beside DIR and swaps the result in at the end, so a failed build leaves the old data
// alone. All checks of the paths and the sources come before the first removal.
int Build(const std::string& sSrc, const std::string& sDir, const OPTIONS& o) {
    std::error_code ec;
    if (!fs::is_directory(sSrc, ec)) {
        Error(sSrc, "no such source folder");
        return 1;
    }
    // DIR as written but without a trailing '/' or '.', so that the staging folder is its
    // neighbour and not inside it.
    fs::path dir = fs::absolute(sDir, ec).lexically_normal();
    if (ec) {
        Error(sDir, "cannot resolve the path: " + ec.message());
        return 1;
    }
    // A trailing slash leaves an empty last component: /x/data/ has no file name, and its parent
    // path is /x/data. The root is its own parent, so its name is still empty afterwards.
    if (dir.filename().empty())
        dir = dir.parent_path();
    if (dir.filename().empty()) { // the root
        Error(sDir, "cannot be the data folder");
        return 1;
    }
    // For /x/data this is /x/data.part. Being in the same parent folder, it can be put in place by
    // a rename instead of a copy.
    fs::path stage = dir.parent_path() / (dir.filename().string() + ".part");
    // symlink_status looks at the link itself, so a link that leads nowhere counts as existing and
    // is refused as not being a folder. A DIR that does not exist yet passes.
    if (fs::exists(fs::symlink_status(dir, ec)) && !fs::is_directory(dir, ec)) {
        Error(sDir, "not a folder");
        return 1;
    }
    // The build removes the old data folder and its staging folder: neither may hold the
    // sources or lie among them. Links are followed, so real paths are compared.
    fs::path src = fs::canonical(sSrc, ec);
    for (const fs::path& p : {dir, stage}) {
        // weakly_canonical accepts a path whose last parts do not exist, as on a first build. An
        // error left over from resolving the source folder is also caught here, in the first
        // round.
        fs::path real = ec ? fs::path() : fs::weakly_canonical(p, ec);
        if (ec) {
            Error(sDir, "cannot resolve the path: " + ec.message());
            return 1;
        }
        if (Overlap(real, src)) {
            Error(sDir, "overlaps the source folder " + sSrc);
            return 1;
        }
    }
    std::vector<SOURCE> sources;
    if (!Collect(sSrc, sources) || !CheckOutputs(sources))
        return 1;

    // A staging folder may remain from a build that was interrupted; its old files must not get
    // into the new data.
    RemoveTree(stage);
    fs::create_directories(stage, ec);
    if (ec) {
        Error(stage.string(), "cannot make the folder: " + ec.message());
        return 1;
    }
    if (!BuildAll(sources, sSrc, stage, sDir, o)) {
        RemoveTree(stage);
        fprintf(stderr, "quill data: %s left as it was\n", sDir.c_str());
        return 1;
    }
    // The old folder goes only now, with the new one complete, and it has to go because a rename
    // cannot replace a folder that still holds files.
    RemoveTree(dir);
    fs::rename(stage, dir, ec);
    if (ec) {
        RemoveTree(stage);
        Error(sDir, "cannot put the data folder in place: " + ec.message());
        return 1;
    }
    return 0;
}

} // namespace

int QuillData(int argc, char** argv) {
    // QuillData is called with the command's name in argv[0], so the search for a help option
    // starts one further on.
    if (QuillAsksForHelp(argc - 1, argv + 1)) {
        fputs(kUsage, stdout);
        return 0;
    }
    OPTIONS o;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--no-check")) {
            o.bCheck = false;
        } else if (!strcmp(argv[i], "--no-render")) {
            // Taken only when a value follows. As the last argument the option falls through to
            // the next branch and is reported as unknown.
            o.bRender = false;
        } else if (!strcmp(argv[i], "--scripts-from") && i + 1 < argc) {
            o.sScriptsFrom = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            fprintf(stderr, "quill data: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        } else {
            paths.push_back(argv[i]);
        }
    }
    // The word build is collected like a path, so a correct call has three entries: build, SRC and
    // DIR. Options may stand anywhere among them.
    if (paths.size() != 3 || paths[0] != "build") {
        fputs(kUsage, stderr);
        return 2;
    }
    return Build(paths[1], paths[2], o);
}
