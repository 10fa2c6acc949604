/*
 * Finds a help flag at any position, even as an option's value.
 */
#include "quill.h"

#include <cstring>

bool QuillAsksForHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h"))
            return true;
    return false;
}
