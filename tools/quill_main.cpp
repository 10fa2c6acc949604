// quill: the content toolchain.
#include "quill.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "usage: quill COMMAND ...\n"
                      "  script build SRC... -o DIR   compile scripts to Kipo.O and Kipo.KWI\n"
                      "  script disasm DIR            print compiled scripts back as source\n"
                      "  pack build MANIFEST -o PACK  build a pack from its manifest\n"
                      "  pack list PACK               show what a pack holds\n"
                      "  pack extract PACK DIR        write a pack's sprites as PNG pictures\n"
                      "  rgb build INPUT -o FILE      build a colour map (.RGB)\n"
                      "  pcx from-png|to-png IN OUT   convert pictures to and from PCX\n"
                      "  data build SRC DIR           build a whole data folder from its sources\n"
                      "  check DIR [--src PATH...]    report what the game would miss in DIR\n"
                      "Run 'quill COMMAND --help' for the options of one command;\n"
                      "'quill --version' shows the version.\n";

struct COMMAND {
    const char* pszName;
    int (*fn)(int, char**);
};

// Maps the first argument to the function that handles it. A new command needs an entry here and a
// line in kUsage, which is written by hand.
constexpr COMMAND kaCommands[] = {
    {"script", QuillScript}, {"pack", QuillPack}, {"rgb", QuillRgb},
    {"pcx", QuillPcx},       {"data", QuillData}, {"check", QuillCheck},
};

} // namespace

// Exits with 2 when the command is missing or unknown, with 0 after help or the version, and
// otherwise with whatever the command returns.
int main(int argc, char** argv) {
    if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        // Help that was asked for is normal output; without arguments the same text is an error
        // message.
        fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!strcmp(argv[1], "--version")) {
        printf("quill %s\n", QUILL_VERSION);
        return 0;
    }
    for (const auto& c : kaCommands)
        if (!strcmp(argv[1], c.pszName))
            return c.fn(argc - 1, argv + 1);
    fprintf(stderr, "quill: unknown command '%s'\n%s", argv[1], kUsage);
    return 2;
}
