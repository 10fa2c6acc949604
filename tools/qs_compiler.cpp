/*
 * Turns script sources into two byte images, the script and its keyword table, with a line table
 * that ties script offsets to source lines. One PARSER per file fills a shared PROGRAM with syntax
 * trees; COMPILER then resolves names, builds and sorts the table, writes the entries and lays out
 * the table bytes. That order matters: code holds indices into the sorted table, and the table
 * holds the offsets of the written entries. Problems are thrown as QSERROR, caught around a single
 * statement or declaration and gathered in PROGRAM, so one run can report many.
 */
#include "tools/qs_compiler.h"

#include "script/members.h"
#include "tools/kwi_writer.h"
#include "tools/qs_lexer.h"
#include "tools/qs_object.h"
#include "tools/qs_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

// Errors past this count are dropped by PROGRAM::Error while the work itself goes on; CompileQs
// then adds a closing line to the list.
constexpr int kMaxErrors = 50;
// Bounds on the compiler's recursion, far beyond what a script needs: brackets, signs and
// operators within one expression; values through constants; files through includes.
constexpr int kMaxNesting = 256;
// Counts Eval calls inside one another, so both the depth of an expression and the hops from
// constant to constant use it up. Constants written before their use cost little, since ConstValue
// keeps their values; a long chain written back to front is what nests.
constexpr int kMaxValueDepth = 1024;
// The outermost source counts as the first file, because nIncludeDepth starts at 1.
constexpr int kMaxIncludeDepth = 200;

// ---- Syntax tree -------------------------------------------------------------------------

struct EXPR {
    // The kind tells which fields hold something: NUM uses n, TEXT and NAME use s, NEG uses pA
    // alone, BIN uses cOp with pA and pB. Brackets and a plus sign leave no node of their own.
    enum KIND { NUM, TEXT, NAME, NEG, BIN } eKind = NUM;
    long long n = 0;
    std::string s; // TEXT: code-page-949 bytes; NAME: UTF-8
    char cOp = 0;
    std::unique_ptr<EXPR> pA, pB;
    QSPOS pos;
    int nDepth = 1; // levels of the tree from here down
};
using EXPRPTR = std::unique_ptr<EXPR>;

// A value with its width spelled out in the source, as in "short 5". The type decides the range
// check and the number of bytes in RawValue.
struct RAWARG {
    int nType = ARG_CHAR;
    EXPRPTR pValue;
};

// One statement of any of three shapes, told apart by eKind; fields of the other shapes stay
// empty. An assignment is kept as a MEMBER with bAssign set and its right side as the single
// argument, so both forms share one path through COMPILER::Member.
struct STMT {
    enum KIND { MEMBER, WORD, RAW } eKind = MEMBER;
    QSPOS pos;
    std::string sTarget; // MEMBER: an object or class name
    EXPRPTR pIndex;      // MEMBER: Class[index]
    std::string sMember;
    QSPOS memberPos;
    bool bAssign = false;
    std::vector<EXPRPTR> args;
    EXPRPTR apField[4];      // WORD: kind, class, object, member
    std::vector<RAWARG> raw; // WORD: the arguments behind it; RAW: one argument
};

// An entry in source order. sName holds the bytes that go into the table and the script, while
// sShown is the form used in messages. Raw bytes written between entries are stored here too, so
// that their place among the entries is kept.
struct ENTRYDECL {
    std::string sName; // code page 949
    std::string sShown;
    QSPOS pos;
    std::vector<STMT> body;
    std::unique_ptr<STMT> pHeader; // a header word other than 0
    bool bBetween = false;         // bytes outside every entry: the body alone, no name
    bool bNoEnd = false;           // no end word: the game reads on into what follows
};

// name(NAME, TAG, CLASS, VALUE, EXTRA, AUX1, AUX2[, NAMEAT, AUX1AT, AUX2AT]): one keyword
// record as written, with the pool offsets of its three strings when they are given.
struct NAMEDECL {
    QSPOS pos;
    EXPRPTR apField[10];
    // Set when the three offsets were written; apField[7] to apField[9] are null otherwise and
    // must not be evaluated.
    bool bAt = false;
};

// pool(TEXT) and trailer(TEXT): the keyword table's string pool, and bytes behind its records.
struct BYTESDECL {
    QSPOS pos;
    EXPRPTR pText;
};

// A named object of a class. nNumber stays -1 until COMPILER::Names has evaluated pNumber, and
// also when that fails; later passes then use 0 so that one bad number does not cause a string of
// further errors.
struct OBJECTDECL {
    std::string sName; // UTF-8
    std::string sCp949;
    const CLASSSPEC* pClass = nullptr;
    EXPRPTR pNumber;
    int nNumber = -1;
    QSPOS pos;
};

// The result of an evaluation: a text in s when bText is set, otherwise a number in n.
struct VALUE {
    bool bText = false;
    long long n = 0;
    std::string s;
};

struct CONSTDECL {
    std::string sName;
    EXPRPTR pValue;
    QSPOS pos;
    // State 1 is what exposes a constant defined through itself, and state 3 keeps a failed one
    // from being reported again at each use.
    int nState = 0; // 0 not evaluated, 1 being evaluated, 2 done, 3 failed
    VALUE v;
};

// These words can name neither a constant nor an object. The words name, pool, trailer and noend
// are absent, so they remain usable as names; the first three act as keywords only in front of a
// bracket at the top level.
const char* const kapszReserved[] = {"entry", "항목", "include", "포함", "const", "상수",
                                     "word",  "char", "short",   "long", "string"};

// The check of the token kind keeps a quoted text such as "word" from passing for the keyword.
bool IsWord(const QSTOKEN& t, const char* pszA, const char* pszB = nullptr) {
    return t.eKind == QSTOK::Name && (t.sText == pszA || (pszB && t.sText == pszB));
}

// A position without a file is shown as "<source>".
std::string Where(const QSPOS& p) {
    return (p.pFile ? *p.pFile : std::string("<source>")) + ":" + std::to_string(p.nLine) + ":" +
           std::to_string(p.nCol);
}

// Leaves the current statement or declaration at once. Being noreturn, it lets callers go on as if
// the tested condition held, and lets value-returning functions end in it.
[[noreturn]] void Fail(const QSPOS& pos, const std::string& sMessage) {
    throw QSERROR{pos, sMessage};
}

// Keeps the closing slash, so a file name can be appended directly: "a/b.qs" gives "a/", and
// "b.qs" gives an empty string, which leaves the name relative to the working directory.
std::string DirOf(const std::string& sPath) {
    size_t n = sPath.rfind('/');
    return n == std::string::npos ? std::string() : sPath.substr(0, n + 1);
}

