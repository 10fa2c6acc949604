// quill script: compile .qs sources to Kipo.O and Kipo.KWI, print them back, list the members.
#include "quill.h"
#include "tools/paths.h"
#include "tools/check.h"

#include "script/members.h"
#include "tools/qs_compiler.h"
#include "tools/qs_disasm.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kUsage[] =
    "usage: quill script build SRC... -o DIR\n"
    "       quill script disasm DIR [-o FILE]\n"
    "       quill script members\n"
    "  build    compile the sources, in order, to DIR/Kipo.O and DIR/Kipo.KWI, with the\n"
    "           line table DIR/Kipo.LIN that quill check reads\n"
    "  disasm   print DIR's compiled scripts as one source file\n"
    "  members  print the classes and their members as a Markdown table\n";

// For "a/b/c" it makes "a", "a/b" and "a/b/c" in turn. The empty part before a leading slash is
// skipped.
bool MakeDirs(const std::string& sDir) {
    std::string sPart;
    for (size_t i = 0; i <= sDir.size(); ++i) {
        if (i == sDir.size() || sDir[i] == '/') {
            if (!sPart.empty() && mkdir(sPart.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
        if (i < sDir.size())
            sPart += sDir[i];
    }
    // EEXIST is also what mkdir gives when a plain file has the name, so the last word is whether
    // the whole path is a directory.
    struct stat st;
    return stat(sDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file written beside its final name and renamed into place only when asked to.
class PENDINGFILE {
  public:
    PENDINGFILE(const std::string& sPath) : sPath(sPath) {}
    ~PENDINGFILE() {
        if (!sTemp.empty())
            unlink(sTemp.c_str());
    }
    PENDINGFILE(const PENDINGFILE&) = delete;
    PENDINGFILE& operator=(const PENDINGFILE&) = delete;

    bool Write(const std::string& sData, std::string& sError) {
        size_t nSlash = sPath.rfind('/');
        std::string sDir = nSlash == std::string::npos ? "" : sPath.substr(0, nSlash + 1);
        std::string sName = nSlash == std::string::npos ? sPath : sPath.substr(nSlash + 1);
        // The temporary sits in the target's own folder, since rename cannot cross file systems.
        // "out/Kipo.O" gives "out/.Kipo.O.XXXXXX", and mkstemp replaces the X's in place, hence
        // the writable, zero-ended buffer.
        std::string sTemplate = sDir + "." + sName + ".XXXXXX";
        std::vector<char> a(sTemplate.begin(), sTemplate.end());
        a.push_back(0);
        int fd = mkstemp(a.data());
        if (fd < 0) {
            sError = sPath + ": error: cannot write: " + strerror(errno);
            return false;
        }
        // Recorded as soon as the file exists, so the destructor also cleans up after a failed
        // write or close below.
        sTemp = a.data();
        size_t nDone = 0;
        while (nDone < sData.size()) {
            // write may accept fewer bytes than asked, so the loop goes on from nDone.
            ssize_t n = write(fd, sData.data() + nDone, sData.size() - nDone);
            if (n <= 0) {
                sError = sPath + ": error: cannot write: " + strerror(errno);
                close(fd);
                return false;
            }
            nDone += static_cast<size_t>(n);
        }
        // mkstemp creates the file readable by its owner only; this lets others read the result.
        fchmod(fd, 0644);
        if (close(fd) != 0) {
            sError = sPath + ": error: cannot write: " + strerror(errno);
            return false;
        }
        return true;
    }
    bool Commit(std::string& sError) {
        if (rename(sTemp.c_str(), sPath.c_str()) != 0) {
            sError = sPath + ": error: cannot write: " + strerror(errno);
            return false;
        }
        // The temporary name is gone after the rename, and clearing it tells the destructor that
        // nothing is left to remove.
        sTemp.clear();
        return true;
    }
    const std::string& Path() const { return sPath; }

  private:
    std::string sPath;
    std::string sTemp;
};

// The compiled script and its keyword table belong together: the old script is kept aside until
// the new table is in place too, and put back when it cannot be.
bool CommitBoth(PENDINGFILE& object, PENDINGFILE& keywords, std::string& sError) {
    const std::string& sObject = object.Path();
    const std::string sKept = sObject + ".old" + std::to_string(getpid());
    struct stat st;
    bool bLinked = false, bMoved = false;
    if (stat(sObject.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // A leftover with the same process number would make link fail.
        unlink(sKept.c_str());
        // A hard link keeps the old script under its own name until the new one replaces it. Where
        // links are not possible it is moved aside, and the name is missing for a moment.
        bLinked = link(sObject.c_str(), sKept.c_str()) == 0;
        bMoved = !bLinked && rename(sObject.c_str(), sKept.c_str()) == 0;
        if (!bLinked && !bMoved) {
            sError = sObject + ": error: cannot write: " + strerror(errno);
            return false;
        }
    }
    bool bObject = object.Commit(sError);
    bool bOk = bObject && keywords.Commit(sError);
    // If the script was linked but never replaced, both names are the same file, and rename
    // between two links to one file does nothing. The extra name therefore has to be unlinked, not
    // renamed back.
    if (bOk || (bLinked && !bObject))
        unlink(sKept.c_str()); // the old script is no longer needed, or was never replaced
    else if (bLinked || bMoved)
        rename(sKept.c_str(), sObject.c_str());
    else if (bObject)
        unlink(sObject.c_str()); // there was no script before
    return bOk;
}

// Compiles before it touches the output folder, so a source error creates nothing. Sources reach
// the compiler in command-line order.
int Build(int argc, char** argv) {
    std::vector<std::string> sources;
    std::string sOut;
    for (int i = 0; i < argc; ++i) {
        if (!strcmp(argv[i], "-o")) {
            if (i + 1 >= argc) {
                fprintf(stderr, "quill script build: -o needs a folder\n%s", kUsage);
                return 2;
            }
            sOut = argv[++i];
        } else {
            sources.push_back(argv[i]);
        }
    }
    if (sources.empty() || sOut.empty()) {
        fprintf(stderr, "quill script build: needs sources and -o DIR\n%s", kUsage);
        return 2;
    }
    QSOUTPUT out;
    std::vector<std::string> errors;
    if (!CompileQsFiles(sources, out, errors)) {
        for (const auto& e : errors)
            fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    if (!MakeDirs(sOut)) {
        fprintf(stderr, "%s: error: cannot make the folder\n", sOut.c_str());
        return 1;
    }
    PENDINGFILE object(sOut + "/Kipo.O");
    PENDINGFILE keywords(sOut + "/Kipo.KWI");
    PENDINGFILE lines(sOut + "/Kipo.LIN");
    if (OutputIsInput(object.Path(), out.files) || OutputIsInput(keywords.Path(), out.files) ||
        OutputIsInput(lines.Path(), out.files))
        return 1;
    // The line table follows the pair; one that cannot is taken away rather than left to point
    // at the lines of the scripts built before.
    std::string sError;
    // All three temporaries are written in full before the first rename. A full disk therefore
    // shows up while the previous build is still in place.
    if (!object.Write(out.sObject, sError) || !keywords.Write(out.sKeywords, sError) ||
        !lines.Write(LineTableText(out.lines), sError) || !CommitBoth(object, keywords, sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return 1;
    }
    // The new script and keyword table are already in place here and stay there, even though the
    // exit code is 1.
    if (!lines.Commit(sError)) {
        unlink(lines.Path().c_str());
        fprintf(stderr, "%s\n", sError.c_str());
        return 1;
    }
    return 0;
}

// Prints to standard output unless -o names a file. Unlike Build it makes no folders, so the
// folder of that file must exist.
int Disasm(int argc, char** argv) {
    std::string sDir, sOut;
    for (int i = 0; i < argc; ++i) {
        if (!strcmp(argv[i], "-o") && i + 1 < argc)
            sOut = argv[++i];
        else if (sDir.empty())
            sDir = argv[i];
        else {
            fprintf(stderr, "quill script disasm: one folder only\n%s", kUsage);
            return 2;
        }
    }
    if (sDir.empty()) {
        fprintf(stderr, "quill script disasm: needs a folder\n%s", kUsage);
        return 2;
    }
    if (!sOut.empty() && OutputIsInput(sOut, {sDir + "/Kipo.O", sDir + "/Kipo.KWI"}))
        return 1;
    std::string sSource, sError;
    if (!DisassembleQs(sDir, sSource, sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return 1;
    }
    if (sOut.empty()) {
        // Written by size and not as a C string, so a zero byte in the text would not cut it
        // short.
        fwrite(sSource.data(), 1, sSource.size(), stdout);
        return 0;
    }
    PENDINGFILE file(sOut);
    if (!file.Write(sSource, sError) || !file.Commit(sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int QuillScript(int argc, char** argv) {
    // The argc test comes first because it guards argv[1]. With no command the usage is an error,
    // on standard error with code 2; when asked for, it goes to standard output with code 0.
    if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (QuillAsksForHelp(argc - 2, argv + 2)) {
        fputs(kUsage, stdout);
        return 0;
    }
    // The handlers get the words after the command, so their argv[0] is already the first
    // argument.
    if (!strcmp(argv[1], "build"))
        return Build(argc - 2, argv + 2);
    if (!strcmp(argv[1], "disasm"))
        return Disasm(argc - 2, argv + 2);
    if (!strcmp(argv[1], "members")) {
        fputs(ScriptMembersMarkdown().c_str(), stdout);
        return 0;
    }
    fprintf(stderr, "quill script: unknown command '%s'\n%s", argv[1], kUsage);
    return 2;
}
