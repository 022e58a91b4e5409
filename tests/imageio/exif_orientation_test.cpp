// Camera pictures with an Exif orientation open upright; broken Exif blocks
// open as stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imageio/exif_orientation.h"
#include "imageio/jfif_density.h"
#include "imageio/picture_codec.h"
#include "tests/support/pictures.h"

namespace {

constexpr int StoredWidth = 32, StoredHeight = 16;
const Bgr Red{0, 0, 255}, Green{0, 255, 0}, Blue{255, 0, 0}, White{255, 255, 255};

// Four flat quarters: red, green above blue, white.
Bitmap24 Quarters() {
  return MakePicture(StoredWidth, StoredHeight, [](int x, int y) {
    const bool right = x >= StoredWidth / 2, bottom = y >= StoredHeight / 2;
    return bottom ? (right ? White : Blue) : (right ? Green : Red);
  });
}

void Put16(std::vector<uint8_t>& b, unsigned v, bool little) {
  if (little) {
    b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
  } else {
    b.push_back(static_cast<uint8_t>(v >> 8)), b.push_back(static_cast<uint8_t>(v));
  }
}
void Put32(std::vector<uint8_t>& b, uint32_t v, bool little) {
  if (little) {
    Put16(b, v & 0xFFFF, true), Put16(b, v >> 16, true);
  } else {
    Put16(b, v >> 16, false), Put16(b, v & 0xFFFF, false);
  }
}

// A TIFF structure as cameras write it: a maker entry, then the orientation.
std::vector<uint8_t> Tiff(bool little, unsigned orientation, unsigned type = 3) {
  std::vector<uint8_t> t = little ? std::vector<uint8_t>{'I', 'I'} : std::vector<uint8_t>{'M', 'M'};
  Put16(t, 42, little);
  Put32(t, 8, little);
  Put16(t, 2, little);
  Put16(t, 0x010F, little), Put16(t, 2, little), Put32(t, 4, little);  // ASCII "Cam", inline
  t.insert(t.end(), {'C', 'a', 'm', 0});
  Put16(t, 0x0112, little), Put16(t, type, little), Put32(t, 1, little);
  Put16(t, orientation, little), Put16(t, 0, little);
  Put32(t, 0, little);  // no further directory
  return t;
}

// An APP1 segment with the Exif identifier; its length field may lie.
std::vector<uint8_t> App1(const std::vector<uint8_t>& tiff, int lengthDelta = 0) {
  std::vector<uint8_t> s = {0xFF, 0xE1};
  const unsigned length = static_cast<unsigned>(2 + 6 + tiff.size() + lengthDelta);
  Put16(s, length, false);
  s.insert(s.end(), {'E', 'x', 'i', 'f', 0, 0});
  s.insert(s.end(), tiff.begin(), tiff.end());
  return s;
}

// A JPEG written by libjpeg (JFIF header at 600 dpi) with the segment put
// right after its APP0, where cameras that also write JFIF put theirs.
std::vector<uint8_t> JpegWith(const std::vector<uint8_t>& segment) {
  JpegWriteOptions options;
  options.FullChroma = true;
  options.Density = JfifDensity{1, 600, 600};
  std::vector<uint8_t> jpeg = EncodeJpeg(Quarters(), options);
  const size_t app0End = 4 + ((jpeg[4] << 8) | jpeg[5]);
  jpeg.insert(jpeg.begin() + static_cast<ptrdiff_t>(app0End), segment.begin(), segment.end());
  return jpeg;
}

bool Near(Bgr a, Bgr b) {
  return std::abs(a.B - b.B) < 24 && std::abs(a.G - b.G) < 24 && std::abs(a.R - b.R) < 24;
}

struct OrientationCase {
  int Orientation;
  int Width, Height;
  Bgr TopLeft, TopRight, BottomLeft;
};

TEST(ExifOrientation, EveryValueOpensUprightInBothByteOrders) {
  const OrientationCase cases[] = {
      {1, 32, 16, Red, Green, Blue},   {2, 32, 16, Green, Red, White}, {3, 32, 16, White, Blue, Green},
      {4, 32, 16, Blue, White, Red},   {5, 16, 32, Red, Blue, Green},  {6, 16, 32, Blue, Red, White},
      {7, 16, 32, White, Green, Blue}, {8, 16, 32, Green, White, Red},
  };
  for (const bool little : {true, false})
    for (const OrientationCase& c : cases) {
      SCOPED_TRACE("orientation " + std::to_string(c.Orientation) + (little ? " II" : " MM"));
      const std::vector<uint8_t> file = JpegWith(App1(Tiff(little, c.Orientation)));
      EXPECT_EQ(ReadExifOrientation(file), c.Orientation);
      const JpegInfo info = ReadJpegInfo(file);
      EXPECT_EQ(info.Width, c.Width);
      EXPECT_EQ(info.Height, c.Height);
      const Bitmap24 picture = DecodePicture(file);
      ASSERT_EQ(picture.Width(), c.Width);
      ASSERT_EQ(picture.Height(), c.Height);
      // Sampled a few pixels inside each corner's quarter, clear of the
      // block edges where JPEG mixes the colours.
      EXPECT_TRUE(Near(PixelAt(picture, 3, 3), c.TopLeft));
      EXPECT_TRUE(Near(PixelAt(picture, c.Width - 4, 3), c.TopRight));
      EXPECT_TRUE(Near(PixelAt(picture, 3, c.Height - 4), c.BottomLeft));
      // The resolution is read as before.
      EXPECT_EQ(DpiFromJfif(file), 600);
    }
}

TEST(ExifOrientation, TurnsAreExactAndUndoEachOther) {
  const Bitmap24 stored = NoisePicture(7, 4, 11);
  const std::pair<int, int> inverses[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 8}, {7, 7}, {8, 6}};
  for (const auto& [turn, back] : inverses) {
    Bitmap24 p = stored;
    ApplyExifOrientation(p, turn);
    EXPECT_EQ(p.Width(), OrientationSwapsSides(turn) ? 4 : 7);
    ApplyExifOrientation(p, back);
    EXPECT_TRUE(p.SamePixels(stored)) << turn;
  }
  // A quarter turn twice is a half turn.
  Bitmap24 twice = stored, half = stored;
  ApplyExifOrientation(twice, 6);
  ApplyExifOrientation(twice, 6);
  ApplyExifOrientation(half, 3);
  EXPECT_TRUE(twice.SamePixels(half));
}

