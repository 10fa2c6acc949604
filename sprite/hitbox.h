// Hit boxes and hit tables.
#pragma once

#include <climits>

// Edges inclusive, in pixels relative to the drawing origin.
struct HITBOX {
    short left;
    short top;
    short right;
    short bottom;
};

// A box that touches nothing: its right edge lies left of every left edge. Frames whose data give
// no box use it.
constexpr HITBOX kNoBox = {SHRT_MAX, SHRT_MAX, SHRT_MIN, SHRT_MIN};

// Two boxes touch when each one's right is not less than the other's left and each one's bottom
// not less than the other's top.
inline bool BoxesTouch(const HITBOX& a, const HITBOX& b) {
    return a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top;
}

// A hit table indexed by sprite number, kept with its count so no caller reads outside it.
// It owns its boxes; delete frees them.
struct HITTABLE {
    HITTABLE() = default;
    ~HITTABLE() { delete[] pBox; }
    HITTABLE(const HITTABLE&) = delete;
    HITTABLE& operator=(const HITTABLE&) = delete;

    int nCount = 0;
    HITBOX* pBox = nullptr;
    // The box of a sprite number, or null outside the table.
    const HITBOX* Get(int nSpr) const {
        return (nSpr >= 0 && nSpr < nCount) ? &pBox[nSpr] : nullptr;
    }
};
