// quill pcx: not available in this build yet.
#include "quill.h"

#include <cstdio>

int QuillPcx(int, char**) {
    fprintf(stderr, "quill pcx: not available in this build yet\n");
    return 2;
}
