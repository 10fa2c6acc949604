// The tools' PNG reader on files whose chunk lengths promise more than any picture holds.
#include "support/run.h"
#include "tools/png.h"

#include <gtest/gtest.h>

#include <string>
#include <zlib.h>

namespace {

void Be32(std::string& s, uint32_t n) {
    for (int i = 3; i >= 0; --i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// A chunk with its CRC over type and data.
std::string Chunk(const std::string& sType, const std::string& sData) {
    std::string s;
    Be32(s, static_cast<uint32_t>(sData.size()));
    std::string sBody = sType + sData;
    s += sBody;
    Be32(s, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(sBody.data()),
                                        static_cast<uInt>(sBody.size()))));
    return s;
}

// The signature and the header of a 3 x 2 RGBA picture.
std::string Start() {
    std::string sHeader;
    Be32(sHeader, 3);
    Be32(sHeader, 2);
    sHeader += std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", sHeader);
}

TEST(PngRead, ATextChunkOfAGigabyteInATinyFileIsRefusedBeforeItIsAllocated) {
    // 122 bytes whose text chunk says it holds 1,634,992,165 bytes: the reader stops at the
    // length instead of asking for the memory first and finding the file short afterwards.
    TempDir dir;
    std::string s = Start();
    Be32(s, 1634992165u);
    s += "tEXt";
    s += std::string("dat\0 2026-12-18", 15);
    dir.Write("big.png", s);
    PNGPICTURE picture;
    std::string sError;
    EXPECT_FALSE(ReadPng(dir / "big.png", picture, sError));
    EXPECT_EQ(sError, dir / "big.png" + ": error: bad PNG file: tEXt: chunk data is too large");
    EXPECT_EQ(picture.nW, 0);
}

TEST(PngRead, ATextChunkUnderTheLimitIsRead) {
    // A real text chunk of 64 KB stays welcome: only lengths past 8 MB are refused.
    TempDir dir;
    std::string s =
        Start() + Chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(65536, 'a'));
    std::string sRaw;
    for (int y = 0; y < 2; ++y)
        sRaw += std::string(1, '\0') + std::string(12, '\x7F');
    uLongf nZ = compressBound(static_cast<uLong>(sRaw.size()));
    std::string sZ(nZ, '\0');
    compress(reinterpret_cast<Bytef*>(&sZ[0]), &nZ, reinterpret_cast<const Bytef*>(sRaw.data()),
             static_cast<uLong>(sRaw.size()));
    sZ.resize(nZ);
    s += Chunk("IDAT", sZ) + Chunk("IEND", "");
    dir.Write("text.png", s);
    PNGPICTURE picture;
    std::string sError;
    ASSERT_TRUE(ReadPng(dir / "text.png", picture, sError)) << sError;
    EXPECT_EQ(picture.nW, 3);
    EXPECT_EQ(picture.nH, 2);
    EXPECT_EQ(picture.aPixels.size(), 24u);
    EXPECT_EQ(picture.aPixels[5], 0x7F);
}

} // namespace
