// Printing compiled scripts back as source.
#pragma once

#include <string>

// Reads DIR/Kipo.KWI and DIR/Kipo.O and prints them as one source file that compiles back to the
// same bytes: any pair the game can use, whoever wrote it. Fails with "file: error: ..." naming
// the first fault of a pair the game cannot use.
bool DisassembleQs(const std::string& sDir, std::string& sSource, std::string& sError);

// The classes and their members as Markdown tables (the reference part of docs/script.md).
std::string ScriptMembersMarkdown();
