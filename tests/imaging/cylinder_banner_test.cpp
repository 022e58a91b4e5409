// The About banner: the cylinder table and one frame of the turning strip.
#include <gtest/gtest.h>

#include "imaging/core/cylinder_banner.h"
#include "tests/support/pictures.h"

namespace {

// Every strip column its own colour, varying down the rows too.
Bitmap24 NumberedStrip() {
  return MakePicture(BannerStripWidth, BannerHeight, [](int x, int y) {
    return Bgr{static_cast<uint8_t>((200 - x % 97 + y) % 256), static_cast<uint8_t>(x / 5), static_cast<uint8_t>(x % 256)};
  });
}

Bgr Darkened(const Bitmap24& strip, int column, int y, int d) {
  const uint8_t* p = strip.Row(y) + 3 * column;
  return Bgr{static_cast<uint8_t>(std::max(0, p[0] - d)), static_cast<uint8_t>(std::max(0, p[1] - d)),
             static_cast<uint8_t>(std::max(0, p[2] - d))};
}

}  // namespace

TEST(CylinderBanner, TableRunsFromTheRightEdgeThroughTheFrontToTheLeft) {
  const auto& t = CylinderTable();
  const std::pair<int, int> cases[] = {{0, 112}, {1, 111}, {179, 0}, {180, 0}, {181, -1}, {345, -112}, {344, -111}, {360, -112}};
  for (const auto& [k, value] : cases) EXPECT_EQ(t[static_cast<size_t>(k)], value) << "k = " << k;
}

TEST(CylinderBanner, FrameWrapsTheStripRoundTheCylinder) {
  const Bitmap24 strip = NumberedStrip();
  for (int s : {0, 1, 600, 1043, 1224}) {
    Bitmap24 banner = Flat(BannerWidth, BannerHeight, 7);
    RenderBannerFrame(strip, s, banner);
    for (int y : {0, 55, 109}) {
      EXPECT_EQ(PixelAt(banner, 117, y), Darkened(strip, (s + 181) % 1225, y, 0)) << s;
      EXPECT_EQ(PixelAt(banner, 5, y), Darkened(strip, (s + 15) % 1225, y, 56)) << s;
      EXPECT_EQ(PixelAt(banner, 229, y), Darkened(strip, (s + 360) % 1225, y, 56)) << s;
      // Outside the cylinder nothing is touched.
      for (int x : {0, 4, 230, 234}) EXPECT_EQ(PixelAt(banner, x, y), Grey(7)) << x;
    }
  }
  // The last offset shows strip column 180 in the centre.
  Bitmap24 banner(BannerWidth, BannerHeight);
  RenderBannerFrame(strip, 1224, banner);
  EXPECT_EQ(PixelAt(banner, 117, 30), PixelAt(strip, 180, 30));
}

TEST(CylinderBanner, EveryColumnOfTheCylinderIsWritten) {
  const Bitmap24 strip = Flat(BannerStripWidth, BannerHeight, 255);
  Bitmap24 banner = Flat(BannerWidth, BannerHeight, 3);
  RenderBannerFrame(strip, 0, banner);
  for (int x = 5; x <= 229; ++x) EXPECT_NE(PixelAt(banner, x, 50), Grey(3)) << x;
  // Darker towards both edges, never below the darkest step.
  EXPECT_EQ(PixelAt(banner, 117, 50), Grey(255));
  EXPECT_EQ(PixelAt(banner, 5, 50), Grey(199));
}
