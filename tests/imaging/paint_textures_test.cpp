/*
 * Tests loading the watercolour and impasto texture pictures into global tables. The tables are
 * kept column after column, 769 entries per column, and hold only each pixel's red byte. The extra
 * last row and column are zero, except the corner, which holds the mean. EnsurePaintTextures loads
 * only once, even when a pump calls it again mid-load. Missing pictures leave zeros for a later
 * call to fill, and a picture of the wrong size throws RangeError before any table is written.
 */
#include "imaging/effects/paint_textures.h"

#include <gtest/gtest.h>

#include "imaging/core/numeric.h"
#include "tests/support/paint_texture_pictures.h"

namespace {

// Every test starts and ends with the tables as at program start.
class PaintTextures : public ::testing::Test {
 protected:
  // The tables are globals, so each test starts and ends with them reset.
  void SetUp() override { ResetPaintTextures(); }
  void TearDown() override { ResetPaintTextures(); }
};

TEST_F(PaintTextures, TablesHoldTheRedBytesColumnAfterColumnWithTheMeanInTheCorner) {
  RecordingHost host;
  GivePaintTexturePictures(host);
  host.pictures["Watercolor_Texture"] = MakePicture(1024, 768, [](int x, int y) {
    // Only red varies, (x + 2y) mod 256, whose mean over the picture is 127.
    return Bgr{7, 9, static_cast<uint8_t>((x + 2 * y) % 256)};  // only red counts
  });
  LoadPaintTextures(host);

  for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {300, 200}, {1023, 767}, {517, 3}})
    EXPECT_EQ(WatercolorTextureTable[static_cast<size_t>(x) * 769 + y], (x + 2 * y) % 256) << x << "," << y;
  EXPECT_EQ(WatercolorTextureMean, 127);
  EXPECT_EQ(WatercolorTextureTable[1024 * 769 + 768], 127);
  EXPECT_EQ(ImpastoTextureTable[PaintTextureIndex(5, 3)], 90);
  EXPECT_EQ(ImpastoTextureTable[PaintTextureIndex(5, 4)], 180);
  EXPECT_EQ(ImpastoTextureMean, 150);
  EXPECT_EQ(ImpastoTextureTable[PaintTextureIndex(1024, 768)], 150);
  for (int y = 0; y < 768; ++y) {
    ASSERT_EQ(WatercolorTextureTable[PaintTextureIndex(1024, y)], 0) << y;
    ASSERT_EQ(ImpastoTextureTable[PaintTextureIndex(1024, y)], 0) << y;
  }
  for (int x = 0; x < 1024; ++x) {
    ASSERT_EQ(WatercolorTextureTable[PaintTextureIndex(x, 768)], 0) << x;
    ASSERT_EQ(ImpastoTextureTable[PaintTextureIndex(x, 768)], 0) << x;
  }
  // One pump a row of each picture, one between them and one at the end.
  EXPECT_EQ(host.pumps, 2 * 768 + 2);
}

TEST_F(PaintTextures, EnsureLoadsOnceEvenWhenAPumpAsksAgain) {
  RecordingHost host;
  GivePaintTexturePictures(host);
  int nested = 0;
  host.onPump = [&nested](RecordingHost& h) {
    ++nested;
    // This nested call reaches a load already in progress and must not start another.
    EnsurePaintTextures(h);  // a preview tick reaching a reader mid-load
  };
  EnsurePaintTextures(host);
  EXPECT_TRUE(PaintTexturesLoaded());
  EXPECT_EQ(host.pumps, 2 * 768 + 2);  // the nested calls loaded nothing more
  EXPECT_EQ(nested, host.pumps);

  // Once loaded, a changed picture is ignored and causes no further pumps.
  host.pictures["Watercolor_Texture"] = Flat(1024, 768, 3);
  EnsurePaintTextures(host);
  EXPECT_EQ(host.pumps, 2 * 768 + 2);
  EXPECT_EQ(WatercolorTextureMean, 127);
}

TEST_F(PaintTextures, MissingPicturesLeaveZerosAndALaterCallLoads) {
  RecordingHost bare;
  EnsurePaintTextures(bare);
  EXPECT_FALSE(PaintTexturesLoaded());
  EXPECT_EQ(WatercolorTextureMean, 0);
  EXPECT_EQ(WatercolorTextureTable[PaintTextureIndex(100, 100)], 0);

  RecordingHost host;
  GivePaintTexturePictures(host);
  EnsurePaintTextures(host);
  EXPECT_TRUE(PaintTexturesLoaded());
  EXPECT_EQ(WatercolorTextureTable[PaintTextureIndex(100, 100)], 44);
}

TEST_F(PaintTextures, APictureOfAnotherSizeIsRefusedBeforeAnyTableIsWritten) {
  for (const auto& [w, h] : {std::pair{1025, 768}, {1024, 769}, {1023, 768}, {512, 384}}) {
    RecordingHost host;
    GivePaintTexturePictures(host);
    host.pictures["Impasto_Texture2"] = Flat(w, h, 50);
    // Each wrong size must throw, leaving the tables as they were.
    EXPECT_THROW(EnsurePaintTextures(host), RangeError) << w << "x" << h;
    EXPECT_FALSE(PaintTexturesLoaded());
    EXPECT_EQ(WatercolorTextureMean, 0);
    EXPECT_EQ(WatercolorTextureTable[PaintTextureIndex(100, 100)], 0);
  }
  // The refusal does not stick: a good pair loads afterwards.
  RecordingHost host;
  GivePaintTexturePictures(host);
  EnsurePaintTextures(host);
  EXPECT_TRUE(PaintTexturesLoaded());
}

}  // namespace
