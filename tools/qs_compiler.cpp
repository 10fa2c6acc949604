/*
 * Compiles script source text into an object image and a matching keyword table. A Parser for each
 * file turns tokens into declarations and entries, which all gather in one shared Program; an
 * include runs a nested Parser on that same Program. When the last file has been parsed, the
 * Compiler resolves names, builds and sorts the keyword table, and then emits the entries, since
 * emitted words can hold positions in that table. Problems travel as thrown QsError values, are
 * caught around a single statement or declaration, and collect in the Program, so one run can
 * report several of them. CompileQs sorts them by place and formats them.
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

// Errors past this number are dropped by Program::Error, while parsing and checking carry on.
constexpr int kMaxErrors = 50;
// Bounds on the compiler's recursion, far beyond what a script needs: brackets, signs and
// operators within one expression; values through constants; files through includes.
constexpr int kMaxNesting = 256;
// Counts Eval calls inside one another, which can go deeper than a single expression: reading a
// constant that has no value yet evaluates its own expression within the current one.
constexpr int kMaxValueDepth = 1024;
// Counts the file at the top as well, so a chain of 200 files is accepted and the include that
// would open the 201st is refused.
constexpr int kMaxIncludeDepth = 200;

// ---- Syntax tree -------------------------------------------------------------------------

struct Expr {
    // The kind decides which fields count: NUM uses n, TEXT and NAME use s, NEG uses only pA, and
    // BIN uses cOp with both pA and pB. Brackets leave no node of their own.
    enum Kind { NUM, TEXT, NAME, NEG, BIN } eKind = NUM;
    long long n = 0;
    std::string s; // TEXT: code-page-949 bytes; NAME: UTF-8
    char cOp = 0;
    std::unique_ptr<Expr> pA, pB;
    QsPos pos;
    // Needed because a long chain such as 1+1+1 is parsed by a loop, without recursion, yet makes
    // a tree that leans ever deeper to the left. Eval walks that tree recursively, so its height
    // has to be bounded separately from the parser's nesting.
    int nDepth = 1; // levels of the tree from here down
};
using ExprPtr = std::unique_ptr<Expr>;

struct RawArg {
    int nType = ARG_CHAR;
    ExprPtr pValue;
};

// One statement of an entry, in one of three forms: a member set or called on an object, a word
// given by its four numeric fields, or a single typed value. Nothing is resolved here; names and
// ranges are checked when the Compiler emits it.
struct Stmt {
    enum Kind { MEMBER, WORD, RAW } eKind = MEMBER;
    QsPos pos;
    std::string sTarget; // MEMBER: an object or class name
    ExprPtr pIndex;      // MEMBER: Class[index]
    std::string sMember;
    QsPos memberPos;
    bool bAssign = false;
    std::vector<ExprPtr> args;
    ExprPtr apField[4];      // WORD: kind, class, object, member
    std::vector<RawArg> raw; // WORD: the arguments behind it; RAW: one argument
};

// The name is kept twice: sName is the byte form that goes into the image and the keyword table,
// sShown is the UTF-8 form used in messages.
struct EntryDecl {
    std::string sName; // code page 949
    std::string sShown;
    QsPos pos;
    std::vector<Stmt> body;
};

struct ObjectDecl {
    std::string sName; // UTF-8
    std::string sCp949;
    const CLASSSPEC* pClass = nullptr;
    ExprPtr pNumber;
    // Stays -1 until Compiler::Names has evaluated pNumber and found it in range. Later steps read
    // a negative number as 0, so that a bad declaration is reported once and not again at each
    // use.
    int nNumber = -1;
    QsPos pos;
};

// Result of an evaluation: s holds the text when bText is set, otherwise n holds the number.
struct Value {
    bool bText = false;
    long long n = 0;
    std::string s;
};

// A constant is evaluated at most once; nState remembers the outcome and also exposes a definition
// that leads back to itself.
struct ConstDecl {
    std::string sName;
    ExprPtr pValue;
    QsPos pos;
    int nState = 0; // 0 not evaluated, 1 being evaluated, 2 done, 3 failed
    Value v;
};

// Neither a constant nor an object may take one of these names, and an expression may not use one
// as a value. Otherwise a statement that begins with, say, "char" could mean either a typed value
// or an object.
const char* const kapszReserved[] = {"entry", "항목", "include", "포함", "const", "상수",
                                     "word",  "char", "short",   "long", "string"};

// Only Name tokens match, so a quoted text that spells a keyword is still a text.
bool IsWord(const QsToken& t, const char* pszA, const char* pszB = nullptr) {
    return t.eKind == QsTok::Name && (t.sText == pszA || (pszB && t.sText == pszB));
}

std::string Where(const QsPos& p) {
    return (p.pFile ? *p.pFile : std::string("<source>")) + ":" + std::to_string(p.nLine) + ":" +
           std::to_string(p.nCol);
}

// Does not return, which is why callers can go on as if the tested condition held. The exception
// is caught in Parser::File, Parser::Entry or Compiler::Guard.
[[noreturn]] void Fail(const QsPos& pos, const std::string& sMessage) {
    throw QsError{pos, sMessage};
}

// Keeps the trailing slash so that a file name can be appended directly: "a/b.qs" gives "a/", and
// "b.qs" gives an empty string, which leaves the name relative to the working directory.
std::string DirOf(const std::string& sPath) {
    size_t n = sPath.rfind('/');
    return n == std::string::npos ? std::string() : sPath.substr(0, n + 1);
}

// A folder opens for reading on some systems; it is refused as the reason "Is a directory".
bool ReadWhole(const std::string& sPath, std::string& sText, std::string* pReason = nullptr) {
    // pReason is filled in for a directory only. On other failures it stays as it was, and callers
    // then print their message without a reason.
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
    // Tests the input stream and not ss: inserting an empty file's buffer sets the fail state on
    // ss, yet an empty file is a valid source and must read as an empty text.
    return !in.bad();
}

// Gives one key for a file however its path is spelled, so that it is compiled once. A path that
// cannot be resolved, such as the label of a source held in memory, serves as its own key.
std::string Canonical(const std::string& sPath) {
    char* p = realpath(sPath.c_str(), nullptr);
    if (!p)
        return sPath;
    std::string s(p);
    // realpath allocates the result itself when its second argument is null, and the caller has to
    // release it with free.
    free(p);
    return s;
}

// ---- Parser ------------------------------------------------------------------------------

struct Program {
    // The Compiler's maps keep pointers to elements of consts and objects, so nothing may be
    // removed from them while a Compiler is in use.
    std::deque<ConstDecl> consts;
    std::deque<ObjectDecl> objects;
    std::vector<std::pair<bool, size_t>> declared; // (object?, index), in source order
    std::deque<EntryDecl> entries;
    // Keys from Canonical, covering both the sources handed in and the files they include.
    std::set<std::string> included;
    // Positions refer to these strings by pointer, and CompileQs orders errors by looking the same
    // pointers up, so each parsed file must have exactly one string here.
    std::vector<std::shared_ptr<const std::string>> files; // in the order they were read
    std::vector<QsError> errors;
    int nIncludeDepth = 1; // files being read, one inside the other

    void Error(const QsError& e) {
        if (static_cast<int>(errors.size()) < kMaxErrors)
            errors.push_back(e);
    }
};

// Recursive-descent parser for one file. It checks form and the choice of new names, but not
// whether a name used in an expression exists, because the definition may come later or in another
// file.
class Parser {
  public:
    // Register has to run before the lexer is built, since the lexer receives the very string that
    // was stored in prog.files. It is static because it is called while the Parser is still being
    // constructed.
    Parser(Program& prog, const std::string& sPath, const std::string& sText)
        : prog(prog), sPath(sPath), lex(Register(prog, sPath), sText) {}

    void File() {
        for (;;) {
            try {
                // Peek stands inside the try because reading a token can itself throw; such an
                // error is recorded and skipped like one from TopLevel.
                if (lex.Peek().eKind == QsTok::End)
                    return;
                TopLevel();
            } catch (const QsError& e) {
                prog.Error(e);
                if (!Recover(false))
                    return;
            }
        }
    }

  private:
    static std::shared_ptr<const std::string> Register(Program& prog, const std::string& sPath) {
        prog.files.push_back(std::make_shared<const std::string>(sPath));
        return prog.files.back();
    }

    // Skips to the end of the broken statement: past its ';', or up to a '}' (which is left for
    // the entry when bInEntry). The lexer moves past whatever it reports, so this ends. False at
    // the end of the file.
    bool Recover(bool bInEntry) {
        for (;;) {
            try {
                const QsToken& t = lex.Peek();
                if (t.eKind == QsTok::End)
                    return false;
                if (t.Is(";")) {
                    lex.Next();
                    return true;
                }
                if (t.Is("}")) {
                    if (!bInEntry)
                        lex.Next();
                    return true;
                }
                lex.Next();
            } catch (const QsError& e) {
                // An unreadable token met while skipping is recorded as well, and the search for
                // the end of the statement goes on instead of leaving the function by exception.
                prog.Error(e);
            }
        }
    }

    // Tokens that do not match are left in place, so recovery sees a '}' that ends an entry.
    QsToken Expect(const char* pszPunct) {
        const QsToken& t = lex.Peek();
        if (!t.Is(pszPunct))
            Fail(t.pos, std::string("expected '") + pszPunct + "'" + Found(t));
        return lex.Next();
    }

    static std::string Found(const QsToken& t) {
        switch (t.eKind) {
        case QsTok::End:
            return " at the end of the file";
        case QsTok::Name:
            return ", found '" + t.sText + "'";
        case QsTok::Number:
            return ", found the number " + t.sText;
        case QsTok::Text:
            return ", found a text";
        default:
            return ", found '" + t.sText + "'";
        }
    }

    QsToken ExpectName(const char* pszWhat) {
        const QsToken& t = lex.Peek();
        if (t.eKind != QsTok::Name)
            Fail(t.pos, std::string("expected ") + pszWhat + Found(t));
        return lex.Next();
    }

    // Keeps new names apart from keywords and class names, so that the first token of a line
    // settles what it is. Clashes between two declared names are left to Compiler::Names, which
    // sees all files together.
    void CheckNewName(const QsToken& t) {
        if (IsQsReserved(t.sText))
            Fail(t.pos, "'" + t.sText + "' is a reserved word");
        if (FindScriptClassByName(t.sText.c_str()))
            Fail(t.pos, "'" + t.sText + "' is a class name");
    }

    void TopLevel() {
        QsToken t = lex.Next();
        if (IsWord(t, "include", "포함")) {
            QsToken f = lex.Next();
            if (f.eKind != QsTok::Text)
                Fail(f.pos, "expected the file name as a text" + Found(f));
            Expect(";");
            Include(f);
        } else if (IsWord(t, "const", "상수")) {
            QsToken n = ExpectName("a constant name");
            CheckNewName(n);
            Expect("=");
            ConstDecl c;
            c.sName = n.sText;
            c.pos = n.pos;
            c.pValue = Expression();
            Expect(";");
            // The index is taken before the push, so it is the position the new constant is about
            // to have. Objects are recorded in the same way below.
            prog.declared.push_back({false, prog.consts.size()});
            prog.consts.push_back(std::move(c));
        } else if (IsWord(t, "entry", "항목")) {
            Entry();
        } else if (const CLASSSPEC* pClass =
                       t.eKind == QsTok::Name ? FindScriptClassByName(t.sText.c_str()) : nullptr) {
            if (lex.Peek().Is(".") || lex.Peek().Is("["))
                Fail(t.pos, "statements stand inside an entry");
            QsToken n = ExpectName("an object name");
            CheckNewName(n);
            // Such a class is addressed by its own name, with object number 0, so a declared name
            // for its object is refused.
            if (pClass->nObjects == 1)
                Fail(t.pos,
                     "class '" + t.sText + "' has a single object, named by the class itself");
            Expect("=");
            ObjectDecl o;
            o.sName = n.sText;
            o.pClass = pClass;
            o.pos = n.pos;
            // Encoded here, while the name's position is at hand, because the keyword table is
            // keyed by the code page 949 bytes.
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

    void Include(const QsToken& f) {
        std::string sName;
        // File names are written in UTF-8 like the rest of the source; the token holds them in
        // code page 949, so they are turned back for the file system.
        if (!DecodeCp949Exact(f.sText, sName))
            Fail(f.pos, "bad include file name");
        // A relative name starts from the folder of the file that holds the include, not from the
        // working directory: "b.qs" included by "x/a.qs" opens "x/b.qs".
        std::string sFull = !sName.empty() && sName[0] == '/' ? sName : DirOf(sPath) + sName;
        std::string sText, sReason;
        if (!ReadWhole(sFull, sText, &sReason))
            Fail(f.pos, "cannot read the include file '" + sName + "'" +
                            (sReason.empty() ? "" : ": " + sReason));
        std::string sKey = Canonical(sFull);
        // The key is inserted before the file is parsed, so a file that includes itself, or two
        // that include each other, come to an end here: the second visit finds the key and does
        // nothing.
        if (!prog.included.insert(sKey).second)
            return;
        if (prog.nIncludeDepth >= kMaxIncludeDepth)
            Fail(f.pos, "includes nested too deeply (more than " +
                            std::to_string(kMaxIncludeDepth) + " files)");
        ++prog.nIncludeDepth;
        // The nested parser adds to the same Program, so the included declarations take their
        // place in source order right where the include stands. Its File call records the QsErrors
        // of that file itself, and the count goes down again afterwards.
        Parser(prog, sFull, sText).File();
        --prog.nIncludeDepth;
    }

    // Parses a name and the statements in braces. A bad name or a missing '{' throws out to File,
    // but once the body is open, errors are handled here, so one broken statement does not cost
    // the rest of the entry.
    void Entry() {
        QsToken n = lex.EntryName();
        EntryDecl e;
        e.pos = n.pos;
        // A quoted name is already in code page 949 and is decoded just for messages; a bare name
        // is UTF-8 and goes the other way. Only the encoding of a bare name can fail the entry
        // here.
        if (n.eKind == QsTok::Text) {
            e.sName = n.sText;
            DecodeCp949Exact(n.sText, e.sShown);
        } else {
            e.sShown = n.sText;
            if (!EncodeCp949(n.sText, e.sName))
                Fail(n.pos, "entry name not encodable in code page 949: '" + n.sText + "'");
        }
        if (e.sName.empty())
            Fail(n.pos, "empty entry name");
        // The limit is on bytes, not characters: a Korean syllable takes two bytes in this code
        // page, so 127 of them (254 bytes) fit and 128 do not.
        if (e.sName.size() > 255)
            Fail(n.pos, "entry name is " + std::to_string(e.sName.size()) +
                            " bytes in code page 949 (at most 255)");
        if (e.sName.find('\0') != std::string::npos)
            Fail(n.pos, "entry name holds a NUL byte");
        Expect("{");
        for (;;) {
            try {
                const QsToken& t = lex.Peek();
                if (t.Is("}")) {
                    lex.Next();
                    break;
                }
                if (t.eKind == QsTok::End) {
                    prog.Error(QsError{e.pos, "entry '" + e.sShown + "' is not closed with '}'"});
                    break;
                }
                e.body.push_back(Statement());
            } catch (const QsError& err) {
                prog.Error(err);
                if (!Recover(true)) {
                    prog.Error(QsError{e.pos, "entry '" + e.sShown + "' is not closed with '}'"});
                    break;
                }
            }
        }
        // The entry is kept even when statements were dropped or the '}' is missing, so its name
        // stays known and the statements that did parse are still checked.
        prog.entries.push_back(std::move(e));
    }

    // Returns -1 for any other token, and callers use that to tell whether a typed value begins
    // here. It does not consume the token.
    static int RawType(const QsToken& t) {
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

    // The caller must have seen a type word with RawType first; the token is taken here without
    // another check.
    RawArg Raw() {
        QsToken t = lex.Next();
        RawArg r;
        r.nType = RawType(t);
        r.pValue = Expression();
        return r;
    }

    // Chooses the form by the first word: "word", then a type word, and anything else has to be a
    // name that starts a member access. It throws at the first mismatch and leaves the skipping to
    // Entry.
    Stmt Statement() {
        Stmt s;
        QsToken t = lex.Next();
        s.pos = t.pos;
        if (IsWord(t, "word")) {
            s.eKind = Stmt::WORD;
            Expect("(");
            for (int i = 0; i < 4; ++i) {
                if (i)
                    Expect(",");
                s.apField[i] = Expression();
            }
            Expect(")");
            // The typed arguments are optional, and each one names its own type, as in: word(1, 2,
            // 3, 4) char 5, short 6;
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
            s.eKind = Stmt::RAW;
            RawArg r;
            r.nType = RawType(t);
            r.pValue = Expression();
            // Exactly one value is stored; Compiler::Emit relies on that when it reads raw[0].
            s.raw.push_back(std::move(r));
            Expect(";");
            return s;
        }
        if (t.eKind != QsTok::Name)
            Fail(t.pos, "expected a statement" + Found(t));
        s.eKind = Stmt::MEMBER;
        s.sTarget = t.sText;
        if (lex.Peek().Is("[")) {
            lex.Next();
            s.pIndex = Expression();
            Expect("]");
        }
        Expect(".");
        QsToken m = ExpectName("a member name");
        s.sMember = m.sText;
        s.memberPos = m.pos;
        // Looks before taking the token, so that a ';' or '}' standing here is still there for
        // Recover.
        if (!lex.Peek().Is("=") && !lex.Peek().Is("("))
            Fail(lex.Peek().pos, "expected '=' or '(' after the member" + Found(lex.Peek()));
        QsToken op = lex.Next();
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
    class Level {
      public:
        // Expression and Unary share this counter, because both brackets and signs make the parser
        // recurse. In -(1) the outer expression is level 1, the sign level 2 and the bracketed
        // expression level 3.
        Level(Parser& parser, const QsPos& pos) : n(parser.nNesting) {
            if (++n > kMaxNesting) {
                // The destructor does not run when a constructor throws, so the count has to be
                // taken back by hand; otherwise later expressions in the file would start with too
                // little room.
                --n;
                Fail(pos, TooDeep());
            }
        }
        ~Level() { --n; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

      private:
        int& n;
    };

    static std::string TooDeep() {
        return "expression nested too deeply (more than " + std::to_string(kMaxNesting) +
               " levels)";
    }

    // Lowest precedence: sums of terms. The loop joins operators from the left, so 10-4-3 becomes
    // (10-4)-3 and gives 3.
    ExprPtr Expression() {
        Level level(*this, lex.Peek().pos);
        ExprPtr a = Term();
        while (lex.Peek().Is("+") || lex.Peek().Is("-")) {
            QsToken op = lex.Next();
            a = Binary(op, std::move(a), Term());
        }
        return a;
    }

    ExprPtr Term() {
        ExprPtr a = Unary();
        while (lex.Peek().Is("*") || lex.Peek().Is("/") || lex.Peek().Is("%")) {
            QsToken op = lex.Next();
            a = Binary(op, std::move(a), Unary());
        }
        return a;
    }

    static ExprPtr Binary(const QsToken& op, ExprPtr a, ExprPtr b) {
        auto e = std::make_unique<Expr>();
        e->eKind = Expr::BIN;
        e->cOp = op.sText[0];
        e->pos = op.pos;
        e->nDepth = 1 + std::max(a->nDepth, b->nDepth);
        // A chain of n plain numbers has depth n, so 256 of them joined by '+' are accepted and
        // the 257th fails here, although the parser itself never nested.
        if (e->nDepth > kMaxNesting)
            Fail(e->pos, TooDeep());
        e->pA = std::move(a);
        e->pB = std::move(b);
        return e;
    }

    // A sign binds tighter than '*', so -2*3 is read as (-2)*3. A plus sign adds no node, which
    // means that +"text" passes as the text itself.
    ExprPtr Unary() {
        if (lex.Peek().Is("-") || lex.Peek().Is("+")) {
            Level level(*this, lex.Peek().pos);
            QsToken op = lex.Next();
            ExprPtr a = Unary();
            if (op.Is("+"))
                return a;
            auto e = std::make_unique<Expr>();
            e->eKind = Expr::NEG;
            e->pos = op.pos;
            e->nDepth = 1 + a->nDepth;
            e->pA = std::move(a);
            return e;
        }
        return Primary();
    }

    ExprPtr Primary() {
        const QsToken& p = lex.Peek();
        // These tokens are refused before being consumed. If "A.b = ;" lost its ';' here, Recover
        // would run on to the next one and swallow a sound statement.
        if (p.eKind == QsTok::End || p.Is(";") || p.Is("}") || p.Is(")") || p.Is(","))
            Fail(p.pos, "expected a value" + Found(p));
        QsToken t = lex.Next();
        auto e = std::make_unique<Expr>();
        e->pos = t.pos;
        if (t.eKind == QsTok::Number) {
            e->eKind = Expr::NUM;
            e->n = t.nValue;
        } else if (t.eKind == QsTok::Text) {
            e->eKind = Expr::TEXT;
            e->s = t.sText;
            // Texts that stand side by side join into one, so "ab" "cd" is the text "abcd".
            while (lex.Peek().eKind == QsTok::Text)
                e->s += lex.Next().sText;
        } else if (t.eKind == QsTok::Name) {
            if (IsQsReserved(t.sText))
                Fail(t.pos, "'" + t.sText + "' is a reserved word");
            e->eKind = Expr::NAME;
            e->s = t.sText;
        } else if (t.Is("(")) {
            // The node made above is replaced by the inner expression, so the value also takes
            // that expression's position in messages.
            e = Expression();
            Expect(")");
        } else {
            Fail(t.pos, "expected a value" + Found(t));
        }
        return e;
    }

    Program& prog;
    std::string sPath;
    QsLexer lex;
    int nNesting = 0;
};

// ---- Checking and code generation --------------------------------------------------------

class Compiler {
  public:
    explicit Compiler(Program& prog) : prog(prog) {}

    bool Run(QSOUTPUT& out);

  private:
    // Runs one unit of checking and records its error, so the loop around it goes on with the next
    // declaration or statement.
    void Guard(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const QsError& e) {
            prog.Error(e);
        }
    }

    Value Eval(const Expr& e, bool bClassNames = false);
    Value EvalHere(const Expr& e, bool bClassNames);
    long long EvalNumber(const Expr& e, const std::string& sWhat, bool bClassNames = false);
    Value ConstValue(ConstDecl& c);
    void Names();
    void Keywords();
    void Emit(const EntryDecl& e, ScriptImage& img);
    void Member(const Stmt& s, ScriptImage& img);
    void Word(const Stmt& s, ScriptImage& img);
    void RawValue(const RawArg& r, ScriptImage& img);
    int CharacterIndex(const Expr& e, const std::string& sMember, std::string& sName);

    Program& prog;
    std::map<std::string, ConstDecl*> consts;
    std::map<std::string, ObjectDecl*> objects;
    std::vector<KWIRECORD> records;
    // Holds positions in records, so nothing may be inserted or reordered there once Keywords has
    // filled this map.
    std::map<std::string, int> index; // code-page-949 name -> index in the sorted table
    int nValueDepth = 0;              // Eval calls under way, one inside the other
};

// Evaluates on first use, which lets a constant refer to one defined further down. With A = B and
// B = A, evaluating A reaches B and then A again in state 1; the error is thrown there, and both
// end up in state 3.
Value Compiler::ConstValue(ConstDecl& c) {
    if (c.nState == 2)
        return c.v;
    if (c.nState == 1)
        Fail(c.pos, "constant '" + c.sName + "' is defined through itself");
    if (c.nState == 3)
        throw QsError{c.pos, ""}; // already reported where it was defined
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

// Wraps EvalHere to keep the depth count right on both ways out. Errors are caught per statement
// and the same Compiler carries on, so a count left too high would make later values fail.
Value Compiler::Eval(const Expr& e, bool bClassNames) {
    if (nValueDepth >= kMaxValueDepth)
        Fail(e.pos, "value nested too deeply through constants (more than " +
                        std::to_string(kMaxValueDepth) + " levels)");
    ++nValueDepth;
    try {
        Value v = EvalHere(e, bClassNames);
        --nValueDepth;
        return v;
    } catch (...) {
        --nValueDepth;
        throw;
    }
}

// Computes one node and goes back through Eval for its operands. bClassNames is not passed down,
// so a class name counts as a number only when it is the whole expression: a sum with a class name
// in it is refused.
Value Compiler::EvalHere(const Expr& e, bool bClassNames) {
    Value v;
    switch (e.eKind) {
    case Expr::NUM:
        v.n = e.n;
        return v;
    case Expr::TEXT:
        v.bText = true;
        v.s = e.s;
        return v;
    case Expr::NAME: {
        auto c = consts.find(e.s);
        if (c != consts.end())
            return ConstValue(*c->second);
        if (bClassNames)
            if (const CLASSSPEC* pClass = FindScriptClassByName(e.s.c_str())) {
                v.n = pClass->nId;
                return v;
            }
        // Names the common mistake separately: the word is known, but it stands for an object or
        // class where a value is wanted.
        if (objects.count(e.s) || FindScriptClassByName(e.s.c_str()))
            Fail(e.pos, "'" + e.s + "' is an object, not a value");
        Fail(e.pos, "undefined name '" + e.s + "'");
    }
    case Expr::NEG: {
        Value a = Eval(*e.pA);
        if (a.bText)
            Fail(e.pos, "'-' needs a number");
        v.n = -a.n;
        return v;
    }
    case Expr::BIN: {
        Value a = Eval(*e.pA), b = Eval(*e.pB);
        if (a.bText || b.bText) {
            if (e.cOp == '+' && a.bText && b.bText) {
                v.bText = true;
                v.s = a.s + b.s;
                return v;
            }
            Fail(e.pos, std::string("'") + e.cOp + "' needs numbers");
        }
        // The product of two long long values may not fit in 64 bits, so it is formed in a wider
        // type and the limit below is tested before narrowing.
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
            // Both follow C++ integer rules and cut toward zero: -7/2 gives -3 and -7%2 gives -1.
            r = e.cOp == '/' ? a.n / b.n : a.n % b.n;
        }
        if (r > 0xFFFFFFFFFFLL || r < -0xFFFFFFFFFFLL)
            Fail(e.pos, "value too large");
        v.n = static_cast<long long>(r);
        return v;
    }
    }
    return v;
}

long long Compiler::EvalNumber(const Expr& e, const std::string& sWhat, bool bClassNames) {
    Value v = Eval(e, bClassNames);
    if (v.bText)
        Fail(e.pos, sWhat + " must be a number, not a text");
    return v.n;
}

// Both bounds are inclusive. The value is still a long long here, so callers test it before they
// narrow it.
void CheckRange(const QsPos& pos, long long n, long long nMin, long long nMax,
                const std::string& sWhat) {
    if (n < nMin || n > nMax)
        Fail(pos, "value " + std::to_string(n) + " out of range for " + sWhat + " (" +
                      std::to_string(nMin) + " to " + std::to_string(nMax) + ")");
}

// Works in three passes: enter the declared names, evaluate the constants, then evaluate the
// object numbers. Since all names are entered first, a value may use a constant that is declared
// later or in another file.
void Compiler::Names() {
    std::map<std::string, QsPos> seen;
    auto declare = [&](const std::string& sName, const QsPos& pos, const char* pszWhat) {
        auto it = seen.find(sName);
        if (it != seen.end())
            Fail(pos, std::string("duplicate ") + pszWhat + " '" + sName + "' (first defined at " +
                          Where(it->second) + ")");
        seen.emplace(sName, pos);
    };
    // Follows source order across constants and objects together, so of two equal names the
    // earlier keeps its place in the maps and the later one is reported.
    for (const auto& d : prog.declared)
        Guard([&] {
            if (d.first) {
                ObjectDecl& o = prog.objects[d.second];
                declare(o.sName, o.pos, "name");
                objects[o.sName] = &o;
            } else {
                ConstDecl& c = prog.consts[d.second];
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

// Gathers classes, objects and entries into one table, where a name may occur once whatever its
// kind. The comparison uses code page 949 bytes, the form in which the names are stored.
void Compiler::Keywords() {
    std::map<std::string, std::pair<QsPos, bool>> seen; // name -> where, whether an entry
    for (const auto& c : gaScriptClass) {
        KWIRECORD r;
        r.sName = c.pszCp949;
        r.nClass = static_cast<short>(c.nId);
        r.bTag = KWI_TAG_CLASS;
        records.push_back(r);
        seen.emplace(r.sName, std::make_pair(QsPos(), false));
    }
    auto add = [&](const KWIRECORD& r, const std::string& sShown, const QsPos& pos, bool bEntry) {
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
            auto it = objects.find(o.sName);
            // The map points at the first declaration of a name, so comparing addresses tells a
            // repeated one apart.
            if (it == objects.end() || it->second != &o)
                return; // a second declaration, already reported
            KWIRECORD r;
            r.sName = o.sCp949;
            r.nClass = static_cast<short>(o.pClass->nId);
            r.nValue = static_cast<DWORD>(o.nNumber < 0 ? 0 : o.nNumber);
            r.bTag = KWI_TAG_OBJECT;
            add(r, o.sName, o.pos, false);
        });
    for (const auto& e : prog.entries)
        Guard([&] {
            KWIRECORD r;
            r.sName = e.sName;
            // The value of an entry is not known yet; Emit fills it in with the entry's offset.
            r.bTag = KWI_TAG_ENTRY;
            add(r, e.sShown, e.pos, true);
        });
    // Positions count only after sorting, and CharacterIndex writes them into the code, so every
    // name has to be in the table before the first entry is emitted.
    SortKwiRecords(records);
    for (size_t i = 0; i < records.size(); ++i)
        index[records[i].sName] = static_cast<int>(i);
}

// Finds a character's position in the keyword table, which is not its object number, and hands
// back its name through sName. The argument may be a declared object, or any expression that gives
// the name as text, such as a text constant.
int Compiler::CharacterIndex(const Expr& e, const std::string& sMember, std::string& sName) {
    sName.clear();
    std::string sShown;
    if (e.eKind == Expr::NAME) {
        auto o = objects.find(e.s);
        if (o != objects.end()) {
            if (o->second->pClass->nId != SCRIPT_CLASS_CHARACTER)
                Fail(e.pos, "'" + e.s + "' is not a character");
            sName = o->second->sCp949;
            sShown = e.s;
        }
    }
    if (sName.empty()) {
        Value v = Eval(e);
        if (!v.bText)
            Fail(e.pos, "the character of '" + sMember + "' must be a character's name");
        sName = v.s;
        if (!DecodeCp949Exact(sName, sShown))
            sShown = sName;
        bool bFound = false;
        // A name can be in the table as a class, an entry or another kind of object, so finding it
        // in the index alone would not show that it is a character.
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
    // The same upper limit that Word sets for an object field. A table with more than 1024 names
    // can still be built, as long as no character used this way sits beyond position 1023.
    if (n > 1023)
        Fail(e.pos, "the keyword table is too large for '" + sMember + "' to name '" + sShown +
                        "' (index " + std::to_string(n) + ", at most 1023)");
    return n;
}

// Resolves the target, then the member, then each argument, and writes nothing to img until all of
// them have passed. The target is either Class[n], a class with a single object, or a declared
// object.
void Compiler::Member(const Stmt& s, ScriptImage& img) {
    const CLASSSPEC* pClass = nullptr;
    int nObject = 0;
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
        // Without an index the object number stays 0, which is unambiguous only if the class has
        // one object.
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
    if (static_cast<int>(s.args.size()) != pMember->nArgs)
        Fail(s.memberPos, "'" + s.sMember + "' takes " + std::to_string(pMember->nArgs) +
                              (pMember->nArgs == 1 ? " argument, " : " arguments, ") +
                              std::to_string(s.args.size()) + " given");

    // Arguments are collected apart because they follow the word in the image, while the word's
    // object number may be settled only by a character argument among them.
    ScriptImage args;
    for (int i = 0; i < pMember->nArgs; ++i) {
        const ARGSPEC& a = pMember->aArg[i];
        const Expr& e = *s.args[i];
        std::string sWhat = s.bAssign ? "'" + sName + "'"
                                      : "argument " + std::to_string(i + 1) + " (" + a.pszName +
                                            ") of '" + sName + "'";
        if (a.bCharacter) {
            // The word's object is the keyword index of the character; the text is its name.
            std::string sText;
            nObject = CharacterIndex(e, sName, sText);
            args.String(sText);
            continue;
        }
        Value v = Eval(e);
        if (a.bType == ARG_STRING) {
            if (!v.bText)
                Fail(e.pos, sWhat + " must be a text, not a number");
            // For a text argument nMax bounds the length in bytes; for a number it bounds the
            // value.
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
    img.Word(s.bAssign ? SCRIPT_KIND_PROPERTY : SCRIPT_KIND_METHOD, pClass->nId, nObject,
             pMember->nNumber);
    img.Bytes(args.Data());
}

// Writes a value by its type word alone, with no member to set tighter limits.
void Compiler::RawValue(const RawArg& r, ScriptImage& img) {
    const Expr& e = *r.pValue;
    Value v = Eval(e);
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
        // The ranges for char, short and long take in both the signed and the unsigned reading, so
        // a script may write either -1 or 255 for a char.
        CheckRange(e.pos, v.n, -128, 255, "char");
        img.Char(static_cast<int>(v.n));
        break;
    case ARG_SHORT:
        CheckRange(e.pos, v.n, -32768, 65535, "short");
        img.Short(static_cast<int>(v.n));
        break;
    default:
        CheckRange(e.pos, v.n, INT32_MIN, UINT32_MAX, "long");
        // The conversion wraps modulo 2^32, so -1 and 4294967295 are stored alike.
        img.Long(static_cast<DWORD>(v.n));
    }
}

// Emits a word from four plain numbers, without checking that such a class, object or member
// exists; only the range of each field is tested.
void Compiler::Word(const Stmt& s, ScriptImage& img) {
    static const char* const apszField[4] = {"the kind", "the class", "the object", "the member"};
    static const long long anMax[4] = {7, 511, 1023, 1023};
    int an[4];
    for (int i = 0; i < 4; ++i) {
        // Only the second field accepts a class name, which then stands for the class number.
        long long n = EvalNumber(*s.apField[i], apszField[i], i == 1);
        CheckRange(s.apField[i]->pos, n, 0, anMax[i], apszField[i]);
        an[i] = static_cast<int>(n);
    }
    ScriptImage args;
    for (const auto& r : s.raw)
        RawValue(r, args);
    img.Word(an[0], an[1], an[2], an[3]);
    img.Bytes(args.Data());
}

// Emits one entry and records where it starts. A second entry of the same name would overwrite
// that offset, but Keywords has already reported the duplicate, and Run then gives no output.
void Compiler::Emit(const EntryDecl& e, ScriptImage& img) {
    DWORD nOffset = img.BeginEntry(e.sName);
    auto it = index.find(e.sName);
    if (it != index.end())
        records[it->second].nValue = nOffset;
    for (const auto& s : e.body)
        Guard([&] {
            // Each statement is built in an image of its own and appended when complete, so one
            // that fails leaves no part of itself in img.
            ScriptImage one;
            if (s.eKind == Stmt::MEMBER)
                Member(s, one);
            else if (s.eKind == Stmt::WORD)
                Word(s, one);
            else
                RawValue(s.raw[0], one);
            img.Bytes(one.Data());
        });
    img.End();
}

// Emits even when earlier steps found errors, so that mistakes inside entries are reported in the
// same run. The output fields are set only if no error remains.
bool Compiler::Run(QSOUTPUT& out) {
    Names();
    Keywords();
    ScriptImage img;
    for (const auto& e : prog.entries)
        Emit(e, img);
    // Errors whose cause was already reported elsewhere carry no message.
    std::vector<QsError> kept;
    for (auto& e : prog.errors)
        if (!e.sMessage.empty())
            kept.push_back(e);
    prog.errors.swap(kept);
    if (!prog.errors.empty())
        return false;
    out.sObject = img.Data();
    // Has to come after all entries are emitted, since Emit writes their offsets into the records.
    out.sKeywords = KwiFileBytes(records);
    return true;
}

} // namespace

bool IsQsReserved(const std::string& sName) {
    for (const char* p : kapszReserved)
        if (sName == p)
            return true;
    return false;
}

// Compiles the sources as one program, so names are shared among them. Messages are appended to
// errors, which should be empty on entry: the result is true only if it is empty at the end. The
// list of files read is filled in on failure too.
bool CompileQs(const std::vector<QSSOURCE>& sources, QSOUTPUT& out,
               std::vector<std::string>& errors) {
    Program prog;
    for (const auto& src : sources) {
        // Skips a source that was given twice or that an earlier one has already included.
        if (!prog.included.insert(Canonical(src.sPath)).second)
            continue;
        Parser(prog, src.sPath, src.sText).File();
    }
    // The checks run on what did parse, so one build reports both kinds of error.
    bool bOk = Compiler(prog).Run(out);
    // Numbers the files in the order they were read, so messages are grouped by file in that order
    // and not by path name.
    std::map<const std::string*, size_t> order;
    for (const auto& f : prog.files)
        order.emplace(f.get(), order.size());
    // Parse errors come before check errors in the list, so sorting by place mixes the two into
    // reading order. A stable sort keeps errors at the same place in the order they were found.
    std::stable_sort(prog.errors.begin(), prog.errors.end(),
                     [&](const QsError& a, const QsError& b) {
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

// Reads all the files before compiling any, so every unreadable path is reported at once. One such
// path stops the build, since the missing names would only cause misleading errors elsewhere.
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
