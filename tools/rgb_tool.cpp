// quill rgb: not available in this build yet.
#include "quill.h"

#include <cstdio>

int QuillRgb(int, char**) {
    fprintf(stderr, "quill rgb: not available in this build yet\n");
    return 2;
}
