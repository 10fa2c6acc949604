// quill data: not available in this build yet.
#include "quill.h"

#include <cstdio>

int QuillData(int, char**) {
    fprintf(stderr, "quill data: not available in this build yet\n");
    return 2;
}
