#include "tools/qs_disasm.h"

#include "platform/files.h"
#include "script/kwi.h"
#include "script/members.h"
#include "tools/kwi_writer.h"
#include "tools/qs_compiler.h"
#include "tools/qs_object.h"
#include "tools/qs_text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

// The two numbers are not interchangeable. Most words carry nNumber, the object's number within
// its class, but a word whose member takes a character argument carries nIndex, the object's row
// in the keyword table.
struct NAMEDOBJECT {
    std::string sName; // UTF-8
    const CLASSSPEC* pClass;
    int nNumber;
    int nIndex; // in the keyword table
};

struct ENTRYSPAN {
    std::string sName; // code page 949
    DWORD nStart;
    size_t nRecord; // in the keyword table
    DWORD nLimit;   // where the next entry printed as one begins, or the end of the file
    bool bRaw;      // its header and name do not fit before nLimit: printed as bytes
};

// One decoded argument.
struct ARGVALUE {
    // Decides which field holds the value: sText for ARG_STRING, as code page 949 bytes without
    // the length byte, and nValue for the number types.
    BYTE bType;
    long nValue;
    std::string sText;
};

// Binary mode keeps line-end bytes unchanged, which the exact comparisons need. A file that cannot
// be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

DWORD Le32(const std::string& s, size_t p) {
    DWORD dw = 0;
    for (int i = 3; i >= 0; --i)
        dw = (dw << 8) | static_cast<BYTE>(s[p + i]);
    return dw;
}

// Tells whether a source could declare an object under this UTF-8 name. It steps by whole
// characters, and a length of 0 from Utf8CharLength rejects the name.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || IsQsReserved(s) || FindScriptClassByName(s.c_str()))
        return false;
    for (size_t i = 0; i < s.size();) {
        int n = Utf8CharLength(s, i);
        if (n == 0)
            return false;
        std::string c = s.substr(i, n);
        if (i == 0 ? !IsNameStart(c) : !IsNameChar(c))
            return false;
        i += n;
    }
    return true;
}

bool IsBareEntryName(const std::string& s) {
    if (s.empty() || IsQsReserved(s))
        return false;
    for (size_t i = 0; i < s.size();) {
        int n = Utf8CharLength(s, i);
        if (n == 0)
            return false;
        std::string c = s.substr(i, n);
        if (!IsNameChar(c) && c != ".")
            return false;
        i += n;
    }
    return true;
}

std::string Shown(const std::string& sCp949) {
    std::string s;
    return DecodeCp949Exact(sCp949, s) ? s : sCp949;
}

std::string WordText(const WORDFIELDS& f, const std::string& sClass) {
    return "word(" + std::to_string(f.nKind) + ", " + sClass + ", " + std::to_string(f.nObject) +
           ", " + std::to_string(f.nMember) + ")";
}

// Bytes as the words and bytes they make, one statement a line.
void RawLines(const std::string& s, const char* pszIndent, std::string& sOut) {
    size_t i = 0;
    for (; i + 4 <= s.size(); i += 4)
        sOut += pszIndent + ("long " + std::to_string(Le32(s, i)) + ";\n");
    for (; i < s.size(); ++i)
        sOut += pszIndent + ("char " + std::to_string(static_cast<BYTE>(s[i])) + ";\n");
}

class DISASSEMBLER {
  public:
    DISASSEMBLER(const std::string& sDir) : sDir(sDir) {}
    bool Run(std::string& sSource, std::string& sError);