// A folder opens for reading on some systems; it is refused as the reason "Is a directory".
bool ReadWhole(const std::string& sPath, std::string& sText, std::string* pReason = nullptr) {
    // The folder test comes before the open, since opening alone may succeed on a folder. Only
    // this case fills in a reason; other failures leave *pReason as it was.
    struct stat st;
    if (stat(sPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (pReason)
            *pReason = strerror(EISDIR);
        return false;
    }
    std::ifstream in(sPath, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    sText = ss.str();
    // Copying an empty file sets the fail bit on ss, not the bad bit on in, so an empty file
    // counts as read and yields an empty text.
    return !in.bad();
}

// Gives one key for a file however it is reached, through "..", "." or a symbolic link, so
// PROGRAM::included can recognise it. A path that cannot be resolved stands for itself. The buffer
// comes from realpath and has to be released with free.
std::string Canonical(const std::string& sPath) {
    char* p = realpath(sPath.c_str(), nullptr);
    if (!p)
        return sPath;
    std::string s(p);
    free(p);
    return s;
}

// ---- Parser ------------------------------------------------------------------------------

struct PROGRAM {
    // The maps in COMPILER hold pointers to elements of consts and objects. A deque keeps such
    // pointers valid when it grows at the end, but erasing or reordering elements would break
    // them.
    std::deque<CONSTDECL> consts;
    std::deque<OBJECTDECL> objects;
    // Constants and objects share one set of names but live in two containers. This list lets
    // Names visit them in the order written, so a clash is reported at the later of the two.
    std::vector<std::pair<bool, size_t>> declared; // (object?, index), in source order
    std::deque<ENTRYDECL> entries;
    std::deque<NAMEDECL> names;
    std::unique_ptr<BYTESDECL> pPool, pTrailer;
    // Canonical paths of the files taken up so far, whether given as sources or included. It
    // covers the whole build, so a file is parsed once even when several others include it.
    std::set<std::string> included;
    // Positions point at these strings, and CompileQs orders errors by the address of the string,
    // so each file must have exactly one entry shared by its tokens.
    std::vector<std::shared_ptr<const std::string>> files; // in the order they were read
    std::vector<QSERROR> errors;
    int nIncludeDepth = 1; // files being read, one inside the other

    void Error(const QSERROR& e) {
        if (static_cast<int>(errors.size()) < kMaxErrors)
            errors.push_back(e);
    }
};

// A recursive-descent parser for one file. It builds trees and checks the form, leaving values,
// ranges and most name lookups to COMPILER, because a name may be used before the file that
// defines it has been read. An include creates another PARSER on the same PROGRAM.
class PARSER {
  public:
    // The file name is registered before the lexer is built, so the lexer can be handed the shared
    // string for its positions.
    PARSER(PROGRAM& prog, const std::string& sPath, const std::string& sText)
        : prog(prog), sPath(sPath), lex(Register(prog, sPath), sText) {}

    // A failed statement costs one error, after which parsing resumes behind it. Peek stands
    // inside the try because the lexer can throw as well.
    void File() {
        for (;;) {
            try {
                if (lex.Peek().eKind == QSTOK::End)
                    return;
                TopLevel();
            } catch (const QSERROR& e) {
                prog.Error(e);
                if (!Recover(false))
                    return;
            }
        }
    }

  private:
    // Appends the path to the file list and returns the shared string, which keeps the name alive
    // for positions that outlive the parser.
    static std::shared_ptr<const std::string> Register(PROGRAM& prog, const std::string& sPath) {
        prog.files.push_back(std::make_shared<const std::string>(sPath));
        return prog.files.back();
    }

    // Skips to the end of the broken statement: past its ';', or up to a '}' (which is left for
    // the entry when bInEntry). The lexer moves past whatever it reports, so this ends. False at
    // the end of the file.
    bool Recover(bool bInEntry) {
        // For example, "A.b = ; C.d = 1;" fails at the first ';' with that token still unread.
        // Recovery takes it, and C.d is parsed as usual. The try sits inside the loop so that a
        // lexer error met while skipping is recorded and the skipping goes on.
        for (;;) {
            try {
                const QSTOKEN& t = lex.Peek();
                if (t.eKind == QSTOK::End)
                    return false;
                if (t.Is(";")) {
                    lex.Next();
                    return true;
                }
                if (t.Is("}")) {
                    // Outside an entry a '}' closes nothing and is consumed, otherwise File would
                    // meet it again. Inside an entry it must stay for Entry, which ends the body
                    // on it.
                    if (!bInEntry)
                        lex.Next();
                    return true;
                }
                lex.Next();
            } catch (const QSERROR& e) {
                prog.Error(e);
            }
        }
    }

    // Tokens that do not match are left in place, so recovery sees a '}' that ends an entry.
    QSTOKEN Expect(const char* pszPunct) {
        const QSTOKEN& t = lex.Peek();
        if (!t.Is(pszPunct))
            Fail(t.pos, std::string("expected '") + pszPunct + "'" + Found(t));
        return lex.Next();
    }

    // Builds the tail of an "expected ..." message. Texts are not quoted, as they hold code-page
    // bytes while messages are otherwise UTF-8.
    static std::string Found(const QSTOKEN& t) {
        switch (t.eKind) {
        case QSTOK::End:
            return " at the end of the file";
        case QSTOK::Name:
            return ", found '" + t.sText + "'";
        case QSTOK::Number:
            return ", found the number " + t.sText;
        case QSTOK::Text:
            return ", found a text";
        default:
            return ", found '" + t.sText + "'";
        }
    }

    QSTOKEN ExpectName(const char* pszWhat) {
        const QSTOKEN& t = lex.Peek();
        if (t.eKind != QSTOK::Name)
            Fail(t.pos, std::string("expected ") + pszWhat + Found(t));
        return lex.Next();
    }

    // Member looks a target up as a class before it looks for an object, so an object that bore a
    // class name could not be reached by it.
    void CheckNewName(const QSTOKEN& t) {
        if (IsQsReserved(t.sText))
            Fail(t.pos, "'" + t.sText + "' is a reserved word");
        if (FindScriptClassByName(t.sText.c_str()))
            Fail(t.pos, "'" + t.sText + "' is a class name");
    }

    void TopLevel() {
        // Only peeked at here, because Statement reads the first token itself. Each such statement
        // becomes an entry of its own with bBetween set, which has no name and gets no record in
        // the table.
        if (IsWord(lex.Peek(), "word") || RawType(lex.Peek()) >= 0) {
            ENTRYDECL e;
            e.bBetween = true;
            e.pos = lex.Peek().pos;
            e.body.push_back(Statement());
            prog.entries.push_back(std::move(e));
            return;
        }
        QSTOKEN t = lex.Next();
        // The word counts as a keyword only with the bracket behind it. The record is stored after
        // its ';' has been read, so a broken one leaves nothing behind.
        if (IsWord(t, "name") && lex.Peek().Is("(")) {
            NAMEDECL d;
            d.pos = t.pos;
            Expect("(");
            for (int i = 0; i < 7; ++i) {
                if (i)
                    Expect(",");
                d.apField[i] = Expression();
            }
            // The offsets come as a set: a comma after the seventh field makes all three of them
            // required.
            if (lex.Peek().Is(",")) {
                d.bAt = true;
                for (int i = 7; i < 10; ++i) {
                    Expect(",");
                    d.apField[i] = Expression();
                }
            }
            Expect(")");
            Expect(";");
            prog.names.push_back(std::move(d));
        } else if ((IsWord(t, "pool") || IsWord(t, "trailer")) && lex.Peek().Is("(")) {
            // A reference to the slot itself, so one branch serves both statements. A slot that is
            // already filled means the statement was written before, perhaps in another file.
            std::unique_ptr<BYTESDECL>& p = t.sText == "pool" ? prog.pPool : prog.pTrailer;
            if (p)
                Fail(t.pos,
                     "a second " + t.sText + "(...) (the first is at " + Where(p->pos) + ")");
            p = std::make_unique<BYTESDECL>();
            p->pos = t.pos;
            Expect("(");
            p->pText = Expression();
            Expect(")");
            Expect(";");
        } else if (IsWord(t, "include", "포함")) {
            QSTOKEN f = lex.Next();
            if (f.eKind != QSTOK::Text)
                Fail(f.pos, "expected the file name as a text" + Found(f));
            // The ';' is read before the other file is opened, so this lexer already stands at the
            // next statement when the nested parser returns, or when Include fails.
            Expect(";");
            Include(f);
        } else if (IsWord(t, "const", "상수")) {
            QSTOKEN n = ExpectName("a constant name");
            CheckNewName(n);
            Expect("=");
            CONSTDECL c;
            c.sName = n.sText;
            c.pos = n.pos;
            c.pValue = Expression();
            Expect(";");
            // The size before the push is the index the new element will have, so this line must
            // stay ahead of the push_back.
            prog.declared.push_back({false, prog.consts.size()});
            prog.consts.push_back(std::move(c));
        } else if (IsWord(t, "entry", "항목")) {
            Entry();
        } else if (const CLASSSPEC* pClass =
                       t.eKind == QSTOK::Name ? FindScriptClassByName(t.sText.c_str()) : nullptr) {
            // Catches an instruction written outside any entry and says so, where ExpectName would
            // only complain about the punctuation.
            if (lex.Peek().Is(".") || lex.Peek().Is("["))
                Fail(t.pos, "statements stand inside an entry");
            QSTOKEN n = ExpectName("an object name");
            CheckNewName(n);
            // A class with one object is addressed by the class name alone, so a second name for
            // it is refused.
            if (pClass->nObjects == 1)
                Fail(t.pos,
                     "class '" + t.sText + "' has a single object, named by the class itself");
            Expect("=");
            OBJECTDECL o;
            o.sName = n.sText;
            o.pClass = pClass;
            o.pos = n.pos;
            if (!EncodeCp949(n.sText, o.sCp949))
                Fail(n.pos, "name not encodable in code page 949: '" + n.sText + "'");
            o.pNumber = Expression();
            Expect(";");
            prog.declared.push_back({true, prog.objects.size()});
            prog.objects.push_back(std::move(o));
        } else {
            Fail(t.pos, "expected an entry, a declaration or an include" + Found(t));
        }
    }

    // Parses another file in place, adding to the same PROGRAM. A name starting with '/' is taken
    // as it is; others are relative to the including file: "lib/x.qs" inside "a/main.qs" means
    // "a/lib/x.qs".
    void Include(const QSTOKEN& f) {
        std::string sName;
        // File names are written in UTF-8 like the rest of the source; the token holds them in
        // code page 949, so they are turned back for the file system.
        if (!DecodeCp949Exact(f.sText, sName))
            Fail(f.pos, "bad include file name");
        std::string sFull = !sName.empty() && sName[0] == '/' ? sName : DirOf(sPath) + sName;
        std::string sText, sReason;
        if (!ReadWhole(sFull, sText, &sReason))
            Fail(f.pos, "cannot read the include file '" + sName + "'" +
                            (sReason.empty() ? "" : ": " + sReason));
        std::string sKey = Canonical(sFull);
        // A file already taken up is passed over without an error, which is also what ends a
        // circle of includes.
        if (!prog.included.insert(sKey).second)
            return;
        if (prog.nIncludeDepth >= kMaxIncludeDepth)
            Fail(f.pos, "includes nested too deeply (more than " +
                            std::to_string(kMaxIncludeDepth) + " files)");
        ++prog.nIncludeDepth;
        // File catches each QSERROR itself, so errors in the nested file do not unwind through
        // here and the depth is counted back down.
        PARSER(prog, sFull, sText).File();
        --prog.nIncludeDepth;
    }

    // Reads the name, an optional header word, an optional noend in that order, and the body.
    // Problems before the '{' are thrown to File and the entry is not stored; from the '{' on they
    // are recorded here and the entry is kept with the statements that did parse.
    void Entry() {
        QSTOKEN n = lex.EntryName();
        ENTRYDECL e;
        e.pos = n.pos;
        // A quoted name already holds code-page-949 bytes, while a bare one is UTF-8. Each branch
        // derives the form the token lacks.
        if (n.eKind == QSTOK::Text) {
            e.sName = n.sText;
            DecodeCp949Exact(n.sText, e.sShown);
        } else {
            e.sShown = n.sText;
            if (!EncodeCp949(n.sText, e.sName))
                Fail(n.pos, "entry name not encodable in code page 949: '" + n.sText + "'");
        }
        // The limit counts bytes, not characters. Hangul takes two bytes each in this code page,
        // so 127 syllables (254 bytes) fit and 128 (256 bytes) do not.
        if (e.sName.size() > 255)
            Fail(n.pos, "entry name is " + std::to_string(e.sName.size()) +
                            " bytes in code page 949 (at most 255)");
        // QsPoolOffset finds a string by the NUL behind it, so a name cannot contain one.
        if (e.sName.find('\0') != std::string::npos)
            Fail(n.pos, "entry name holds a NUL byte");
        if (IsWord(lex.Peek(), "word")) {
            e.pHeader = std::make_unique<STMT>();
            e.pHeader->pos = lex.Next().pos;
            e.pHeader->eKind = STMT::WORD;
            WordFields(*e.pHeader);
        }
        if (IsWord(lex.Peek(), "noend")) {
            lex.Next();
            e.bNoEnd = true;
        }
        Expect("{");
        for (;;) {
            try {
                const QSTOKEN& t = lex.Peek();
                if (t.Is("}")) {
                    lex.Next();
                    break;
                }
                if (t.eKind == QSTOK::End) {
                    // Reported at the start of the entry, since the end of the file would not show
                    // which one was left open. Leaving the loop without a throw keeps the entry,
                    // so its statements are still checked.
                    prog.Error(QSERROR{e.pos, "entry '" + e.sShown + "' is not closed with '}'"});
                    break;
                }
                e.body.push_back(Statement());
            } catch (const QSERROR& err) {
                prog.Error(err);
                if (!Recover(true)) {
                    prog.Error(QSERROR{e.pos, "entry '" + e.sShown + "' is not closed with '}'"});
                    break;
                }
            }
        }
        prog.entries.push_back(std::move(e));
    }

    // Doubles as a test: -1 means the token is no type word, and callers compare the result with
    // 0.
    static int RawType(const QSTOKEN& t) {
        if (IsWord(t, "char"))
            return ARG_CHAR;
        if (IsWord(t, "short"))
            return ARG_SHORT;
        if (IsWord(t, "long"))
            return ARG_LONG;
        if (IsWord(t, "string"))
            return ARG_STRING;
        return -1;
    }

    // The caller has already peeked at a type word; nothing here checks it again.
    RAWARG Raw() {
        QSTOKEN t = lex.Next();
        RAWARG r;
        r.nType = RawType(t);
        r.pValue = Expression();
        return r;
    }

    // Reads the four bracketed fields of an instruction word. Their ranges are checked later, in
    // WordValue, once constants are known.
    void WordFields(STMT& s) {
        Expect("(");
        for (int i = 0; i < 4; ++i) {
            if (i)
                Expect(",");
            s.apField[i] = Expression();
        }
        Expect(")");
    }

    // The first token picks the shape: "word(...)", a type word with a single value, or a member
    // statement. It takes the closing ';' in each case, so the lexer then stands at the next
    // statement.
    STMT Statement() {
        STMT s;
        QSTOKEN t = lex.Next();
        s.pos = t.pos;
        if (IsWord(t, "word")) {
            s.eKind = STMT::WORD;
            WordFields(s);
            // The first typed value follows the bracket without a comma and later ones are
            // separated by commas, as in "word(2, 1, 0, 5) char 3, short 7;". After a comma
            // another type word is required.
            if (RawType(lex.Peek()) >= 0) {
                s.raw.push_back(Raw());
                while (lex.Peek().Is(",")) {
                    lex.Next();
                    if (RawType(lex.Peek()) < 0)
                        Fail(lex.Peek().pos,
                             "expected char, short, long or string" + Found(lex.Peek()));
                    s.raw.push_back(Raw());
                }
            }
            Expect(";");
            return s;
        }
        if (RawType(t) >= 0) {
            s.eKind = STMT::RAW;
            RAWARG r;
            r.nType = RawType(t);
            r.pValue = Expression();
            s.raw.push_back(std::move(r));
            Expect(";");
            return s;
        }
        if (t.eKind != QSTOK::Name)
            Fail(t.pos, "expected a statement" + Found(t));
        s.eKind = STMT::MEMBER;
        s.sTarget = t.sText;
        if (lex.Peek().Is("[")) {
            lex.Next();
            s.pIndex = Expression();
            Expect("]");
        }
        Expect(".");
        QSTOKEN m = ExpectName("a member name");
        s.sMember = m.sText;
        s.memberPos = m.pos;
        // Checked on the unread token so that recovery still sees it. It also ensures that one of
        // the two branches below applies.
        if (!lex.Peek().Is("=") && !lex.Peek().Is("("))
            Fail(lex.Peek().pos, "expected '=' or '(' after the member" + Found(lex.Peek()));
        QSTOKEN op = lex.Next();
        if (op.Is("=")) {
            s.bAssign = true;
            s.args.push_back(Expression());
        } else if (op.Is("(")) {
            if (!lex.Peek().Is(")")) {
                s.args.push_back(Expression());
                while (lex.Peek().Is(",")) {
                    lex.Next();
                    s.args.push_back(Expression());
                }
            }
            Expect(")");
        }
        Expect(";");
        return s;
    }

    // Counts one level of the parser's recursion for as long as it lives.
    class LEVEL {
      public:
        LEVEL(PARSER& parser, const QSPOS& pos) : n(parser.nNesting) {
            // A constructor that throws never gets its destructor run, so the count is put back by
            // hand first. Without that, each expression that went too deep would leave the parser
            // one level short for the rest of the file.
            if (++n > kMaxNesting) {
                --n;
                Fail(pos, TooDeep());
            }
        }
        ~LEVEL() { --n; }
        LEVEL(const LEVEL&) = delete;
        LEVEL& operator=(const LEVEL&) = delete;

      private:
        int& n;
    };

    static std::string TooDeep() {
        return "expression nested too deeply (more than " + std::to_string(kMaxNesting) +
               " levels)";
    }

    // Sums bind loosest, products next, signs tightest. The loops here and in Term group to the
    // left: "10 - 4 - 3" becomes (10 - 4) - 3, which is 3. The level counted here limits nested
    // brackets, as each pair comes back through Primary.
    EXPRPTR Expression() {
        LEVEL level(*this, lex.Peek().pos);
        EXPRPTR a = Term();
        while (lex.Peek().Is("+") || lex.Peek().Is("-")) {
            QSTOKEN op = lex.Next();
            a = Binary(op, std::move(a), Term());
        }
        return a;
    }

    EXPRPTR Term() {
        EXPRPTR a = Unary();
        while (lex.Peek().Is("*") || lex.Peek().Is("/") || lex.Peek().Is("%")) {
            QSTOKEN op = lex.Next();
            a = Binary(op, std::move(a), Unary());
        }
        return a;
    }

    // A long chain such as 1 + 1 + 1 is read by a loop, so LEVEL does not see it, yet each
    // operator puts the tree one level deeper. The depth is therefore checked here as well, as
    // Eval and the destructor of the tree recurse over it: 256 terms in a row give depth 256 and
    // pass, 257 fail.
    static EXPRPTR Binary(const QSTOKEN& op, EXPRPTR a, EXPRPTR b) {
        auto e = std::make_unique<EXPR>();
        e->eKind = EXPR::BIN;
        e->cOp = op.sText[0];
        e->pos = op.pos;
        e->nDepth = 1 + std::max(a->nDepth, b->nDepth);
        if (e->nDepth > kMaxNesting)
            Fail(e->pos, TooDeep());
        e->pA = std::move(a);
        e->pB = std::move(b);
        return e;
    }

    // A run of signs recurses, so each one counts as a level. The sign belongs to the operand
    // right behind it, making "-2 * 3" the product of -2 and 3. A plus returns its operand
    // unchanged and does not check that it is a number.
    EXPRPTR Unary() {
        if (lex.Peek().Is("-") || lex.Peek().Is("+")) {
            LEVEL level(*this, lex.Peek().pos);
            QSTOKEN op = lex.Next();
            EXPRPTR a = Unary();
            if (op.Is("+"))
                return a;
            auto e = std::make_unique<EXPR>();
            e->eKind = EXPR::NEG;
            e->pos = op.pos;
            e->nDepth = 1 + a->nDepth;
            e->pA = std::move(a);
            return e;
        }
        return Primary();
    }

    EXPRPTR Primary() {
        const QSTOKEN& p = lex.Peek();
        // These tokens are refused before they are read. If the ';' of "A.b = ;" were consumed
        // here, recovery would run on and swallow the next statement too.
        if (p.eKind == QSTOK::End || p.Is(";") || p.Is("}") || p.Is(")") || p.Is(","))
            Fail(p.pos, "expected a value" + Found(p));
        QSTOKEN t = lex.Next();
        auto e = std::make_unique<EXPR>();
        e->pos = t.pos;
        if (t.eKind == QSTOK::Number) {
            e->eKind = EXPR::NUM;
            e->n = t.nValue;
        } else if (t.eKind == QSTOK::Text) {
            e->eKind = EXPR::TEXT;
            e->s = t.sText;
            // Neighbouring texts are joined as in C: "ab" "cd" is the single text "abcd", so a
            // long text can be split over lines.
            while (lex.Peek().eKind == QSTOK::Text)
                e->s += lex.Next().sText;
        } else if (t.eKind == QSTOK::Name) {
            if (IsQsReserved(t.sText))
                Fail(t.pos, "'" + t.sText + "' is a reserved word");
            e->eKind = EXPR::NAME;
            e->s = t.sText;
        } else if (t.Is("(")) {
            // The inner tree replaces the fresh node, so brackets add no depth and errors point at
            // the expression inside them.
            e = Expression();
            Expect(")");
        } else {
            Fail(t.pos, "expected a value" + Found(t));
        }
        return e;
    }

    PROGRAM& prog;
    std::string sPath;
    QSLEXER lex;
    // Shared by the LEVEL objects on the stack; it is back at 0 between statements, whether an
    // expression succeeded or threw.
    int nNesting = 0;
};

// ---- Checking and code generation --------------------------------------------------------

class COMPILER {
  public:
    explicit COMPILER(PROGRAM& prog) : prog(prog) {}

    bool Run(QSOUTPUT& out);

  private:
    // Runs one unit of work and turns a thrown QSERROR into a recorded one, so the loop around it
    // moves on to the next item. Whatever the unit changed before the throw stays changed, which
    // is why most units store their result last.
    void Guard(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const QSERROR& e) {
            prog.Error(e);
        }
    }

    VALUE Eval(const EXPR& e, bool bClassNames = false);
    VALUE EvalHere(const EXPR& e, bool bClassNames);
    long long EvalNumber(const EXPR& e, const std::string& sWhat, bool bClassNames = false);
    VALUE ConstValue(CONSTDECL& c);
    void Names();
    void Keywords();
    void Emit(const ENTRYDECL& e, SCRIPTIMAGE& img);
    void Member(const STMT& s, SCRIPTIMAGE& img, std::vector<QSLINE>& at);
    void Word(const STMT& s, SCRIPTIMAGE& img);
    DWORD WordValue(const STMT& s);
    int ClassId(const CLASSSPEC* pClass, const QSPOS& pos) const;
    void NameRecords();
    std::string EvalText(const EXPR& e, const std::string& sWhat);
    std::string EvalBytes(const EXPR& e, const std::string& sWhat);
    std::string KeywordBytes();
    void RawValue(const RAWARG& r, SCRIPTIMAGE& img);
    int CharacterIndex(const EXPR& e, const std::string& sMember, std::string& sName);

    PROGRAM& prog;
    // Keyed by the UTF-8 name as written. Both maps hold only the first declaration of a name,
    // since Names throws before it would store a second.
    std::map<std::string, CONSTDECL*> consts;
    std::map<std::string, OBJECTDECL*> objects;
    // The table in its final order once Keywords has sorted it. From then on records may not be
    // added or moved, as index and the instruction words refer to positions; Emit only fills in
    // nValue.
    std::vector<KWIRECORD> records;
    std::map<std::string, int> index; // code-page-949 name -> index in the sorted table
    // Records written with name(...), by their code-page-949 name.
    struct NAMERECORD {
        KWIRECORD r;
        QSPOS pos;
        bool bUsed = false;
        bool bAt = false;   // the pool offsets of the three strings are given
        DWORD anAt[3] = {}; // name, first and second auxiliary string
    };
    std::map<std::string, NAMERECORD> named;
    // Keywords replaces an id when a name(...) record for the class gives another one, so
    // instruction words must be built after it.
    int anClassId[5] = {0, 1, 2, 3, 4}; // the id each class has in the table, by its own id
    int nValueDepth = 0;                // Eval calls under way, one inside the other
    std::vector<QSLINE> lines;          // the line table of the script file
};

// The line table keeps file and line only; the column is dropped.
QSLINE LineAt(unsigned nOffset, const QSPOS& pos) {
    return {nOffset, pos.pFile ? *pos.pFile : std::string(), pos.nLine};
}

// Evaluates on first use and keeps the result, so a constant may refer to one defined further
// down. With "a = b" and "b = a", a asks for b, b asks for a again while it is still in state 1,
// and the error is raised there.
VALUE COMPILER::ConstValue(CONSTDECL& c) {
    if (c.nState == 2)
        return c.v;
    if (c.nState == 1)
        Fail(c.pos, "constant '" + c.sName + "' is defined through itself");
    // The empty message stops the current item without adding to the report; Run filters such
    // errors out.
    if (c.nState == 3)
        throw QSERROR{c.pos, ""}; // already reported where it was defined
    c.nState = 1;
    try {
        c.v = Eval(*c.pValue);
    } catch (...) {
        c.nState = 3;
        throw;
    }
    c.nState = 2;
    return c.v;
}

// Wraps EvalHere only to count the depth. The count is restored on a throw as well, because the
// same COMPILER goes on with other items afterwards.
VALUE COMPILER::Eval(const EXPR& e, bool bClassNames) {
    if (nValueDepth >= kMaxValueDepth)
        Fail(e.pos, "value nested too deeply through constants (more than " +
                        std::to_string(kMaxValueDepth) + " levels)");
    ++nValueDepth;
    try {
        VALUE v = EvalHere(e, bClassNames);
        --nValueDepth;
        return v;
    } catch (...) {
        --nValueDepth;
        throw;
    }
}

VALUE COMPILER::EvalHere(const EXPR& e, bool bClassNames) {
    VALUE v;
    switch (e.eKind) {
    case EXPR::NUM:
        v.n = e.n;
        return v;
    case EXPR::TEXT:
        v.bText = true;
        v.s = e.s;
        return v;
    case EXPR::NAME: {
        auto c = consts.find(e.s);
        if (c != consts.end())
            return ConstValue(*c->second);
        // The flag is not passed on to operands, so a class name counts as its id only when it is
        // the whole expression, with or without brackets. "X + 1" with a class X is refused.
        if (bClassNames)
            if (const CLASSSPEC* pClass = FindScriptClassByName(e.s.c_str())) {
                v.n = anClassId[pClass->nId];
                return v;
            }
        if (objects.count(e.s) || FindScriptClassByName(e.s.c_str()))
            Fail(e.pos, "'" + e.s + "' is an object, not a value");
        Fail(e.pos, "undefined name '" + e.s + "'");
    }
    case EXPR::NEG: {
        VALUE a = Eval(*e.pA);
        if (a.bText)
            Fail(e.pos, "'-' needs a number");
        v.n = -a.n;
        return v;
    }
    case EXPR::BIN: {
        VALUE a = Eval(*e.pA), b = Eval(*e.pB);
        // Of the operators only '+' accepts texts, and only when both sides are texts; a text and
        // a number are never converted into one another.
        if (a.bText || b.bText) {
            if (e.cOp == '+' && a.bText && b.bText) {
                v.bText = true;
                v.s = a.s + b.s;
                return v;
            }
            Fail(e.pos, std::string("'") + e.cOp + "' needs numbers");
        }
        // Two values at the limit below give a product of about 80 bits, so it is worked out in
        // 128 bits and compared before it is narrowed to long long.
        __int128 r = 0;
        switch (e.cOp) {
        case '+':
            r = static_cast<__int128>(a.n) + b.n;
            break;
        case '-':
            r = static_cast<__int128>(a.n) - b.n;
            break;
        case '*':
            r = static_cast<__int128>(a.n) * b.n;
            break;
        default:
            if (b.n == 0)
                Fail(e.pos, "division by zero");
            // The parser builds no operators beyond the five, so this branch sees '/' and '%'
            // only. Both truncate toward zero as in C++: -7 / 2 is -3 and -7 % 2 is -1.
            r = e.cOp == '/' ? a.n / b.n : a.n % b.n;
        }
        // Wider than any field on purpose of intermediate steps: 0xFFFFFFFF + 1 - 1 passes through
        // a 33-bit value and is still accepted. The range of the place where the value ends up is
        // checked by CheckRange.
        if (r > 0xFFFFFFFFFFLL || r < -0xFFFFFFFFFFLL)
            Fail(e.pos, "value too large");
        v.n = static_cast<long long>(r);
        return v;
    }
    }
    return v;
}

long long COMPILER::EvalNumber(const EXPR& e, const std::string& sWhat, bool bClassNames) {
    VALUE v = Eval(e, bClassNames);
    if (v.bText)
        Fail(e.pos, sWhat + " must be a number, not a text");
    return v.n;
}

// Both ends are included.
void CheckRange(const QSPOS& pos, long long n, long long nMin, long long nMax,
                const std::string& sWhat) {
    if (n < nMin || n > nMax)
        Fail(pos, "value " + std::to_string(n) + " out of range for " + sWhat + " (" +
                      std::to_string(nMin) + " to " + std::to_string(nMax) + ")");
}

// Works in three steps: enter all the names, evaluate all constants, then the object numbers.
// Names come first because a value may refer to a later one. Constants nobody uses are evaluated
// too, so their errors also show up.
void COMPILER::Names() {
    std::map<std::string, QSPOS> seen;
    auto declare = [&](const std::string& sName, const QSPOS& pos, const char* pszWhat) {
        auto it = seen.find(sName);
        // Throwing before the emplace keeps the first definition in place, so a third one is also
        // compared with the first.
        if (it != seen.end())
            Fail(pos, std::string("duplicate ") + pszWhat + " '" + sName + "' (first defined at " +
                          Where(it->second) + ")");
        seen.emplace(sName, pos);
    };
    for (const auto& d : prog.declared)
        Guard([&] {
            if (d.first) {
                OBJECTDECL& o = prog.objects[d.second];
                declare(o.sName, o.pos, "name");
                objects[o.sName] = &o;
            } else {
                CONSTDECL& c = prog.consts[d.second];
                declare(c.sName, c.pos, "name");
                consts[c.sName] = &c;
            }
        });
    for (auto& c : prog.consts)
        Guard([&] { ConstValue(c); });
    for (auto& o : prog.objects)
        Guard([&] {
            long long n = EvalNumber(*o.pNumber, "an object number");
            CheckRange(o.pNumber->pos, n, 0, o.pClass->nObjects - 1,
                       std::string("an object of class '") + o.pClass->pszKorean + "'");
            o.nNumber = static_cast<int>(n);
        });
}

// Fills the table from four sources in turn: the classes, the objects, the entries, and the
// name(...) records no class or entry has taken. Classes go first because object records carry the
// class ids settled there. Sorting comes last, and only then are positions noted in index.
void COMPILER::Keywords() {
    std::map<std::string, std::pair<QSPOS, bool>> seen; // name -> where, whether an entry
    for (const auto& c : gaScriptClass) {
        KWIRECORD r;
        r.sName = c.pszCp949;
        r.nClass = static_cast<short>(c.nId);
        r.bTag = KWI_TAG_CLASS;
        auto it = named.find(r.sName);
        // A name(...) record for a class replaces the standard one completely. Marking it used
        // keeps the last loop from adding it a second time.
        if (it != named.end()) {
            r = it->second.r;
            it->second.bUsed = true;
            anClassId[c.nId] = r.nClass;
        }
        records.push_back(r);
        // Stored without a position; add recognises a class by the line number 0.
        seen.emplace(r.sName, std::make_pair(QSPOS(), false));
    }
    auto add = [&](const KWIRECORD& r, const std::string& sShown, const QSPOS& pos, bool bEntry) {
        // Names are compared as code-page bytes across all kinds, so an object and an entry cannot
        // share one. An object does not take over a name(...) record either; having both ends in a
        // duplicate error in the last loop.
        auto it = seen.find(r.sName);
        if (it != seen.end()) {
            if (it->second.first.nLine == 0)
                Fail(pos, "'" + sShown + "' is a class name");
            Fail(pos, std::string(bEntry && it->second.second ? "duplicate entry '"
                                                              : "duplicate name '") +
                          sShown + "' (first defined at " + Where(it->second.first) + ")");
        }
        seen.emplace(r.sName, std::make_pair(pos, bEntry));
        records.push_back(r);
    };
    for (const auto& o : prog.objects)
        Guard([&] {
            // The map points at the first declaration, so any other declaration of the same name
            // differs from it here.
            auto it = objects.find(o.sName);
            if (it == objects.end() || it->second != &o)
                return; // a second declaration, already reported
            KWIRECORD r;
            r.sName = o.sCp949;
            r.nClass = static_cast<short>(anClassId[o.pClass->nId]);
            r.nValue = static_cast<DWORD>(o.nNumber < 0 ? 0 : o.nNumber);
            r.bTag = KWI_TAG_OBJECT;
            add(r, o.sName, o.pos, false);
        });
    for (const auto& e : prog.entries)
        Guard([&] {
            if (e.bBetween)
                return;
            KWIRECORD r;
            r.sName = e.sName;
            r.bTag = KWI_TAG_ENTRY;
            auto it = named.find(r.sName);
            // A record already taken by a class is left alone, and add then reports that the entry
            // bears a class name.
            if (it != named.end() && !it->second.bUsed) {
                r = it->second.r; // its value is checked against the offset
                it->second.bUsed = true;
            }
            add(r, e.sShown, e.pos, true);
        });
    for (const auto& n : named)
        Guard([&] {
            if (n.second.bUsed)
                return;
            std::string sShown;
            if (!DecodeCp949Exact(n.first, sShown))
                sShown = n.first;
            add(n.second.r, sShown, n.second.pos, false);
        });
    SortKwiRecords(records);
    for (size_t i = 0; i < records.size(); ++i)
        index[records[i].sName] = static_cast<int>(i);
}

// Unlike EvalText this allows NUL bytes, which a pool needs between its strings.
std::string COMPILER::EvalBytes(const EXPR& e, const std::string& sWhat) {
    VALUE v = Eval(e);
    if (!v.bText)
        Fail(e.pos, sWhat + " must be a text, not a number");
    return v.s;
}

// The keyword table's bytes: as KwiFileBytes lays them out, or around the pool the source gives,
// in which each string is at the offset its name(...) gives or else where the pool first holds it.
std::string COMPILER::KeywordBytes() {
    std::string sTrailer;
    if (prog.pTrailer)
        Guard([&] { sTrailer = EvalBytes(*prog.pTrailer->pText, "the trailer"); });
    if (!prog.pPool) {
        // Without a pool the layout is left to KwiFileBytes, which is given no offsets, so written
        // ones could not be honoured.
        for (const auto& n : named)
            if (n.second.bAt)
                prog.Error(QSERROR{n.second.pos,
                                   "string offsets in name(...) need a pool(...) statement"});
        return KwiFileBytes(records) + sTrailer;
    }
    std::string sPool;
    Guard([&] { sPool = EvalBytes(*prog.pPool->pText, "the pool"); });
    // SCRIPTIMAGE serves here as a plain byte writer: record count, pool size and pool, then for
    // each record three string offsets, tag, class, value and extra word.
    SCRIPTIMAGE img;
    img.Long(static_cast<DWORD>(records.size()));
    img.Long(static_cast<DWORD>(sPool.size()));
    img.Bytes(sPool);
    static const char* const apszString[] = {"name", "first auxiliary string",
                                             "second auxiliary string"};
    for (const auto& r : records) {
        auto n = named.find(r.sName);
        const NAMERECORD* pAt = n != named.end() && n->second.bAt ? &n->second : nullptr;
        const std::string* aps[3] = {&r.sName, &r.sAux1, &r.sAux2};
        std::string sShown;
        if (!DecodeCp949Exact(r.sName, sShown))
            sShown = r.sName;
        for (int i = 0; i < 3; ++i) {
            size_t nAt = pAt ? pAt->anAt[i] : QsPoolOffset(sPool, *aps[i]);
            // Searching from the given offset and asking for a hit at 0 tests that the string and
            // its NUL stand exactly there. The min avoids the exception substr throws for a start
            // past the end; an offset that far leaves an empty rest, in which nothing is found.
            if (pAt &&
                QsPoolOffset(sPool.substr(std::min<size_t>(nAt, sPool.size())), *aps[i]) != 0)
                prog.Error(QSERROR{pAt->pos, "the pool does not hold the " +
                                                 std::string(apszString[i]) + " of '" + sShown +
                                                 "' at offset " + std::to_string(nAt)});
            else if (nAt == std::string::npos)
                prog.Error(QSERROR{prog.pPool->pos, "the pool does not hold the " +
                                                        std::string(apszString[i]) + " of '" +
                                                        sShown + "'"});
            // A failed lookup is written too, but its error is already recorded, so Run discards
            // these bytes.
            img.Long(static_cast<DWORD>(nAt));
        }
        img.Char(r.bTag);
        img.Short(static_cast<WORD>(r.nClass));
        img.Long(r.nValue);
        img.Long(r.nExtra);
    }
    return img.Data() + sTrailer;
}

std::string COMPILER::EvalText(const EXPR& e, const std::string& sWhat) {
    VALUE v = Eval(e);
    if (!v.bText)
        Fail(e.pos, sWhat + " must be a text, not a number");
    if (v.s.find('\0') != std::string::npos)
        Fail(e.pos, sWhat + " holds a NUL byte");
    return v.s;
}

// Checks each field of each name(...) and files the record under its name. A record is stored only
// when all of its fields are good. It has to run before Keywords, which merges these records with
// the classes and entries.
void COMPILER::NameRecords() {
    for (const auto& d : prog.names)
        Guard([&] {
            NAMERECORD n;
            n.pos = d.pos;
            n.r.sName = EvalText(*d.apField[0], "the name");
            long long nTag = EvalNumber(*d.apField[1], "the tag");
            CheckRange(d.apField[1]->pos, nTag, 0, 255, "the tag");
            // The last argument lets the class be given by name as well as by number.
            long long nClass = EvalNumber(*d.apField[2], "the class", true);
            CheckRange(d.apField[2]->pos, nClass, -32768, 32767, "the class");
            long long nValue = EvalNumber(*d.apField[3], "the value");
            // Accepts signed and unsigned spellings of 32 bits: -1 and 4294967295 both end up as
            // 0xFFFFFFFF.
            CheckRange(d.apField[3]->pos, nValue, INT32_MIN, UINT32_MAX, "the value");
            long long nExtra = EvalNumber(*d.apField[4], "the extra word");
            CheckRange(d.apField[4]->pos, nExtra, INT32_MIN, UINT32_MAX, "the extra word");
            n.r.bTag = static_cast<BYTE>(nTag);
            n.r.nClass = static_cast<short>(nClass);
            n.r.nValue = static_cast<DWORD>(nValue);
            n.r.nExtra = static_cast<DWORD>(nExtra);
            n.r.sAux1 = EvalText(*d.apField[5], "the first auxiliary string");
            n.r.sAux2 = EvalText(*d.apField[6], "the second auxiliary string");
            static const char* const apszAt[] = {"the name's offset",
                                                 "the first auxiliary "
                                                 "string's offset",
                                                 "the second auxiliary "
                                                 "string's offset"};
            n.bAt = d.bAt;
            for (int i = 0; d.bAt && i < 3; ++i) {
                long long nAt = EvalNumber(*d.apField[7 + i], apszAt[i]);
                CheckRange(d.apField[7 + i]->pos, nAt, 0, UINT32_MAX, apszAt[i]);
                n.anAt[i] = static_cast<DWORD>(nAt);
            }
            std::string sShown;
            if (!DecodeCp949Exact(n.r.sName, sShown))
                sShown = n.r.sName;
            auto it = named.find(n.r.sName);
            if (it != named.end())
                Fail(d.pos, "duplicate name '" + sShown + "' (first defined at " +
                                Where(it->second.pos) + ")");
            named.emplace(n.r.sName, n);
        });
}

// A table record can hold any 16-bit id, but the class field of an instruction word ends at 511.
// The check sits here so that a class with a larger id is an error only when an instruction uses
// it.
int COMPILER::ClassId(const CLASSSPEC* pClass, const QSPOS& pos) const {
    int n = anClassId[pClass->nId];
    if (n < 0 || n > 511)
        Fail(pos, std::string("class '") + pClass->pszKorean + "' has the id " + std::to_string(n) +
                      ", which no instruction word can hold (0 to 511)");
    return n;
}

// Finds a character given by its object name or by a text expression, returns its position in the
// sorted table and hands its code-page bytes back in sName. Only valid after Keywords, which
// builds index.
int COMPILER::CharacterIndex(const EXPR& e, const std::string& sMember, std::string& sName) {
    sName.clear();
    std::string sShown;
    if (e.eKind == EXPR::NAME) {
        auto o = objects.find(e.s);
        if (o != objects.end()) {
            if (o->second->pClass->nId != SCRIPT_CLASS_CHARACTER)
                Fail(e.pos, "'" + e.s + "' is not a character");
            sName = o->second->sCp949;
            sShown = e.s;
        }
    }
    // Reached for anything but a bare object name, including a constant that holds the character's
    // name as a text.
    if (sName.empty()) {
        VALUE v = Eval(e);
        if (!v.bText)
            Fail(e.pos, "the character of '" + sMember + "' must be a character's name");
        sName = v.s;
        if (!DecodeCp949Exact(sName, sShown))
            sShown = sName;
        bool bFound = false;
        // The objects map is keyed by UTF-8 names while this text is in code page 949, so the
        // declarations are searched by their encoded names.
        for (const auto& o : prog.objects)
            if (o.sCp949 == sName && o.pClass->nId == SCRIPT_CLASS_CHARACTER)
                bFound = true;
        if (!bFound)
            Fail(e.pos, "undefined name '" + sShown + "': no character of that name");
    }
    auto it = index.find(sName);
    if (it == index.end())
        Fail(e.pos, "undefined name '" + sShown + "'");
    int n = it->second;
    // The index goes into the object field of the instruction word, which ends at 1023. Positions
    // depend on the whole table, so adding unrelated names can push a character past the limit.
    if (n > 1023)
        Fail(e.pos, "the keyword table is too large for '" + sMember + "' to name '" + sShown +
                        "' (index " + std::to_string(n) + ", at most 1023)");
    return n;
}

// at: where the word and each argument were written, by their offsets in img.
void COMPILER::Member(const STMT& s, SCRIPTIMAGE& img, std::vector<QSLINE>& at) {
    const CLASSSPEC* pClass = nullptr;
    int nObject = 0;
    // The target has three forms: Class[n], a class with a single object, or a declared object.
    // The index form is tried first; it is the only one that picks an unnamed object by number.
    if (s.pIndex) {
        pClass = FindScriptClassByName(s.sTarget.c_str());
        if (!pClass)
            Fail(s.pos, "'" + s.sTarget + "' is not a class; write " + s.sTarget + "." + s.sMember +
                            " for a named object");
        long long n = EvalNumber(*s.pIndex, "an object number");
        CheckRange(s.pIndex->pos, n, 0, pClass->nObjects - 1,
                   std::string("an object of class '") + pClass->pszKorean + "'");
        nObject = static_cast<int>(n);
    } else if ((pClass = FindScriptClassByName(s.sTarget.c_str()))) {
        if (pClass->nObjects != 1)
            Fail(s.pos, std::string("class '") + s.sTarget + "' has " +
                            std::to_string(pClass->nObjects) + " objects: name one, or write " +
                            s.sTarget + "[n]");
    } else {
        auto o = objects.find(s.sTarget);
        if (o == objects.end()) {
            if (consts.count(s.sTarget))
                Fail(s.pos, "'" + s.sTarget + "' is a constant, not an object");
            Fail(s.pos, "undefined name '" + s.sTarget + "'");
        }
        pClass = o->second->pClass;
        nObject = o->second->nNumber < 0 ? 0 : o->second->nNumber;
    }

    const MEMBERSPEC* pMember = FindScriptMemberByName(pClass->nId, s.sMember.c_str());
    if (!pMember)
        Fail(s.memberPos,
             "unknown member '" + s.sMember + "' of class '" + pClass->pszKorean + "'");
    std::string sName = pMember->pszKorean;
    if (s.bAssign && !pMember->bProperty)
        Fail(s.memberPos, "'" + s.sMember + "' is a method of class '" + pClass->pszKorean +
                              "', not a property: call it with (...)");
    if (!s.bAssign && pMember->bProperty)
        Fail(s.memberPos, "'" + s.sMember + "' is a property of class '" + pClass->pszKorean +
                              "': set it with '='");
    // Must come before the loop below, which indexes s.args by the count the member calls for.
    if (static_cast<int>(s.args.size()) != pMember->nArgs)
        Fail(s.memberPos, "'" + s.sMember + "' takes " + std::to_string(pMember->nArgs) +
                              (pMember->nArgs == 1 ? " argument, " : " arguments, ") +
                              std::to_string(s.args.size()) + " given");

    // Collected apart from the word, although the word comes first in the output: a character
    // argument changes nObject, so the word is complete only after the last argument.
    SCRIPTIMAGE args;
    for (int i = 0; i < pMember->nArgs; ++i) {
        const ARGSPEC& a = pMember->aArg[i];
        const EXPR& e = *s.args[i];
        std::string sWhat = s.bAssign ? "'" + sName + "'"
                                      : "argument " + std::to_string(i + 1) + " (" + a.pszName +
                                            ") of '" + sName + "'";
        // Relative to the start of this statement. With two long arguments the word is at 0 and
        // the arguments at 4 and 8; Emit later adds the position of the statement.
        at.push_back(LineAt(4 + args.Offset(), e.pos)); // behind the word
        if (a.bCharacter) {
            // The word's object is the keyword index of the character; the text is its name.
            std::string sText;
            nObject = CharacterIndex(e, sName, sText);
            args.String(sText);
            continue;
        }
        VALUE v = Eval(e);
        if (a.bType == ARG_STRING) {
            if (!v.bText)
                Fail(e.pos, sWhat + " must be a text, not a number");
            // For a string argument nMax is a length in bytes, not a value.
            if (static_cast<long long>(v.s.size()) > a.nMax)
                Fail(e.pos, "text of " + sWhat + " is " + std::to_string(v.s.size()) +
                                " bytes in code page 949 (at most " + std::to_string(a.nMax) + ")");
            args.String(v.s);
            continue;
        }
        if (v.bText)
            Fail(e.pos, sWhat + " must be a number, not a text");
        CheckRange(e.pos, v.n, a.nMin, a.nMax, sWhat);
        if (a.bType == ARG_CHAR)
            args.Char(static_cast<int>(v.n));
        else if (a.bType == ARG_SHORT)
            args.Short(static_cast<int>(v.n));
        else
            args.Long(static_cast<DWORD>(v.n));
    }
    // Put in front so the offsets of the statement rise from 0.
    at.insert(at.begin(), LineAt(0, s.pos));
    img.Word(s.bAssign ? SCRIPT_KIND_PROPERTY : SCRIPT_KIND_METHOD, ClassId(pClass, s.pos), nObject,
             pMember->nNumber);
    img.Bytes(args.Data());
}

// Writes one typed value without consulting any member description. The ranges take both signed
// and unsigned spellings, so "char -1" and "char 255" give the same byte.
void COMPILER::RawValue(const RAWARG& r, SCRIPTIMAGE& img) {
    const EXPR& e = *r.pValue;
    VALUE v = Eval(e);
    if (r.nType == ARG_STRING) {
        if (!v.bText)
            Fail(e.pos, "string needs a text");
        if (v.s.size() > 255)
            Fail(e.pos,
                 "text is " + std::to_string(v.s.size()) + " bytes in code page 949 (at most 255)");
        img.String(v.s);
        return;
    }
    if (v.bText)
        Fail(e.pos, "a text where a number is needed");
    switch (r.nType) {
    case ARG_CHAR:
        CheckRange(e.pos, v.n, -128, 255, "char");
        img.Char(static_cast<int>(v.n));
        break;
    case ARG_SHORT:
        CheckRange(e.pos, v.n, -32768, 65535, "short");
        img.Short(static_cast<int>(v.n));
        break;
    default:
        CheckRange(e.pos, v.n, INT32_MIN, UINT32_MAX, "long");
        img.Long(static_cast<DWORD>(v.n));
    }
}

DWORD COMPILER::WordValue(const STMT& s) {
    static const char* const apszField[4] = {"the kind", "the class", "the object", "the member"};
    // The fields fill a 32-bit word exactly: 3 bits of kind, 9 of class, 10 each of object and
    // member.
    static const long long anMax[4] = {7, 511, 1023, 1023};
    int an[4];
    for (int i = 0; i < 4; ++i) {
        long long n = EvalNumber(*s.apField[i], apszField[i], i == 1);
        CheckRange(s.apField[i]->pos, n, 0, anMax[i], apszField[i]);
        an[i] = static_cast<int>(n);
    }
    return ScriptWord(an[0], an[1], an[2], an[3]);
}

// The word and its arguments go out as written; they are not compared with what the member
// expects. Nothing reaches img until all values have proved good.
void COMPILER::Word(const STMT& s, SCRIPTIMAGE& img) {
    DWORD dw = WordValue(s);
    SCRIPTIMAGE args;
    for (const auto& r : s.raw)
        RawValue(r, args);
    img.Word(dw);
    img.Bytes(args.Data());
}

// Appends one entry to the script and its positions to the line table. The offset becomes known
// only here, so this is also where the entry's table record gets its value.
void COMPILER::Emit(const ENTRYDECL& e, SCRIPTIMAGE& img) {
    // An entry whose last statement is a word of kind 1 alone ends with that word.
    bool bOwnEnd = false;
    if (!e.bBetween) {
        // Stays 0 when the header is missing or wrong, so the body is still checked after a bad
        // one.
        DWORD dwHeader = 0;
        if (e.pHeader)
            Guard([&] {
                dwHeader = WordValue(*e.pHeader);
                int nKind = SplitWord(dwHeader).nKind;
                if (nKind != SCRIPT_KIND_HEADER)
                    Fail(e.pHeader->pos, "the header word of an entry must have kind 0, not " +
                                             std::to_string(nKind));
            });
        DWORD nOffset = img.BeginEntry(e.sName, dwHeader);
        lines.push_back(LineAt(nOffset, e.pos));
        auto it = index.find(e.sName);
        auto n = named.find(e.sName);
        // An entry's value in the table is its offset, so a name(...) that states another number
        // contradicts the script and is reported rather than silently replaced.
        if (n != named.end() && n->second.r.nValue != nOffset)
            prog.Error(QSERROR{n->second.pos, "the value of entry '" + e.sShown +
                                                  "' is its offset " + std::to_string(nOffset) +
                                                  ", not " + std::to_string(n->second.r.nValue)});
        if (it != index.end())
            records[it->second].nValue = nOffset;
        if (!e.body.empty() && e.body.back().eKind == STMT::WORD && e.body.back().raw.empty())
            try {
                bOwnEnd = SplitWord(WordValue(e.body.back())).nKind == SCRIPT_KIND_END;
            } catch (const QSERROR&) {
                // reported where the statement is written
            }
    }
    for (const auto& s : e.body)
        Guard([&] {
            // Each statement is built in an image of its own. If it throws halfway, neither img
            // nor lines has been touched, and the next statement starts clean.
            SCRIPTIMAGE one;
            std::vector<QSLINE> at = {LineAt(0, s.pos)};
            if (s.eKind == STMT::MEMBER) {
                at.clear();
                Member(s, one, at);
            } else if (s.eKind == STMT::WORD) {
                Word(s, one);
            } else {
                RawValue(s.raw[0], one);
            }
            for (auto& l : at) {
                // Must happen before the bytes are appended, while img.Offset() is still the start
                // of the statement: an argument at 4 in a statement that starts at 120 becomes
                // 124.
                l.nOffset += img.Offset();
                lines.push_back(std::move(l));
            }
            img.Bytes(one.Data());
        });
    // Bytes between entries get no end word, and neither does an entry that wrote its own or is
    // marked noend.
    if (!e.bBetween && !bOwnEnd && !e.bNoEnd)
        img.End();
}

// Runs the passes in the order their data requires and fills out only when no error is left. Later
// passes run even after earlier ones failed, so their errors are reported in the same build.
bool COMPILER::Run(QSOUTPUT& out) {
    Names();
    NameRecords();
    Keywords();
    SCRIPTIMAGE img;
    for (const auto& e : prog.entries)
        Emit(e, img);
    // Has to follow the loop above, which puts the entry offsets into the records.
    std::string sKeywords = KeywordBytes();
    // Errors whose cause was already reported elsewhere carry no message.
    std::vector<QSERROR> kept;
    for (auto& e : prog.errors)
        if (!e.sMessage.empty())
            kept.push_back(e);
    prog.errors.swap(kept);
    if (!prog.errors.empty())
        return false;
    out.sObject = img.Data();
    out.sKeywords = sKeywords;
    out.lines = std::move(lines);
    return true;
}

} // namespace

