// quill picture: not available in this build yet.
#include "quill.h"

#include <cstdio>

int QuillPicture(int, char**) {
    fprintf(stderr, "quill picture: not available in this build yet\n");
    return 2;
}
