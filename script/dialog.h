// One item of the dialogue list.
#pragma once

#include "../platform/types.h"

struct DLGITEM {
    BYTE bKind;
    int nArg;
    char achText[28];
};
