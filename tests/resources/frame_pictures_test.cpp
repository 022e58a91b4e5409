// The frame pictures as the program decodes them: landscape, a white
// opening over the quarter points of the middle row and column, and no
// frame pixel on that row and column that reads as white.
#include <gtest/gtest.h>

#include "imageio/picture_codec.h"
#include "imaging/effects/frames.h"
#include "resources/builtin_pictures.h"
#include "tools/U_controls2.h"

namespace {

bool White(const Bitmap24& b, int x, int y) {
  const uint8_t* p = b.Row(y) + 3 * x;
  return IsFrameWhite(p[2], p[1], p[0]);
}

// The white run through (x, y) along the row (or column) is one run: from
// its ends outward nothing is white again.
void ExpectOneWhiteRun(const Bitmap24& b, bool row, const std::string& name) {
  const int n = row ? b.Width() : b.Height();
  const int mid = row ? b.Height() / 2 : b.Width() / 2;
  auto white = [&](int i) { return row ? White(b, i, mid) : White(b, mid, i); };
  for (int i = n / 4; i <= n - n / 4; ++i) ASSERT_TRUE(white(i)) << name << (row ? " row " : " column ") << i;
  int first = n / 4, last = n - n / 4;
  while (first > 0 && white(first - 1)) --first;
  while (last < n - 1 && white(last + 1)) ++last;
  for (int i = 0; i < first; ++i) ASSERT_FALSE(white(i)) << name << (row ? " row " : " column ") << i;
  for (int i = last + 1; i < n; ++i) ASSERT_FALSE(white(i)) << name << (row ? " row " : " column ") << i;
  // A frame is there on both sides.
  EXPECT_GT(first, n / 20) << name;
  EXPECT_LT(last, n - 1 - n / 20) << name;
}

}  // namespace

TEST(FramePictures, EachHasAWhiteOpeningInAFrame) {
  for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame6", "Frame7", "Frame8", "Frame10",
                           "Frame11", "frame12", "frame13", "frame14"}) {
    SCOPED_TRACE(name);
    const Bitmap24 b = DecodePicture(BuiltInPictureFile(std::string(name) + ".jpg"));
    ASSERT_GT(b.Width(), b.Height());  // landscape
    ExpectOneWhiteRun(b, true, name);
    ExpectOneWhiteRun(b, false, name);
    const TFrameOpening o = FindFrameOpening(b);
    EXPECT_GT(o.Left, 0);
    EXPECT_GT(o.Top, 0);
    EXPECT_GT(o.Right, 0);
    EXPECT_GT(o.Bottom, 0);
  }
}

TEST(FramePictures, TheTablesNameThePicturesAndFallBackToTheFirst) {
  EXPECT_EQ(RealisticFramePictureName(1), "Frame1.jpg");
  EXPECT_EQ(RealisticFramePictureName(7), "Frame7.jpg");
  EXPECT_EQ(RealisticFramePictureName(8), "Frame10.jpg");
  EXPECT_EQ(RealisticFramePictureName(12), "frame14.jpg");
  EXPECT_EQ(ColoredFramePictureName(3), "Frame8.jpg");
  EXPECT_EQ(ColoredFramePictureName(5), "Frame7.jpg");
  for (int outside : {0, 13, -1}) EXPECT_EQ(RealisticFramePictureName(outside), "Frame1.jpg");
  for (int outside : {0, 6}) EXPECT_EQ(ColoredFramePictureName(outside), "Frame1.jpg");
  for (int n = 1; n <= 12; ++n) EXPECT_FALSE(BuiltInPictureFile(RealisticFramePictureName(n)).empty()) << n;
  for (int n = 1; n <= 5; ++n) EXPECT_FALSE(BuiltInPictureFile(ColoredFramePictureName(n)).empty()) << n;
}
