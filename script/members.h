// The script classes and their members: numbers, names and argument encodings. The one table the
// script compiler checks source against and the game's handlers are tested against.
#pragma once

#include "../platform/types.h"
#include "word.h"

// Class ids as the compiler writes them into the keyword table.
constexpr int SCRIPT_CLASS_STAGE = 1;
constexpr int SCRIPT_CLASS_ENEMY = 2;
constexpr int SCRIPT_CLASS_DIALOG = 3;
constexpr int SCRIPT_CLASS_CHARACTER = 4;

// How an argument is encoded in the script file.
enum ARGTYPE { ARG_CHAR, ARG_SHORT, ARG_LONG, ARG_STRING };

struct ARGSPEC {
    BYTE bType;          // ARGTYPE
    BYTE bCharacter;     // a string naming a character-data object (the stage's PutCharacter)
    LONG nMin, nMax;     // the value range; for strings the length in bytes (code page 949)
    const char* pszName; // UTF-8, for messages and the documentation
};

struct MEMBERSPEC {
    int nClass;
    BYTE bProperty; // 1 property (kind 2), 0 method
    int nNumber;
    const char* pszKorean;  // UTF-8 source name
    const char* pszEnglish; // source alias
    int nArgs;
    ARGSPEC aArg[5];
    const char* pszDoc; // one line, UTF-8
};

struct CLASSSPEC {
    int nId;
    const char* pszKorean;  // UTF-8 source name
    const char* pszCp949;   // the same name as the keyword table holds it
    const char* pszEnglish; // source alias
    int nObjects;           // objects the class addresses by number
};

extern const CLASSSPEC gaScriptClass[4];
extern const MEMBERSPEC gaScriptMember[];
extern const int gnScriptMembers;

// Look-ups; null when nothing matches.
const CLASSSPEC* FindScriptClass(int nId);
const CLASSSPEC* FindScriptClassByName(const char* pszUtf8); // Korean name or alias
const MEMBERSPEC* FindScriptMember(int nClass, int bProperty, int nNumber);
const MEMBERSPEC* FindScriptMemberByName(int nClass, const char* pszUtf8); // Korean or alias

// Bytes an encoded argument takes for a value (strings: the length byte and the text).
int ScriptArgBytes(BYTE bType, int nTextLength);
