// One picture placed on a scenery layer, scrolling with it.
#pragma once

#include "../platform/tavu.h"

class CLAYERSPR {
  public:
    CLAYERSPR();
    ~CLAYERSPR();
    CLAYERSPR(const CLAYERSPR&) = delete;
    CLAYERSPR& operator=(const CLAYERSPR&) = delete;

    int IsFree() const { return pSpr == nullptr; }
    // Takes ownership of the picture; coordinates are in the layer's scaled units.
    void Set(tagSSPR* pPicture, int x, int y);
    void Clear();
    // Draws at the coordinates divided by the layer's scale; frees the record once the picture
    // has left the play field on the left.
    void Draw(CBMP* pBmp, int nScale);

    tagSSPR* pSpr;
    short nX;
    short nY;
};