  private:
    bool Keywords(std::string& sError);
    // Finds the entries among the records; refuses an entry the game cannot run.
    bool Classify(std::string& sError);
    void Records(std::string& sOut);
    // Prints the entry at e.nStart: its statements up to its end word, as far as they lie before
    // nLimit (where the next entry begins); an entry whose reading goes on past nLimit is printed
    // up to nLimit and has no end word of its own.
    void Entry(const ENTRYSPAN& e, DWORD& nNext, std::string& sOut);
    // One word at p and the arguments the classes of its id read, as the game reads them;
    // false when they do not fit in the file. q is where the next word begins.
    bool Step(DWORD p, WORDFIELDS& f, std::vector<const CLASSSPEC*>& classes,
              std::vector<ARGVALUE>& args, DWORD& q) const;
    // Where the run of an entry that the game found at nStart ends, or 0 when it reaches the end
    // of the file before its end word.
    DWORD RunEnd(DWORD nStart, size_t nName) const;
    // Reads the arguments a member takes; false when they do not fit in the file.
    bool ReadArgs(const MEMBERSPEC* pMember, DWORD& p, std::vector<ARGVALUE>& out) const;
    std::string Target(const CLASSSPEC* pClass, int nObject) const;
    std::string Named(const WORDFIELDS& f, const CLASSSPEC* pClass, const MEMBERSPEC* pMember,
                      const std::vector<ARGVALUE>& args) const;
    // The classes a word of this class id goes to, in the order the game dispatches it.
    std::vector<const CLASSSPEC*> ClassesOf(int nId) const;
    std::string ClassText(int nId) const;
    static std::string RawArgs(const std::vector<ARGVALUE>& args);
    static void Between(const std::string& s, std::string& sOut);
    DWORD Word(DWORD p) const { return Le32(sObject, p); }
    // Whether the record's value points at a stored copy of its name behind a word.
    bool PointsAtItsName(const KWIRECORD& r) const {
        DWORD v = r.nValue;
        DWORD nSize = static_cast<DWORD>(sObject.size());
        return v < nSize && nSize - v >= 5 + r.sName.size() &&
               static_cast<BYTE>(sObject[v + 4]) == r.sName.size() &&
               sObject.compare(v + 5, r.sName.size(), r.sName) == 0;
    }
    // Whether the record's strings stand where a source's pool(...) places them by itself.
    bool PlacedByThePool(size_t i) const {
        const KWIRECORD& r = records[i];
        return !bOwnPool || (anAt[i][0] == QsPoolOffset(sPool, r.sName) &&
                             anAt[i][1] == QsPoolOffset(sPool, r.sAux1) &&
                             anAt[i][2] == QsPoolOffset(sPool, r.sAux2));
    }

    std::string sDir;
    std::string sKwiPath, sObjectPath;
    std::string sKeywords, sObject;
    std::vector<KWIRECORD> records;
    std::vector<std::array<DWORD, 3>> anAt; // pool offsets of each record's three strings
    std::string sPool, sTrailer;
    bool bOwnPool = false;              // the pool is not laid out as KwiFileBytes lays it out
    int anClassId[5] = {0, 1, 2, 3, 4}; // the table's id of each class, by the class's own id
    std::vector<NAMEDOBJECT> objects;
    std::vector<ENTRYSPAN> entries;
    std::vector<int> recordEntry; // index in entries of each record's entry, or -1
};

bool DISASSEMBLER::Keywords(std::string& sError) {
    CKWI kwi;
    if (!kwi.Load(sKwiPath.c_str())) {
        sError =
            sKwiPath + ": error: cannot read the keyword table (missing, short or inconsistent)";
        return false;
    }
    // The table as the game loaded it; the offsets and the bytes around them from the file.
    sKeywords = ReadBytes(sKwiPath);
    DWORD nPool = Le32(sKeywords, 4);
    sPool = sKeywords.substr(8, nPool);
    size_t nRecords = 8 + static_cast<size_t>(nPool);
    sTrailer = sKeywords.substr(nRecords + 23 * static_cast<size_t>(kwi.nCount));
    for (int i = 0; i < kwi.nCount; ++i) {
        const KWIENTRY* p = kwi.GetItem(i);
        KWIRECORD r;
        r.sName = p->pszName;
        r.nClass = p->nClass;
        r.nValue = p->nValue;
        r.bTag = p->bTag;
        r.nExtra = p->nExtra;
        r.sAux1 = p->pszAux1;
        r.sAux2 = p->pszAux2;
        if (!records.empty() && !KwiNameLess(records.back().sName, r.sName)) {
            sError = sKwiPath + ": error: names out of order at '" + Shown(r.sName) + "' (record " +
                     std::to_string(i) + ")";
            return false;
        }
        records.push_back(r);
        size_t q = nRecords + 23 * static_cast<size_t>(i);
        anAt.push_back({Le32(sKeywords, q), Le32(sKeywords, q + 4), Le32(sKeywords, q + 8)});
    }
    bOwnPool = KwiFileBytes(records) + sTrailer != sKeywords;
    for (const auto& c : gaScriptClass) {
        auto it = std::find_if(records.begin(), records.end(),
                               [&](const KWIRECORD& r) { return r.sName == c.pszCp949; });
        if (it == records.end()) {
            sError = sKwiPath + ": error: the class name '" + c.pszKorean +
                     "' is missing; the game cannot start without it";
            return false;
        }
        anClassId[c.nId] = it->nClass;
    }
    return true;
}

