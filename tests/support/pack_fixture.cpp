/*
 * Checks picture data before handing it to the PNG writers, and drives quill to turn manifest text
 * into packs. BuildPack saves the manifest, calls RunQuill and leaves the exit code for the caller
 * to judge; MakePack records a test failure for any code but 0.
 */
#include "support/pack_fixture.h"

#include "tools/png.h"

#include <gtest/gtest.h>

void WriteIndexedPicture(const std::string& sPath, int nW, int nH, const std::vector<BYTE>& pixels,
                         const PALENTRY* pPalette) {
    // The writer gets a bare pointer, so the count is checked first. A fatal failure leaves only
    // this helper; its caller goes on.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(nW) * nH) << sPath;
    PALENTRY aGrey[256];
    for (int i = 0; i < 256; ++i)
        aGrey[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    std::string sError;
    ASSERT_TRUE(WritePngIndexed(sPath, nW, nH, pixels.data(), pPalette ? pPalette : aGrey, sError))
        << sError;
}

void WriteRgbaPicture(const std::string& sPath, int nW, int nH, const std::vector<BYTE>& rgba) {
    ASSERT_EQ(rgba.size(), static_cast<size_t>(nW) * nH * 4) << sPath;
    std::string sError;
    ASSERT_TRUE(WritePngRgba(sPath, nW, nH, rgba.data(), sError)) << sError;
}

RUNRESULT RunQuill(const std::vector<std::string>& args) {
    return RunProgram(QUILL_BIN, args);
}

RUNRESULT BuildPack(const TempDir& dir, const std::string& sPackName,
                    const std::string& sManifest) {
    std::string sManifestName = sPackName + ".manifest";
    dir.Write(sManifestName, sManifest);
    return RunQuill({"pack", "build", dir / sManifestName, "-o", dir / sPackName});
}

std::string MakePack(const TempDir& dir, const std::string& sPackName,
                     const std::string& sManifest) {
    RUNRESULT r = BuildPack(dir, sPackName, sManifest);
    // EXPECT_ and not ASSERT_, which cannot stand in a function that returns a value.
    EXPECT_EQ(r.nExit, 0) << "quill pack build " << sPackName << ":\n" << r.sErr;
    return dir / sPackName;
}
