// Scenery layers: scrolling of repeating and stopping pictures, placed sprites, scale changes
// and the vertical view, drawn from packs built with quill.
#include "platform/core/sprite.h"
#include "scenery/layer.h"
#include "scenery/layerspr.h"
#include "scenery/stage.h"
#include "scenery_fixture.h"
#include "support/pack_fixture.h"

namespace {

// Layer pictures are two rows high; the two rows of a column together name the column.
BYTE PicRow0(int c) {
    // The value runs from 1 to 250 and is never 0, so a picture pixel can be told from the
    // background, which Draw clears to 0.
    return static_cast<BYTE>(1 + c % 250);
}
BYTE PicRow1(int c) {
    // Counts blocks of 250 columns, which makes the pair of rows unique: column 5 gives 6/1,
    // column 255 gives 6/2 and column 639 gives 140/3.
    return static_cast<BYTE>(1 + c / 250);
}

constexpr int kWideW = 640;  // layer picture 0
// 80 columns wider than the 320 pixel screen, which is the whole distance a non-repeating layer
// can scroll.
constexpr int kShortW = 400; // layer picture 1
constexpr BYTE kDot = 200;   // placed sprite 0: 8 x 4 of this index
constexpr int kDotW = 8;
constexpr int kDotH = 4;

class LayerTest : public SceneryTest {
  protected:
    void SetUp() override {
        // Has to come first: it makes the display, the data folder and pStage that the rest relies
        // on.
        SceneryTest::SetUp();
        for (int w : {kWideW, kShortW}) {
            // The first w bytes are the upper row, the next w bytes the lower one.
            std::vector<BYTE> px(2 * w);
            for (int c = 0; c < w; ++c) {
                px[c] = PicRow0(c);
                px[w + c] = PicRow1(c);
            }
            WriteIndexedPicture(dir / ("w" + std::to_string(w) + ".png"), w, 2, px);
        }
        WriteIndexedPicture(dir / "dot.png", kDotW, kDotH, std::vector<BYTE>(kDotW * kDotH, kDot));
        // The order of the sprite lines gives the picture numbers: w640 becomes 0 and w400 becomes
        // 1.
        MakePack(dir, "layers.tdp", "pack sprites\nsprite w640.png\nsprite w400.png\n");
        MakePack(dir, "place.tdp", "pack sprites\nsprite dot.png\n");
        bmp.Create(320, 200);
    }
    CLAYER* Layer(int n) { return pStage->apLayer[n]; }
    void Draw(int nLayer) {
        // Clearing first means that a pixel read afterwards comes from this draw alone. DrawLayer
        // also advances the layer and its sprites by one step, so each call counts as a frame.
        bmp.Clear(0);
        pStage->DrawLayer(&bmp, nLayer);
    }
    BYTE At(int x, int y) const { return bmp.ppLine[y][x]; }
    // The two picture rows at y and y + 1 show the picture from column nFirst on, wrapping
    // at the width nW.
    ::testing::AssertionResult ShowsFrom(int nFirst, int nW, int y = 0) const {
        // Compares the full screen width in both rows; for example nFirst = 600 and nW = 640
        // expects column 639 at s = 39 and column 0 at s = 40.
        for (int s = 0; s < 320; ++s) {
            const int c = (nFirst + s) % nW;
            if (At(s, y) != PicRow0(c) || At(s, y + 1) != PicRow1(c))
                return ::testing::AssertionFailure()
                       << "column " << s << " shows " << int(At(s, y)) << "/" << int(At(s, y + 1))
                       << ", not picture column " << c;
        }
        return ::testing::AssertionSuccess();
    }
    // Every layer owns its records from the start, so use is told by IsFree and not by a null
    // pointer.
    int UsedRecords(int nLayer) {
        int n = 0;
        for (CLAYERSPR* p : Layer(nLayer)->apSpr)
            n += !p->IsFree();
        return n;
    }