std::vector<const CLASSSPEC*> DISASSEMBLER::ClassesOf(int nId) const {
    static const int anOrder[] = {SCRIPT_CLASS_STAGE, SCRIPT_CLASS_ENEMY, SCRIPT_CLASS_DIALOG,
                                  SCRIPT_CLASS_CHARACTER};
    std::vector<const CLASSSPEC*> out;
    for (int n : anOrder)
        if (anClassId[n] == nId)
            out.push_back(FindScriptClass(n));
    return out;
}

std::string DISASSEMBLER::ClassText(int nId) const {
    std::vector<const CLASSSPEC*> classes = ClassesOf(nId);
    return classes.size() == 1 ? std::string(classes[0]->pszKorean) : std::to_string(nId);
}

bool DISASSEMBLER::Step(DWORD p, WORDFIELDS& f, std::vector<const CLASSSPEC*>& classes,
                        std::vector<ARGVALUE>& args, DWORD& q) const {
    if (sObject.size() < 4 || p > sObject.size() - 4)
        return false;
    f = SplitWord(Word(p));
    classes.clear();
    args.clear();
    q = p + 4;
    if (f.nKind == SCRIPT_KIND_END)
        return true;
    classes = ClassesOf(f.nClass);
    for (const CLASSSPEC* pClass : classes)
        if (!ReadArgs(FindScriptMember(pClass->nId, f.nKind == SCRIPT_KIND_PROPERTY, f.nMember), q,
                      args))
            return false;
    return true;
}

DWORD DISASSEMBLER::RunEnd(DWORD nStart, size_t nName) const {
    WORDFIELDS f;
    std::vector<const CLASSSPEC*> classes;
    std::vector<ARGVALUE> args;
    for (DWORD p = nStart + 5 + static_cast<DWORD>(nName), q = 0;; p = q) {
        if (!Step(p, f, classes, args, q))
            return 0;
        if (f.nKind == SCRIPT_KIND_END)
            return q;
    }
}

