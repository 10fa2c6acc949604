// quill script: not available in this build yet.
#include "quill.h"

#include <cstdio>

int QuillScript(int, char**) {
    fprintf(stderr, "quill script: not available in this build yet\n");
    return 2;
}
