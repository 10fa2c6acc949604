// Printing compiled scripts back as source.
#pragma once

#include <string>

// Reads DIR/Kipo.KWI and DIR/Kipo.O and prints them as one source file that compiles back to the
// same bytes. Fails with "file: error: ..." for files that quill did not write.
bool DisassembleQs(const std::string& sDir, std::string& sSource, std::string& sError);

// The classes and their members as Markdown tables (the reference part of docs/script.md).
std::string ScriptMembersMarkdown();