// An entry is a record whose value points at its name behind a header word of kind 0, and whose
// run reaches its end word. A record tagged as an entry must be one; any other record that is
// one is printed as an entry too.
bool DISASSEMBLER::Classify(std::string& sError) {
    recordEntry.assign(records.size(), -1);
    for (size_t i = 0; i < records.size(); ++i) {
        const KWIRECORD& r = records[i];
        bool bClassName = false;
        for (const auto& c : gaScriptClass)
            bClassName = bClassName || r.sName == c.pszCp949;
        if (bClassName)
            continue;
        bool bPoints = PointsAtItsName(r);
        bool bTagged = r.bTag == KWI_TAG_ENTRY;
        if (bTagged && !bPoints) {
            sError =
                sKwiPath + ": error: entry '" + Shown(r.sName) + "' has the offset " +
                std::to_string(r.nValue) +
                (r.nValue >= sObject.size() ? ", outside " + sObjectPath + " (" +
                                                  std::to_string(sObject.size()) + " bytes)"
                                            : ", where " + sObjectPath + " does not hold its name");
            return false;
        }
        if (!bPoints)
            continue;
        WORDFIELDS f = SplitWord(Word(r.nValue));
        if (f.nKind != SCRIPT_KIND_HEADER) {
            if (!bTagged)
                continue;
            sError = sObjectPath + ": error: entry '" + Shown(r.sName) + "' at offset " +
                     std::to_string(r.nValue) + " has a header word of kind " +
                     std::to_string(f.nKind) + ", not 0";
            return false;
        }
        if (!RunEnd(r.nValue, r.sName.size())) {
            if (!bTagged)
                continue;
            sError = sObjectPath + ": error: entry '" + Shown(r.sName) + "' at offset " +
                     std::to_string(r.nValue) + " runs into the end of the file at offset " +
                     std::to_string(sObject.size()) + " before its end word";
            return false;
        }
        entries.push_back({r.sName, r.nValue, i, 0, false});
    }
    std::sort(entries.begin(), entries.end(),
              [](const ENTRYSPAN& a, const ENTRYSPAN& b) { return a.nStart < b.nStart; });
    // From the last entry back, so that an entry printed as bytes sets no limit.
    DWORD nLimit = static_cast<DWORD>(sObject.size());
    for (size_t i = entries.size(); i-- > 0;) {
        ENTRYSPAN& e = entries[i];
        e.nLimit = nLimit;
        e.bRaw = nLimit - e.nStart < 5 + e.sName.size();
        if (!e.bRaw) {
            recordEntry[e.nRecord] = static_cast<int>(i);
            nLimit = e.nStart;
        }
    }
    return true;
}

// The string pool and the bytes behind the records when they are not as quill script build lays
// them out; then the keyword records: the ones a declaration or an entry gives as the compiler
// writes them are left to those, every other is printed as name(...).
void DISASSEMBLER::Records(std::string& sOut) {
    if (bOwnPool) {
        sOut += "\npool(";
        for (size_t i = 0; i < sPool.size();) {
            size_t n = sPool.find('\0', i);
            n = n == std::string::npos ? sPool.size() : n + 1;
            sOut += "\n    " + QuoteCp949(sPool.substr(i, n - i));
            i = n;
        }
        sOut += sPool.empty() ? "\"\");\n" : ");\n";
    }
    if (!sTrailer.empty())
        sOut += "\ntrailer(" + QuoteCp949(sTrailer) + ");\n";
    std::string sNames, sObjects;
    for (size_t i = 0; i < records.size(); ++i) {
        const KWIRECORD& r = records[i];
        bool bPlaced = PlacedByThePool(i);
        bool bPlain = r.sAux1.empty() && r.sAux2.empty() && r.nExtra == 0 && bPlaced;
        const CLASSSPEC* pClassName = nullptr;
        for (const auto& c : gaScriptClass)
            if (r.sName == c.pszCp949)
                pClassName = &c;
        bool bEntry = recordEntry[i] >= 0;
        std::string sShown;
        bool bText = DecodeCp949Exact(r.sName, sShown);
        bool bKept = false;
        if (pClassName)
            bKept =
                bPlain && r.bTag == KWI_TAG_CLASS && r.nValue == 0 && r.nClass == pClassName->nId;
        else if (bEntry)
            bKept = bPlain && r.bTag == KWI_TAG_ENTRY && r.nClass == 0;
        else if (bPlain && r.bTag == KWI_TAG_OBJECT && bText && IsIdentifier(sShown)) {
            std::vector<const CLASSSPEC*> classes = ClassesOf(r.nClass);
            if (classes.size() == 1 && classes[0]->nObjects > 1 &&
                r.nValue < static_cast<DWORD>(classes[0]->nObjects)) {
                objects.push_back(
                    {sShown, classes[0], static_cast<int>(r.nValue), static_cast<int>(i)});
                sObjects += std::string(classes[0]->pszKorean) + " " + sShown + " = " +
                            std::to_string(r.nValue) + ";\n";
                bKept = true;
            }
        }
        if (bKept)
            continue;
        sNames += "name(" + QuoteCp949(r.sName) + ", " + std::to_string(r.bTag) + ", " +
                  std::to_string(r.nClass) + ", " + std::to_string(r.nValue) + ", " +
                  std::to_string(r.nExtra) + ", " + QuoteCp949(r.sAux1) + ", " +
                  QuoteCp949(r.sAux2);
        if (!bPlaced)
            sNames += ", " + std::to_string(anAt[i][0]) + ", " + std::to_string(anAt[i][1]) + ", " +
                      std::to_string(anAt[i][2]);
        sNames += ");\n";
    }
    if (!sNames.empty())
        sOut += "\n" + sNames;
    if (!sObjects.empty())
        sOut += "\n" + sObjects;
}

