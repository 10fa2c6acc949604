// quill colormap: not available in this build yet.
#include "quill.h"

#include <cstdio>

int QuillColormap(int, char**) {
    fprintf(stderr, "quill colormap: not available in this build yet\n");
    return 2;
}