// Gives the first place where s stands with a NUL behind it, or npos. That place may be the tail
// of a longer string: in a pool of "ab", NUL, "b", NUL the text "b" is found at 1, not at 3. A
// name(...) with offsets can select the later one.
size_t QsPoolOffset(const std::string& sPool, const std::string& s) {
    return sPool.find(s + '\0');
}

bool IsQsReserved(const std::string& sName) {
    for (const char* p : kapszReserved)
        if (sName == p)
            return true;
    return false;
}

// Parses the sources in the order given, compiles them as one program and returns the errors
// sorted by file, line and column. The list of files is filled in even when the build fails.
bool CompileQs(const std::vector<QSSOURCE>& sources, QSOUTPUT& out,
               std::vector<std::string>& errors) {
    PROGRAM prog;
    for (const auto& src : sources) {
        // A source that an earlier one has already included is not parsed again, nor is one listed
        // twice.
        if (!prog.included.insert(Canonical(src.sPath)).second)
            continue;
        PARSER(prog, src.sPath, src.sText).File();
    }
    // The checks run on what did parse, so one build reports both kinds of error.
    bool bOk = COMPILER(prog).Run(out);
    // Ranks files by when they were read. Keys are the addresses of the shared strings, which the
    // positions hold too, so no path is compared. An error without a file gets rank 0 and sorts
    // along with the first file.
    std::map<const std::string*, size_t> order;
    for (const auto& f : prog.files)
        order.emplace(f.get(), order.size());
    // The checks add their errors after those of the parser, and sorting mixes the two by
    // position. Being stable, it leaves errors at the same position in the order they were found.
    std::stable_sort(prog.errors.begin(), prog.errors.end(),
                     [&](const QSERROR& a, const QSERROR& b) {
                         size_t fa = order[a.pos.pFile.get()], fb = order[b.pos.pFile.get()];
                         if (fa != fb)
                             return fa < fb;
                         if (a.pos.nLine != b.pos.nLine)
                             return a.pos.nLine < b.pos.nLine;
                         return a.pos.nCol < b.pos.nCol;
                     });
    for (const auto& f : prog.files)
        out.files.push_back(*f);
    for (const auto& e : prog.errors)
        errors.push_back(FormatQsError(e));
    if (static_cast<int>(prog.errors.size()) >= kMaxErrors)
        errors.push_back("too many errors; stopped");
    return bOk && errors.empty();
}

// Reads every file before compiling any, so all unreadable ones are named together. If even one is
// missing nothing is compiled, which avoids a flood of undefined names.
bool CompileQsFiles(const std::vector<std::string>& paths, QSOUTPUT& out,
                    std::vector<std::string>& errors) {
    std::vector<QSSOURCE> sources;
    for (const auto& p : paths) {
        QSSOURCE s;
        s.sPath = p;
        std::string sReason;
        if (!ReadWhole(p, s.sText, &sReason)) {
            errors.push_back(p + ": error: cannot read the file" +
                             (sReason.empty() ? "" : ": " + sReason));
            continue;
        }
        sources.push_back(std::move(s));
    }
    if (!errors.empty())
        return false;
    return CompileQs(sources, out, errors);
}