std::string DISASSEMBLER::Target(const CLASSSPEC* pClass, int nObject) const {
    if (pClass->nObjects == 1)
        return pClass->pszKorean;
    const NAMEDOBJECT* pOnly = nullptr;
    int nNames = 0;
    for (const auto& o : objects)
        if (o.pClass == pClass && o.nNumber == nObject) {
            pOnly = &o;
            ++nNames;
        }
    if (nNames == 1)
        return pOnly->sName;
    return std::string(pClass->pszKorean) + "[" + std::to_string(nObject) + "]";
}

bool DISASSEMBLER::ReadArgs(const MEMBERSPEC* pMember, DWORD& p, std::vector<ARGVALUE>& out) const {
    if (!pMember)
        return true;
    DWORD nEnd = static_cast<DWORD>(sObject.size());
    DWORD q = p;
    for (int i = 0; i < pMember->nArgs; ++i) {
        ARGVALUE v{pMember->aArg[i].bType, 0, ""};
        DWORD nBytes = v.bType == ARG_CHAR ? 1 : v.bType == ARG_SHORT ? 2 : 4;
        if (v.bType == ARG_STRING) {
            if (q >= nEnd)
                return false;
            nBytes = 1 + static_cast<BYTE>(sObject[q]);
        }
        if (q > nEnd || nEnd - q < nBytes)
            return false;
        if (v.bType == ARG_STRING) {
            v.sText = sObject.substr(q + 1, nBytes - 1);
        } else {
            DWORD n = 0;
            for (DWORD k = nBytes; k-- > 0;)
                n = (n << 8) | static_cast<BYTE>(sObject[q + k]);
            v.nValue = v.bType == ARG_CHAR    ? static_cast<signed char>(n)
                       : v.bType == ARG_SHORT ? static_cast<short>(n)
                                              : static_cast<LONG>(n);
        }
        q += nBytes;
        out.push_back(v);
    }
    p = q;
    return true;
}

std::string DISASSEMBLER::RawArgs(const std::vector<ARGVALUE>& args) {
    static const char* const apszType[] = {"char", "short", "long", "string"};
    std::string s;
    for (size_t i = 0; i < args.size(); ++i) {
        s += i ? ", " : " ";
        s += apszType[args[i].bType];
        s += " ";
        s += args[i].bType == ARG_STRING ? QuoteCp949(args[i].sText)
                                         : std::to_string(args[i].nValue);
    }
    return s;
}

