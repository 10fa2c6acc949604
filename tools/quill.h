// The quill toolchain's subcommands; each returns the process exit code.
//
// Errors, throughout tools/: a function that can fail says so in its result, false (or a failed
// result) with the message already in the form `file[:line[:col]]: error: problem`, naming the
// file and the value; the script compiler and `quill check` give a list of such lines, since they
// report every error they find. The subcommand prints the messages on standard error and returns
// the exit code. Results, not exceptions, because the readers and writers here are also called
// by the backends, the runner, the generators and the tests, which check a result, and because
// `pack list` and `pack extract` turn a reader's failure into a warning and go on. Inside one
// parser (the source lexer under the compiler and the checker, the manifest reader and the pack
// builder) an exception may carry a failure to the parser's entry point, which makes it the
// result; none leaves a function that is not part of that parser.
//
// Type names here are capitals without separators (MANIFEST, QSTOKEN, SCRIPTIMAGE), as the
// game's structures are; the C prefix stays the mark of the game's own classes.
#pragma once

int QuillScript(int argc, char** argv); // quill script build|disasm ...
int QuillPack(int argc, char** argv);   // quill pack build|list|extract ...
int QuillRgb(int argc, char** argv);    // quill rgb build ...
int QuillPcx(int argc, char** argv);    // quill pcx from-png|to-png ...
int QuillData(int argc, char** argv);   // quill data ...: a whole data folder from its sources
int QuillCheck(int argc, char** argv);  // quill check DIR ...: what the game would miss

// True when one of a subcommand's words asks for its usage ("--help" or "-h").
bool QuillAsksForHelp(int argc, char** argv);