TEST(ExifOrientation, BrokenBlocksOpenAsStored) {
  auto bigEndian = [](std::vector<uint8_t> t, size_t at, unsigned v) {
    t[at] = static_cast<uint8_t>(v >> 8), t[at + 1] = static_cast<uint8_t>(v);
    return t;
  };
  const std::vector<uint8_t> good = Tiff(false, 6);
  const std::vector<uint8_t> cutTiff(good.begin(), good.begin() + 20);
  const std::vector<std::vector<uint8_t>> segments = {
      App1(Tiff(false, 9)),                       // no such orientation
      App1(Tiff(false, 0)),
      App1(Tiff(false, 6, 4)),                    // not a short
      App1(bigEndian(good, 2, 43)),               // not a TIFF
      App1(bigEndian(bigEndian(good, 4, 0), 6, 0xFFF0)),  // directory beyond the block
      App1(bigEndian(bigEndian(good, 8, 0xFFFF), 22, 0x0110)),  // no orientation, more entries than bytes
      App1(cutTiff),                              // the entry cut in the middle
      App1(good, 30000),                          // a length past the file's end
      App1(good, -20),                            // a length that cuts the directory
  };
  for (size_t i = 0; i < segments.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<uint8_t> file = JpegWith(segments[i]);
    EXPECT_EQ(ReadExifOrientation(file), 1);
  }
  // Decodable ones open at the stored size.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(DecodePicture(JpegWith(segments[i])).Width(), StoredWidth) << i;
  // Bytes that are no JPEG at all, or end inside a marker.
  EXPECT_EQ(ReadExifOrientation({}), 1);
  const std::vector<uint8_t> start = {0xFF, 0xD8, 0xFF, 0xE1, 0x00};
  EXPECT_EQ(ReadExifOrientation(start), 1);
  // An Exif block after other APP1 data (an XMP packet first) is still found.
  std::vector<uint8_t> xmp = {0xFF, 0xE1, 0x00, 0x08, 'h', 't', 't', 'p', ':', '/'};
  const std::vector<uint8_t> exif = App1(Tiff(true, 8));
  xmp.insert(xmp.end(), exif.begin(), exif.end());
  EXPECT_EQ(ReadExifOrientation(JpegWith(xmp)), 8);
}

}  // namespace