// The named form of a word, or empty when only the raw form says exactly this.
std::string DISASSEMBLER::Named(const WORDFIELDS& f, const CLASSSPEC* pClass,
                                const MEMBERSPEC* pMember,
                                const std::vector<ARGVALUE>& args) const {
    if (!pMember || f.nKind != (pMember->bProperty ? SCRIPT_KIND_PROPERTY : SCRIPT_KIND_METHOD))
        return "";
    bool bCharacter = false;
    for (int i = 0; i < pMember->nArgs; ++i)
        bCharacter = bCharacter || pMember->aArg[i].bCharacter;
    if (!bCharacter && f.nObject >= pClass->nObjects)
        return "";
    std::vector<std::string> texts;
    for (int i = 0; i < pMember->nArgs; ++i) {
        const ARGSPEC& a = pMember->aArg[i];
        const ARGVALUE& v = args[i];
        if (a.bCharacter) {
            const NAMEDOBJECT* pFound = nullptr;
            for (const auto& o : objects)
                if (o.nIndex == f.nObject && o.pClass->nId == SCRIPT_CLASS_CHARACTER)
                    pFound = &o;
            std::string sName;
            if (!pFound || !EncodeCp949(pFound->sName, sName) || sName != v.sText)
                return "";
            texts.push_back(pFound->sName);
        } else if (a.bType == ARG_STRING) {
            if (static_cast<LONG>(v.sText.size()) > a.nMax)
                return "";
            texts.push_back(QuoteCp949(v.sText));
        } else {
            if (v.nValue < a.nMin || v.nValue > a.nMax)
                return "";
            texts.push_back(std::to_string(v.nValue));
        }
    }
    std::string s = Target(pClass, bCharacter ? 0 : f.nObject) + "." + pMember->pszKorean;
    if (pMember->bProperty)
        return s + " = " + texts[0] + ";";
    s += "(";
    for (size_t i = 0; i < texts.size(); ++i)
        s += (i ? ", " : "") + texts[i];
    return s + ");";
}

// Bytes no entry form holds, as the words and bytes they make.
void DISASSEMBLER::Between(const std::string& s, std::string& sOut) {
    if (s.empty())
        return;
    sOut += "\n";
    RawLines(s, "", sOut);
}

void DISASSEMBLER::Entry(const ENTRYSPAN& e, DWORD& nNext, std::string& sOut) {
    const DWORD nLimit = e.nLimit;
    std::string sBody;
    bool bEnded = false;
    DWORD p = e.nStart + 5 + static_cast<DWORD>(e.sName.size());
    for (;;) {
        WORDFIELDS f;
        std::vector<const CLASSSPEC*> classes;
        std::vector<ARGVALUE> args;
        DWORD q = 0;
        // The run reaches its end word (Classify), so every step up to it fits in the file.
        if (!Step(p, f, classes, args, q) || q > nLimit) {
            RawLines(sObject.substr(p, nLimit - p), "    ", sBody);
            p = nLimit;
            break;
        }
        if (f.nKind == SCRIPT_KIND_END) {
            if (Word(p) != 1)
                sBody += "    " + WordText(f, ClassText(f.nClass)) + ";\n";
            p = q;
            bEnded = true;
            break;
        }
        std::string sLine;
        if (classes.size() == 1)
            sLine =
                Named(f, classes[0],
                      FindScriptMember(classes[0]->nId, f.nKind == SCRIPT_KIND_PROPERTY, f.nMember),
                      args);
        if (sLine.empty())
            sLine = WordText(f, ClassText(f.nClass)) + RawArgs(args) + ";";
        sBody += "    " + sLine + "\n";
        p = q;
    }
    std::string sShown;
    bool bText = DecodeCp949Exact(e.sName, sShown);
    WORDFIELDS header = SplitWord(Word(e.nStart));
    sOut += "\nentry ";
    sOut += bText && IsBareEntryName(sShown) ? sShown : QuoteCp949(e.sName);
    if (Word(e.nStart) != 0)
        sOut += " " + WordText(header, ClassText(header.nClass));
    if (!bEnded)
        sOut += " noend";
    sOut += " {\n" + sBody + "}\n";
    nNext = p;
}

