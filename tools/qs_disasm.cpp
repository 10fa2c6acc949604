#include "tools/qs_disasm.h"

#include "platform/files.h"
#include "script/kwi.h"
#include "script/members.h"
#include "script/script.h"
#include "tools/kwi_writer.h"
#include "tools/qs_compiler.h"
#include "tools/qs_object.h"
#include "tools/qs_text.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

struct NAMEDOBJECT {
    std::string sName; // UTF-8
    const CLASSSPEC* pClass;
    int nNumber;
    int nIndex; // in the keyword table
};

struct ENTRYSPAN {
    std::string sName; // code page 949
    DWORD nStart;
    DWORD nEnd;
};

// One decoded argument.
struct ARGVALUE {
    BYTE bType;
    long nValue;
    std::string sText;
};

std::string ReadBytes(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
    if (s.empty())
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

class DISASSEMBLER {
  public:
    DISASSEMBLER(const std::string& sDir) : sDir(sDir) {}
    bool Run(std::string& sSource, std::string& sError);

  private:
    bool Keywords(std::string& sError);
    bool Entry(const ENTRYSPAN& e, std::string& sOut, std::string& sError);
    // Reads the arguments a member takes, staying before nEnd; false when they do not fit.
    bool ReadArgs(const MEMBERSPEC* pMember, DWORD& p, DWORD nEnd, std::vector<ARGVALUE>& out);
    std::string Target(const CLASSSPEC* pClass, int nObject) const;
    std::string Named(const WORDFIELDS& f, const CLASSSPEC* pClass, const MEMBERSPEC* pMember,
                      const std::vector<ARGVALUE>& args) const;
    static std::string RawArgs(const std::vector<ARGVALUE>& args);
    void Seek(DWORD p) { _llseek(script.hFile, static_cast<LONG>(p), FILE_BEGIN); }

    std::string sDir;
    CKWI kwi;
    CSCRIPT script;
    std::vector<NAMEDOBJECT> objects;
    std::vector<ENTRYSPAN> entries;
};

bool DISASSEMBLER::Keywords(std::string& sError) {
    std::string sPath = sDir + "/Kipo.KWI";
    if (!kwi.Load(sPath.c_str())) {
        sError = sPath + ": error: cannot read the keyword table (missing, short or inconsistent)";
        return false;
    }
    std::vector<KWIRECORD> records;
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
        records.push_back(r);
    }
    if (KwiFileBytes(records) != ReadBytes(sPath)) {
        sError = sPath + ": error: not a keyword table as quill script build writes it";
        return false;
    }
    int nClasses = 0;
    for (int i = 0; i < kwi.nCount; ++i) {
        const KWIRECORD& r = records[i];
        std::string sShown;
        bool bText = DecodeCp949Exact(r.sName, sShown);
        if (!bText)
            sShown = r.sName;
        if (i > 0 && !KwiNameLess(records[i - 1].sName, r.sName)) {
            sError = sPath + ": error: names out of order at '" + sShown + "'";
            return false;
        }
        if (!r.sAux1.empty() || !r.sAux2.empty() || r.nExtra != 0) {
            sError = sPath + ": error: name '" + sShown + "' carries data quill does not write";
            return false;
        }
        if (r.bTag == KWI_TAG_CLASS) {
            const CLASSSPEC* pClass = FindScriptClass(r.nClass);
            if (!pClass || r.sName != pClass->pszCp949 || r.nValue != 0) {
                sError = sPath + ": error: unknown class '" + sShown + "'";
                return false;
            }
            ++nClasses;
        } else if (r.bTag == KWI_TAG_OBJECT) {
            const CLASSSPEC* pClass = FindScriptClass(r.nClass);
            if (!bText || !IsIdentifier(sShown) || !pClass || pClass->nObjects == 1 ||
                r.nValue >= static_cast<DWORD>(pClass->nObjects)) {
                sError = sPath + ": error: object name '" + sShown + "' that no source can declare";
                return false;
            }
            objects.push_back({sShown, pClass, static_cast<int>(r.nValue), i});
        } else if (r.bTag == KWI_TAG_ENTRY && r.nClass == 0) {
            entries.push_back({r.sName, r.nValue, 0});
        } else {
            sError = sPath + ": error: name '" + sShown + "' of an unknown kind";
            return false;
        }
    }
    if (nClasses != 4) {
        sError = sPath + ": error: the four class names are not all there";
        return false;
    }
    return true;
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

bool DISASSEMBLER::ReadArgs(const MEMBERSPEC* pMember, DWORD& p, DWORD nEnd,
                            std::vector<ARGVALUE>& out) {
    out.clear();
    if (!pMember)
        return true;
    DWORD q = p;
    Seek(q);
    for (int i = 0; i < pMember->nArgs; ++i) {
        ARGVALUE v{pMember->aArg[i].bType, 0, ""};
        switch (v.bType) {
        case ARG_CHAR:
            if (q + 1 > nEnd)
                return false;
            v.nValue = script.ReadChar();
            q += 1;
            break;
        case ARG_SHORT:
            if (q + 2 > nEnd)
                return false;
            v.nValue = script.ReadShort();
            q += 2;
            break;
        case ARG_LONG:
            if (q + 4 > nEnd)
                return false;
            v.nValue = script.ReadLong();
            q += 4;
            break;
        default: {
            if (q + 1 > nEnd)
                return false;
            DWORD nLength = static_cast<BYTE>(script.ReadChar());
            if (q + 1 + nLength > nEnd)
                return false;
            Seek(q);
            char* psz = script.ReadString();
            v.sText.assign(psz, nLength);
            q += 1 + nLength;
        }
        }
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

bool DISASSEMBLER::Entry(const ENTRYSPAN& e, std::string& sOut, std::string& sError) {
    std::string sShown;
    bool bText = DecodeCp949Exact(e.sName, sShown);
    std::string sWhere = sDir + "/Kipo.O: error: entry " + QuoteCp949(e.sName);
    DWORD nHead = 4 + 1 + static_cast<DWORD>(e.sName.size());
    if (e.sName.size() > 255 || e.nEnd < e.nStart + nHead + 4) {
        sError = sWhere + " is too short";
        return false;
    }
    Seek(e.nStart);
    DWORD dwHeader = script.ReadWord();
    int nLength = static_cast<BYTE>(script.ReadChar());
    Seek(e.nStart + 4);
    std::string sStored = script.ReadString();
    Seek(e.nEnd - 4);
    DWORD dwEnd = script.ReadWord();
    if (dwHeader != 0 || nLength != static_cast<int>(e.sName.size()) || sStored != e.sName ||
        dwEnd != 1) {
        sError = sWhere + " does not have the header, name and end word quill writes";
        return false;
    }

    sOut += "\nentry ";
    sOut += bText && IsBareEntryName(sShown) ? sShown : QuoteCp949(e.sName);
    sOut += " {\n";
    DWORD p = e.nStart + nHead;
    DWORD nBodyEnd = e.nEnd - 4;
    while (p < nBodyEnd) {
        if (nBodyEnd - p < 4) {
            Seek(p);
            sOut += "    char " + std::to_string(script.ReadChar()) + ";\n";
            ++p;
            continue;
        }
        Seek(p);
        WORDFIELDS f = SplitWord(script.ReadWord());
        p += 4;
        const CLASSSPEC* pClass = FindScriptClass(f.nClass);
        const MEMBERSPEC* pMember = nullptr;
        if (pClass && f.nKind != SCRIPT_KIND_END)
            pMember = FindScriptMember(pClass->nId, f.nKind == SCRIPT_KIND_PROPERTY, f.nMember);
        std::vector<ARGVALUE> args;
        DWORD q = p;
        if (!ReadArgs(pMember, q, nBodyEnd, args)) {
            pMember = nullptr;
            args.clear();
            q = p;
        }
        std::string sLine = pClass ? Named(f, pClass, pMember, args) : "";
        if (sLine.empty()) {
            sLine = "word(" + std::to_string(f.nKind) + ", " +
                    (pClass ? std::string(pClass->pszKorean) : std::to_string(f.nClass)) + ", " +
                    std::to_string(f.nObject) + ", " + std::to_string(f.nMember) + ")" +
                    RawArgs(args) + ";";
        }
        sOut += "    " + sLine + "\n";
        p = q;
    }
    sOut += "}\n";
    return true;
}

bool DISASSEMBLER::Run(std::string& sSource, std::string& sError) {
    if (!Keywords(sError))
        return false;
    std::string sPath = sDir + "/Kipo.O";
    if (!script.Open(sPath.c_str(), &kwi)) {
        sError = sPath + ": error: cannot open the script file";
        return false;
    }
    LONG nSize = _llseek(script.hFile, 0, FILE_END);
    std::sort(entries.begin(), entries.end(),
              [](const ENTRYSPAN& a, const ENTRYSPAN& b) { return a.nStart < b.nStart; });
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].nEnd = i + 1 < entries.size() ? entries[i + 1].nStart
                                                 : static_cast<DWORD>(nSize < 0 ? 0 : nSize);
        if ((i == 0 && entries[i].nStart != 0) || entries[i].nEnd <= entries[i].nStart) {
            sError = sPath + ": error: entries that do not follow one another from the start";
            return false;
        }
    }
    if (entries.empty() && nSize != 0) {
        sError = sPath + ": error: bytes that belong to no entry";
        return false;
    }

    std::string sOut = "// Printed by quill script disasm from " + sDir + ".\n";
    if (!objects.empty())
        sOut += "\n";
    for (const auto& o : objects)
        sOut += std::string(o.pClass->pszKorean) + " " + o.sName + " = " +
                std::to_string(o.nNumber) + ";\n";
    for (const auto& e : entries)
        if (!Entry(e, sOut, sError))
            return false;
    script.Close();

    // The printed source must give back exactly the files it came from.
    QSOUTPUT again;
    std::vector<std::string> errors;
    if (!CompileQs({{"<disasm>", sOut}}, again, errors) ||
        again.sKeywords != ReadBytes(sDir + "/Kipo.KWI") || again.sObject != ReadBytes(sPath)) {
        sError =
            sPath + ": error: the files cannot be printed as source that compiles back to them";
        for (const auto& m : errors)
            sError += "\n" + m;
        return false;
    }
    sSource = sOut;
    return true;
}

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
