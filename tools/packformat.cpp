/*
 * Converts animations and hit-box tables between structs and the little-endian bytes of pack
 * entries. Each encoder has a decoder that walks the same layout, so the two must change together.
 * When encoding, the limits noted in the structs are the caller's to keep; the decoders compare
 * the bytes left with what they need before reading on, and report a bad entry through sError and
 * false.
 */
#include "packformat.h"

void AppendU16(std::vector<BYTE>& a, unsigned n) {
    a.push_back(static_cast<BYTE>(n));
    a.push_back(static_cast<BYTE>(n >> 8));
}

// Low half first: 0x12345678 goes out as 78 56 34 12.
void AppendU32(std::vector<BYTE>& a, DWORD n) {
    AppendU16(a, n & 0xFFFF);
    AppendU16(a, n >> 16);
}

std::vector<BYTE> EncodeAni(const PACKANI& ani) {
    // The header takes kAniHeaderSize bytes: these 8, the frame count in 4, the delay, the length
    // of the extra block and 2 zeros.
    std::vector<BYTE> a = {'A', 'N', 'I', 0, ani.bUnexamined, 0, 0, 0};
    AppendU32(a, static_cast<DWORD>(ani.aFrame.size()));
    a.push_back(ani.nDelay);
    a.push_back(static_cast<BYTE>(ani.aExtra.size()));
    AppendU16(a, 0);
    a.insert(a.end(), ani.aExtra.begin(), ani.aExtra.end());
    for (const auto& f : ani.aFrame) {
        // A frame with a 7-byte sound and 2 pieces takes 1 + 7 + 2 + 18 = 28 bytes.
        a.push_back(static_cast<BYTE>(f.sSound.size()));
        a.insert(a.end(), f.sSound.begin(), f.sSound.end());
        a.push_back(static_cast<BYTE>(f.aPiece.size()));
        a.push_back(f.bSpare);
        for (const auto& p : f.aPiece) {
            AppendU32(a, static_cast<DWORD>(p.nSpr));
            // The cast keeps the bit pattern: -2 is stored as FE FF, and DecodeAni's cast to short
            // gives -2 back.
            AppendU16(a, static_cast<WORD>(p.x));
            AppendU16(a, static_cast<WORD>(p.y));
            a.push_back(p.nTrans);
        }
    }
    return a;
}

bool DecodeAni(const BYTE* p, size_t n, PACKANI& ani, std::string& sError) {
    // Drops what a reused ani held. After a failure it may contain the frames read so far.
    ani = PACKANI();
    if (n < kAniHeaderSize || p[0] != 'A' || p[1] != 'N' || p[2] != 'I' || p[3] != 0 || p[5]) {
        sError = "not an ANI header";
        return false;
    }
    ani.bUnexamined = p[4];
    // The game takes the low 16 bits of the count as a signed number.
    int nFrame = static_cast<short>(LoadU16(p + 8));
    ani.nDelay = p[12];
    size_t nExtra = p[13];
    size_t i = kAniHeaderSize;
    if (nFrame < 0) {
        sError = "frame count " + std::to_string(nFrame) + " is negative";
        return false;
    }
    if (n - i < nExtra) {
        sError = "extra block runs past the entry";
        return false;
    }
    ani.aExtra.assign(p + i, p + i + nExtra);
    i += nExtra;
    for (int k = 0; k < nFrame; ++k) {
        PACKFRAME f;
        std::string sWhere = "frame " + std::to_string(k);
        if (i >= n) {
            sError = sWhere + " is cut short";
            return false;
        }
        size_t m = p[i++];
        // i never passes n, so the unsigned subtraction cannot wrap. The 2 covers the piece count
        // and spare byte after the sound.
        if (n - i < m + 2) {
            sError = sWhere + " is cut short";
            return false;
        }
        f.sSound.assign(reinterpret_cast<const char*>(p + i), m);
        i += m;
        size_t nPiece = p[i++];
        f.bSpare = p[i++];
        if (nPiece > kMaxPieces) {
            sError = sWhere + " has " + std::to_string(nPiece) + " pieces";
            return false;
        }
        // Counts the whole records that fit: 20 bytes left hold 2 pieces, so a count of 3 fails.
        if ((n - i) / kPieceRecordSize < nPiece) {
            sError = sWhere + " is cut short";
            return false;
        }
        for (size_t j = 0; j < nPiece; ++j, i += kPieceRecordSize) {
            PACKPIECE pc;
            pc.nSpr = static_cast<int>(LoadU32(p + i));
            pc.x = static_cast<short>(LoadU16(p + i + 4));
            pc.y = static_cast<short>(LoadU16(p + i + 6));
            pc.nTrans = p[i + 8];
            f.aPiece.push_back(pc);
        }
        ani.aFrame.push_back(std::move(f));
    }
    if (i != n) {
        sError = std::to_string(n - i) + " bytes after the last frame";
        return false;
    }
    return true;
}

std::vector<BYTE> EncodeHitTable(const std::vector<HITBOX>& aBox) {
    std::vector<BYTE> a;
    AppendU32(a, static_cast<DWORD>(aBox.size()));
    for (size_t i = 0; i < aBox.size(); ++i) {
        AppendU32(a, static_cast<DWORD>(i));
        AppendU16(a, static_cast<WORD>(aBox[i].left));
        AppendU16(a, static_cast<WORD>(aBox[i].top));
        AppendU16(a, static_cast<WORD>(aBox[i].right));
        AppendU16(a, static_cast<WORD>(aBox[i].bottom));
    }
    return a;
}

bool DecodeHitTable(const BYTE* p, size_t n, std::vector<HITBOX>& aBox, std::string& sError) {
    aBox.clear();
    if (n < 4) {
        sError = "no box count";
        return false;
    }
    int nCount = static_cast<int>(LoadU32(p));
    // The sign is tested first, since the cast would make a negative count huge. Two boxes need 28
    // bytes; with 27, 23 / 12 gives 1 and the count is refused.
    if (nCount < 0 || (n - 4) / kHitRecordSize < static_cast<size_t>(nCount)) {
        sError = "box count " + std::to_string(nCount) + " does not fit the entry";
        return false;
    }
    for (int i = 0; i < nCount; ++i) {
        // The last 4 steps over the stored sprite number; a box belongs to the sprite of its
        // position.
        const BYTE* q = p + 4 + kHitRecordSize * i + 4;
        aBox.push_back({static_cast<short>(LoadU16(q)), static_cast<short>(LoadU16(q + 2)),
                        static_cast<short>(LoadU16(q + 4)), static_cast<short>(LoadU16(q + 6))});
    }
    return true;
}