bool DISASSEMBLER::Run(std::string& sSource, std::string& sError) {
    sKwiPath = sDir + "/Kipo.KWI";
    sObjectPath = sDir + "/Kipo.O";
    if (!Keywords(sError))
        return false;
    std::ifstream in(sObjectPath, std::ios::binary);
    if (!in) {
        sError = sObjectPath + ": error: cannot open the script file";
        return false;
    }
    sObject = ReadBytes(sObjectPath);
    if (!Classify(sError))
        return false;

    std::string sOut = "// Printed by quill script disasm from " + sDir + ".\n";
    Records(sOut);
    // Each entry is printed from its start up to where the next one begins; bytes before the
    // first, after an entry's end word and of an entry that cannot be printed as one stand alone.
    DWORD p = 0;
    for (const ENTRYSPAN& e : entries) {
        if (e.bRaw)
            continue;
        Between(sObject.substr(p, e.nStart - p), sOut);
        Entry(e, p, sOut);
        Between(sObject.substr(p, e.nLimit - p), sOut);
        p = e.nLimit;
    }
    Between(sObject.substr(p), sOut);

    // The printed source must give back exactly the files it came from.
    QSOUTPUT again;
    std::vector<std::string> errors;
    if (!CompileQs({{"<disasm>", sOut}}, again, errors) || again.sKeywords != sKeywords ||
        again.sObject != sObject) {
        sError = sObjectPath +
                 ": error: the files cannot be printed as source that compiles back to them";
        for (const auto& m : errors)
            sError += "\n" + m;
        return false;
    }
    sSource = sOut;
    return true;
}

// A bare pipe would end the Markdown table cell, so a|b becomes a\|b.
std::string Escape(const char* psz) {
    std::string s;
    for (; *psz; ++psz)
        s += *psz == '|' ? std::string("\\|") : std::string(1, *psz);
    return s;
}

} // namespace

bool DisassembleQs(const std::string& sDir, std::string& sSource, std::string& sError) {
    return DISASSEMBLER(sDir).Run(sSource, sError);
}

std::string ScriptMembersMarkdown() {
    static const char* const apszType[] = {"char", "short", "long", "string"};
    std::string s;
    for (const auto& c : gaScriptClass) {
        s += "### " + std::string(c.pszKorean) + " (" + c.pszEnglish + "), class id " +
             std::to_string(c.nId) + "\n\n";
        s += c.nObjects == 1 ? std::string("One object, named by the class.\n\n")
                             : "Objects 0 to " + std::to_string(c.nObjects - 1) + ".\n\n";
        s += "| Kind | No. | Name | Alias | Arguments | Effect |\n";
        s += "|---|---|---|---|---|---|\n";
        // k is compared with bProperty, so properties are listed before methods, each group in the
        // order of gaScriptMember.
        for (int k = 1; k >= 0; --k)
            for (int i = 0; i < gnScriptMembers; ++i) {
                const MEMBERSPEC& m = gaScriptMember[i];
                if (m.nClass != c.nId || m.bProperty != k)
                    continue;
                std::string sArgs;
                for (int a = 0; a < m.nArgs; ++a) {
                    const ARGSPEC& x = m.aArg[a];
                    if (a)
                        sArgs += ", ";
                    sArgs += std::string(x.bCharacter ? "character" : apszType[x.bType]) + " " +
                             x.pszName;
                    if (x.bCharacter)
                        continue;
                    // Strings always show their byte limit, numbers only a range narrower than
                    // their type. A short from 0 to 100 gets "(0 to 100)", while one from -32768
                    // to 32767 gets nothing.
                    if (x.bType == ARG_STRING)
                        sArgs += " (at most " + std::to_string(x.nMax) + " bytes)";
                    else if (!((x.bType == ARG_CHAR && x.nMin == -128 && x.nMax == 127) ||
                               (x.bType == ARG_SHORT && x.nMin == -32768 && x.nMax == 32767) ||
                               (x.bType == ARG_LONG && x.nMin == INT32_MIN && x.nMax == INT32_MAX)))
                        sArgs +=
                            " (" + std::to_string(x.nMin) + " to " + std::to_string(x.nMax) + ")";
                }
                if (sArgs.empty())
                    sArgs = "none";
                s += std::string("| ") + (m.bProperty ? "property" : "method") + " | " +
                     std::to_string(m.nNumber) + " | " + m.pszKorean + " | " + m.pszEnglish +
                     " | " + Escape(sArgs.c_str()) + " | " + Escape(m.pszDoc) + " |\n";
            }
        s += "\n";
    }
    return s;
}