    CBMP bmp;
};

TEST_F(LayerTest, NewLayerRepeatsAtSpeedOneAndScaleOneWithTwentyFreeRecords) {
    for (int i = 0; i < kStageLayers; ++i) {
        CLAYER* p = Layer(i);
        EXPECT_EQ(p->pPic, nullptr);
        EXPECT_EQ(p->bWrap, 1);
        EXPECT_EQ(p->nX, 0);
        EXPECT_EQ(p->nY, 0);
        EXPECT_EQ(p->nBaseY, 0);
        EXPECT_EQ(p->nSpeedX, 1);
        EXPECT_EQ(p->nStepY, 1);
        EXPECT_EQ(p->nScale, 1);
        EXPECT_EQ(UsedRecords(i), 0);
    }
}

TEST_F(LayerTest, RepeatingLayerJoinsTwoCopiesAndReturnsToTheStartAtItsWidth) {
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    ASSERT_EQ(pStage->SetLayerPicture(0, 0, 0, 0, 1), 1);
    ASSERT_EQ(Layer(0)->pPic->nW, kWideW);
    // One copy up to x = 319, two joined copies from 320 on, back to x = 0 when x reaches 640:
    // the screen always shows the picture from column x, wrapping at its end.
    for (int k = 0; k < 2 * kWideW + 10; ++k) {
        Draw(0);
        ASSERT_TRUE(ShowsFrom(k % kWideW, kWideW)) << "frame " << k;
        // The row below the two-row picture stays background.
        ASSERT_EQ(At(0, 2), 0) << "frame " << k;
        // The position moves after the picture is drawn, so 640 is left standing here. Only the
        // next draw sets it back to 0, shows column 0 and leaves 1, which is what the check after
        // it expects.
        if (k == kWideW - 1) {
            EXPECT_EQ(Layer(0)->nX, kWideW);
        }
        if (k == kWideW) {
            EXPECT_EQ(Layer(0)->nX, 1);
        }
    }
}

TEST_F(LayerTest, RepeatingLayerPastItsWidthStartsAgainFromColumnZero) {
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    // With a speed of 3 the position steps over 640 without hitting it, since 640 is not a
    // multiple of 3.
    pStage->SetLayerMotion(0, 3, 1, 1);
    ASSERT_EQ(pStage->SetLayerPicture(0, 0, 0, 0, 1), 1);
    // Draws 0 to 213 show columns 0, 3, ... 639; then x = 642 lies past the end (d = -2): the
    // layer goes back to exactly 0, not to 642 - 640, and goes on from there.
    for (int k = 0; k <= 213; ++k) {
        Draw(0);
        ASSERT_TRUE(ShowsFrom(3 * k, kWideW)) << "draw " << k;
    }
    // Draw 213 showed column 639 and then added 3. The step back to 0 waits for the next draw.
    EXPECT_EQ(Layer(0)->nX, 642);
    for (int j = 0; j < 5; ++j) {
        Draw(0);
        ASSERT_TRUE(ShowsFrom(3 * j, kWideW)) << "draw " << 214 + j;
    }
    // Five draws from 0 at 3 each; keeping the remainder of 2 would have given 17.
    EXPECT_EQ(Layer(0)->nX, 15);
}

TEST_F(LayerTest, NonRepeatingLayerStopsForGoodWhileItsSpritesMoveOn) {
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    ASSERT_EQ(pStage->SetLayerPicture(4, 0, 0, 1, 0), 1);
    ASSERT_EQ(pStage->PlaceSprite(4, 300, 50, 0), 1);
    // 400 - 320 = 80: from there the right edge of the picture meets the right edge of the screen.
    const int nStop = kShortW - 320;
    for (int k = 0; k < 250; ++k) {
        Draw(4);
        ASSERT_TRUE(ShowsFrom(k < nStop ? k : nStop, kShortW)) << "frame " << k;
        // A sprite moves before it is drawn, unlike the picture: after draw 0 it already stands at
        // 299, while the picture still showed column 0. After the last draw, k = 249, it is at 50
        // and still on the screen.
        const int px = 300 - (k + 1);
        ASSERT_EQ(Layer(4)->apSpr[0]->nX, px) << "frame " << k;
        ASSERT_EQ(At(px, 50), kDot) << "frame " << k;
        ASSERT_EQ(At(px + kDotW - 1, 50 + kDotH - 1), kDot) << "frame " << k;
        // The first pixel past the right edge is clear, so the sprite stands exactly at px and not
        // further right.
        ASSERT_EQ(At(px + kDotW, 50), 0) << "frame " << k;
    }
    EXPECT_EQ(Layer(4)->nX, nStop);
}

TEST_F(LayerTest, SpriteThatLeavesOnTheLeftIsReleasedAndItsRecordReused) {
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    ASSERT_EQ(pStage->PlaceSprite(3, 2, 10, 0), 1);
    // Fills the remaining records, so that a later placement can only succeed in the one that
    // record 0 gives back.
    for (int i = 1; i < kLayerSprites; ++i)
        ASSERT_EQ(pStage->PlaceSprite(3, 300, 10 + 5 * i, 0), 1);
    ASSERT_EQ(UsedRecords(3), kLayerSprites);
    // After draw k the sprite stands at 2 - k; it goes once its right edge is left of x = 0.
    for (int k = 1; k <= 10; ++k) {
        Draw(3);
        ASSERT_FALSE(Layer(3)->apSpr[0]->IsFree()) << "draw " << k;
    }
    // After ten draws the sprite stands at -8 and covers -8 to -1. Nothing of it shows, yet its
    // record is still in use, because the right edge -8 + 8 = 0 is not yet left of the screen.
    EXPECT_EQ(At(0, 10), 0);
    // The eleventh draw takes it to -9, its right edge to -1, and the record is freed.
    Draw(3);
    EXPECT_TRUE(Layer(3)->apSpr[0]->IsFree());
    EXPECT_EQ(UsedRecords(3), kLayerSprites - 1);

    // Row 150 lies below the other sprites, so the pixel checked at the end can only come from
    // this one. It is read at 99 because the draw moves the sprite first.
    ASSERT_EQ(pStage->PlaceSprite(3, 100, 150, 0), 1);
    EXPECT_FALSE(Layer(3)->apSpr[0]->IsFree());
    EXPECT_EQ(Layer(3)->apSpr[0]->nX, 100);
    EXPECT_EQ(Layer(3)->apSpr[0]->nY, 150);
    Draw(3);
    EXPECT_EQ(At(99, 150), kDot);
}

TEST_F(LayerTest, SpritePlacedOnAScaledLayerStandsAtItsPixelPosition) {
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    // Speed 0 keeps the sprite's x fixed during the draw. The scale must be set before placing,
    // since the position is stored multiplied by it.
    pStage->SetLayerMotion(5, 0, 8, 4);
    pStage->ScrollLayersDown(); // the layer at 8 scaled units, 2 pixels, down
    ASSERT_EQ(pStage->PlaceSprite(5, 25, 15, 0), 1);
    // Stored scaled: 25 x 4 and 15 x 4 + 8.
    EXPECT_EQ(Layer(5)->apSpr[0]->nX, 100);
    EXPECT_EQ(Layer(5)->apSpr[0]->nY, 68);
    // Drawing divides by the scale again: 100 / 4 = 25 and 68 / 4 = 17. The clear pixels to the
    // left, above and to the right pin down the exact place.
    Draw(5);
    EXPECT_EQ(At(25, 17), kDot);
    EXPECT_EQ(At(24, 17), 0);
    EXPECT_EQ(At(25, 16), 0);
    EXPECT_EQ(At(25 + kDotW - 1, 17 + kDotH - 1), kDot);
    EXPECT_EQ(At(25 + kDotW, 17), 0);
}

TEST_F(LayerTest, TwentyFirstSpriteIsDroppedAndTheOthersStay) {
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    // Without horizontal speed the records can still be compared with their placed positions, and
    // the draw leaves them there.
    pStage->SetLayerMotion(6, 0, 1, 1);
    for (int i = 0; i < kLayerSprites; ++i)
        ASSERT_EQ(pStage->PlaceSprite(6, 10 * i, 3 * i, 0), 1);
    // A full layer still reports 1, so the result does not tell a caller that the sprite was
    // dropped; only the records and the screen show it.
    EXPECT_EQ(pStage->PlaceSprite(6, 50, 150, 0), 1);
    EXPECT_EQ(UsedRecords(6), kLayerSprites);
    for (int i = 0; i < kLayerSprites; ++i) {
        EXPECT_EQ(Layer(6)->apSpr[i]->nX, 10 * i) << "record " << i;
        EXPECT_EQ(Layer(6)->apSpr[i]->nY, 3 * i) << "record " << i;
    }
    Draw(6);
    EXPECT_EQ(At(50, 150), 0);
    // The last record, i = 19, stands at 10 x 19 = 190 and 3 x 19 = 57.
    EXPECT_EQ(At(190, 57), kDot);
}

TEST_F(LayerTest, ScaleChangeKeepsThePictureInPlaceButPlacedSpritesShrinkTowardsTheCorner) {
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    pStage->SetLayerMotion(2, 0, 1, 1);
    ASSERT_EQ(pStage->SetLayerPicture(2, 40, 0, 0, 1), 1);
    ASSERT_EQ(pStage->PlaceSprite(2, 100, 60, 0), 1);
    Draw(2);
    ASSERT_TRUE(ShowsFrom(40, kWideW));
    ASSERT_EQ(At(100, 60), kDot);

    // The layer's own position is converted, 40 x 4 = 160, and drawn at 160 / 4 = 40 as before.
    // The stored sprite positions are left alone, so 100 and 60 are now divided by 4 and land at
    // 25 and 15.
    pStage->SetLayerMotion(2, 0, 1, 4);
    EXPECT_EQ(Layer(2)->nScale, 4);
    EXPECT_EQ(Layer(2)->nX, 160);
    Draw(2);
    EXPECT_TRUE(ShowsFrom(40, kWideW));
    EXPECT_EQ(At(25, 15), kDot);
    EXPECT_EQ(At(100, 60), 0);
}

TEST_F(LayerTest, ScaleChangeTruncatesThePixelPositionTowardsZero) {
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    pStage->SetLayerMotion(1, -3, 3, 2);
    ASSERT_EQ(pStage->SetLayerPicture(1, 0, 0, 0, 1), 1);
    // The draw adds the speed of -3 to x and the scroll adds the step of 3 to y, which gives both
    // signs an odd value that 2 does not divide.
    Draw(1);
    pStage->ScrollLayersDown();
    ASSERT_EQ(Layer(1)->nX, -3);
    ASSERT_EQ(Layer(1)->nY, 3);
    // The old scale is divided out before the new one is applied: -3 / 2 = -1, times 4 is -4, and
    // 3 / 2 = 1, times 4 is 4. Multiplying first would give -6 and 6; rounding down would give -8
    // for x.
    pStage->SetLayerMotion(1, 0, 3, 4);
    EXPECT_EQ(Layer(1)->nX, -4);
    EXPECT_EQ(Layer(1)->nY, 4);
    EXPECT_EQ(Layer(1)->nSpeedX, 0);
    EXPECT_EQ(Layer(1)->nStepY, 3);
}

TEST_F(LayerTest, ScaleZeroIsRefusedAndTheLayerKeepsItsMotion) {
    pStage->SetLayerMotion(5, 4, 2, 3);
    // The call is refused as a whole: speed and step must not change either, although their values
    // alone would be acceptable.
    pStage->SetLayerMotion(5, 7, 7, 0);
    EXPECT_EQ(Layer(5)->nSpeedX, 4);
    EXPECT_EQ(Layer(5)->nStepY, 2);
    EXPECT_EQ(Layer(5)->nScale, 3);
    Draw(5);
}

// One row per layer. The expected value is nBaseY x nScale - nStep x v / 3, with the division
// truncating towards zero: 50 x 2 - 3 x 10 / 3 = 90, and 0 - 2 x 5 / 3 = -3.
struct VIEWCASE {
    int nScale;
    int nBaseY;
    int nStep;
    int v;
    int nY; // scaled
};

TEST_F(LayerTest, ScrollLayersToSetsEveryLayerFromItsBaseAndAThirdOfStepTimesView) {
    const VIEWCASE aCase[kStageLayers] = {
        {1, 50, 3, 0, 50},  {1, 50, 3, 10, 40}, {2, 50, 3, 10, 90}, {1, 0, 2, 5, -3},
        {1, 0, 2, -5, 3},   {1, 0, 1, -1, 0},   {3, -4, 1, 9, -15}, {1, 20, 0, 99, 20},
        {4, 8, -3, 10, 42}, {1, 0, 3, 0, 0},
    };
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    for (int i = 0; i < kStageLayers; ++i) {
        pStage->SetLayerMotion(i, 0, aCase[i].nStep, aCase[i].nScale);
        // Picture -1 sets the base without a picture. It is accepted only because a layer pack has
        // been opened above.
        ASSERT_EQ(pStage->SetLayerPicture(i, 0, aCase[i].nBaseY, -1, 1), 1);
    }
    ASSERT_EQ(pStage->PlaceSprite(2, 10, 70, 0), 1);
    // One view for all layers: the cases that share it are checked together.
    for (int v : {0, 10, 5, -5, -1, 9, 99}) {
        // Each view is worked out from the base and not from the previous position, so the views
        // may jump up and down in this list without adding up.
        pStage->ScrollLayersTo(v);
        for (int i = 0; i < kStageLayers; ++i)
            if (aCase[i].v == v) {
                EXPECT_EQ(Layer(i)->nY, aCase[i].nY) << "layer " << i << " view " << v;
            }
    }
    // ScrollLayersTo moves the layers only. The sprite keeps 70 x 2 = 140 through all the views,
    // unlike with ScrollLayersDown and ScrollLayersUp.
    EXPECT_EQ(Layer(2)->apSpr[0]->nY, 140);

    // The picture is drawn at the scaled position divided by the scale.
    pStage->ScrollLayersTo(10);
    // Setting a picture leaves the current nY of 90 alone, so it appears at row 90 / 2 = 45 and
    // not at its base of 50.
    ASSERT_EQ(pStage->SetLayerPicture(2, 0, 50, 0, 1), 1);
    Draw(2);
    EXPECT_TRUE(ShowsFrom(0, kWideW, 45));
}

TEST_F(LayerTest, ScrollLayersDownAndUpMoveLayersAndTheirSpritesByTheStep) {
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    pStage->SetLayerMotion(7, 1, 5, 1);
    ASSERT_EQ(pStage->PlaceSprite(7, 30, 10, 0), 1);
    ASSERT_EQ(pStage->PlaceSprite(0, 30, 10, 0), 1);
    pStage->ScrollLayersDown();
    EXPECT_EQ(Layer(7)->nY, 5);
    EXPECT_EQ(Layer(7)->apSpr[0]->nY, 15);
    // Layer 0 still has the initial step of 1, so one call moves each layer by its own amount.
    EXPECT_EQ(Layer(0)->nY, 1);
    EXPECT_EQ(Layer(0)->apSpr[0]->nY, 11);
    pStage->ScrollLayersUp();
    pStage->ScrollLayersUp();
    EXPECT_EQ(Layer(7)->nY, -5);
    EXPECT_EQ(Layer(7)->apSpr[0]->nY, 5);
    // A sprite placed now lands relative to the layer's position.
    ASSERT_EQ(pStage->PlaceSprite(7, 30, 10, 0), 1);
    // 10 plus the layer's -5. It matches the first sprite, which was placed at 10 while the layer
    // stood at 0 and has moved with it since.
    EXPECT_EQ(Layer(7)->apSpr[1]->nY, 5);
}

TEST_F(LayerTest, PictureMinusOneRemovesThePictureOnceAPackObjectExists) {
    EXPECT_EQ(pStage->SetLayerPicture(0, 0, 0, -1, 1), 0);
    // The open fails but leaves a pack object behind, and that is enough for picture -1 to be
    // accepted. A real picture number still fails below, as the pack holds none.
    EXPECT_EQ(pStage->OpenLayerPack("missing.tdp"), 0);
    EXPECT_EQ(pStage->SetLayerPicture(0, 3, 4, -1, 0), 1);
    EXPECT_EQ(Layer(0)->nX, 3);
    EXPECT_EQ(Layer(0)->nBaseY, 4);
    EXPECT_EQ(Layer(0)->bWrap, 0);
    EXPECT_EQ(pStage->SetLayerPicture(0, 0, 0, 0, 1), 0);

    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    ASSERT_EQ(pStage->SetLayerPicture(0, 0, 0, 0, 1), 1);
    ASSERT_NE(Layer(0)->pPic, nullptr);
    EXPECT_EQ(pStage->SetLayerPicture(0, 0, 0, -1, 1), 1);
    EXPECT_EQ(Layer(0)->pPic, nullptr);
    Draw(0);
    EXPECT_EQ(At(0, 0), 0);
}

TEST_F(LayerTest, PictureThePackCannotDeliverLeavesTheLayerAsItWas) {
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    ASSERT_EQ(pStage->SetLayerPicture(8, 12, 30, 1, 0), 1);
    tagSSPR* pPic = Layer(8)->pPic;
    // 2 is the first number past the pack's two pictures, and -2 shows that only -1 means "no
    // picture". The other arguments differ from the kept 12, 30 and 0, so a partly applied call
    // would be noticed.
    for (int n : {2, -2, 32767}) {
        EXPECT_EQ(pStage->SetLayerPicture(8, 0, 0, n, 1), 0) << n;
        EXPECT_EQ(Layer(8)->pPic, pPic);
        EXPECT_EQ(Layer(8)->nX, 12);
        EXPECT_EQ(Layer(8)->nBaseY, 30);
        EXPECT_EQ(Layer(8)->bWrap, 0);
    }
}

TEST_F(LayerTest, PlaceSpriteWithoutAPackOrAPictureOrALayerPlacesNothing) {
    EXPECT_EQ(pStage->PlaceSprite(0, 0, 0, 0), 0);
    EXPECT_EQ(pStage->OpenSpritePack("missing.tdp"), 0);
    EXPECT_EQ(pStage->PlaceSprite(0, 0, 0, 0), 0);
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    EXPECT_EQ(pStage->PlaceSprite(0, 0, 0, 1), 0);
    // -1 has no special meaning for sprites, unlike in SetLayerPicture.
    EXPECT_EQ(pStage->PlaceSprite(0, 0, 0, -1), 0);
    EXPECT_EQ(pStage->PlaceSprite(10, 0, 0, 0), 0);
    EXPECT_EQ(pStage->PlaceSprite(-1, 0, 0, 0), 0);
    for (int i = 0; i < kStageLayers; ++i)
        EXPECT_EQ(UsedRecords(i), 0) << "layer " << i;
}

TEST_F(LayerTest, LayerNumbersOutsideTheTenAreRefused) {
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    for (int n : {-1, 10, 255}) {
        EXPECT_EQ(pStage->SetLayerPicture(n, 0, 0, 0, 1), 0) << n;
        // Neither this call nor Draw reports a result, so the refusal is judged by the ten layers
        // still having scale 1 and the bitmap staying empty.
        pStage->SetLayerMotion(n, 9, 9, 9);
        Draw(n);
    }
    for (int i = 0; i < kStageLayers; ++i) {
        EXPECT_EQ(Layer(i)->pPic, nullptr);
        EXPECT_EQ(Layer(i)->nScale, 1);
    }
    EXPECT_EQ(At(0, 0), 0);
}

TEST_F(LayerTest, ResetLayersFreesEverySpriteButKeepsPicturesAndMotion) {
    ASSERT_EQ(pStage->OpenLayerPack("layers.tdp"), 1);
    ASSERT_EQ(pStage->OpenSpritePack("place.tdp"), 1);
    ASSERT_EQ(pStage->SetLayerPicture(9, 0, 0, 0, 1), 1);
    pStage->SetLayerMotion(9, 2, 3, 2);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(pStage->PlaceSprite(9, 100, 20 * i, 0), 1);
        ASSERT_EQ(pStage->PlaceSprite(i, 100, 20 * i, 0), 1);
    }
    pStage->ResetLayers();
    for (int i = 0; i < kStageLayers; ++i)
        EXPECT_EQ(UsedRecords(i), 0) << "layer " << i;
    EXPECT_NE(Layer(9)->pPic, nullptr);
    EXPECT_EQ(Layer(9)->nSpeedX, 2);
    EXPECT_EQ(Layer(9)->nScale, 2);
    // Record 0 was stored at 100 x 2 = 200; freeing a record also clears its position.
    EXPECT_EQ(Layer(9)->apSpr[0]->nX, 0);
    EXPECT_EQ(Layer(9)->apSpr[0]->nY, 0);
}

TEST_F(LayerTest, PictureOfWidthZeroScrollsWithoutDrawing) {
    std::vector<BYTE> bytes = EncodeSprite(0, 4, nullptr, kSpriteTransparent);
    for (int bWrap : {1, 0}) {
        SCOPED_TRACE(bWrap);
        tagSSPR* pSpr = MakeSprite(bytes.data(), bytes.size());
        ASSERT_NE(pSpr, nullptr);
        // Hands the picture to the layer directly, without a pack. With a width of 0 the repeating
        // case has no column to wrap to and the other has no distance to scroll.
        Layer(0)->SetPicture(pSpr, 0, 0, bWrap);
        for (int k = 0; k < 5; ++k) {
            Draw(0);
            ASSERT_EQ(At(0, 0), 0);
        }
        // Five draws at speed 1 would reach 5 if the position ran on freely. It has to start again
        // or stop instead.
        EXPECT_LE(Layer(0)->nX, 1);
    }
}

} // namespace
