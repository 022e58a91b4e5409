// The effect samples embedded for the thumbnail pop-up: one for every row of
// the final-render table, each its own picture.
#include <gtest/gtest.h>

#include <set>

#include "imageio/picture_codec.h"
#include "mainwindow/U_Main.h"
#include "resources/builtin_pictures.h"

// A new row of the final-render table needs its sample.
TEST(EffectSamples, OneForEveryEffectTheFinalRenderDraws) {
  std::set<int> available, sampled;
  for (const TFinalRenderRow& row : TForm1::FinalRenderTable) available.insert(row.Id);
  for (int id = 0; id < 30; ++id)
    if (!EffectSampleFile(id).empty()) sampled.insert(id);
  EXPECT_EQ(sampled, available);
  EXPECT_EQ(EffectSampleEntries().size(), sampled.size());
  EXPECT_TRUE(EffectSampleFile(30).empty());
  EXPECT_TRUE(EffectSampleFile(-1).empty());
}

TEST(EffectSamples, EachIsItsOwnPictureOfTheThumbnailSize) {
  std::vector<Bitmap24> pictures;
  for (int id = 0; id < 30; ++id) {
    const std::span<const uint8_t> file = EffectSampleFile(id);
    if (file.empty()) continue;
    Bitmap24 p = DecodePicture(file);
    EXPECT_EQ(p.Width(), 195) << id;
    EXPECT_EQ(p.Height(), 195) << id;
    for (size_t other = 0; other < pictures.size(); ++other)
      EXPECT_FALSE(p.SamePixels(pictures[other])) << "effect " << id << " looks like an earlier one";
    pictures.push_back(std::move(p));
  }
}
