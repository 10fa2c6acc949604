// quill pack: not available in this build yet.
#include "quill.h"

#include <cstdio>

int QuillPack(int, char**) {
    fprintf(stderr, "quill pack: not available in this build yet\n");
    return 2;
}
