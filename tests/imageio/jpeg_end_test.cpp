// A JPEG that lacks only its end marker still has every row and opens; one
// whose scan data or a later scan is cut off is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "imageio/picture_codec.h"
#include "tests/support/pictures.h"

namespace {

std::vector<uint8_t> Encode(const Bitmap24& picture, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.Width());
  cinfo.image_height = static_cast<JDIMENSION>(picture.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(picture.Row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
}

// Where the last scan's marker starts.
size_t LastScanAt(const std::vector<uint8_t>& jpeg) {
  size_t at = 0;
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) at = i;
  return at;
}

}  // namespace

TEST(JpegEnd, OnlyTheEndMarkerMissingOpensWithEveryRow) {
  const Bitmap24 picture = NoisePicture(61, 45, 7);
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::vector<uint8_t> whole = Encode(picture, progressive);
    ASSERT_EQ(whole[whole.size() - 2], 0xFF);
    ASSERT_EQ(whole[whole.size() - 1], 0xD9);
    const Bitmap24 expected = DecodeJpeg(whole);
    const std::vector<uint8_t> noEnd = Cut(whole, whole.size() - 2);
    EXPECT_TRUE(DecodeJpeg(noEnd).SamePixels(expected));
    EXPECT_TRUE(DecodePicture(noEnd).SamePixels(expected));
    // Half of the end marker is no more harm than none.
    EXPECT_TRUE(DecodeJpeg(Cut(whole, whole.size() - 1)).SamePixels(expected));
  }
}

TEST(JpegEnd, CutScanDataIsRefused) {
  const Bitmap24 picture = NoisePicture(61, 45, 8);
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::vector<uint8_t> whole = Encode(picture, progressive);
    std::vector<size_t> cuts = {whole.size() / 2, whole.size() - 3, whole.size() - 40};
    // A progressive file cut between two scans: every row is there, but
    // not every bit of them.
    if (progressive) cuts.push_back(LastScanAt(whole));
    for (size_t size : cuts) {
      try {
        DecodeJpeg(Cut(whole, size));
        ADD_FAILURE() << "opened when cut to " << size << " of " << whole.size();
      } catch (const PictureFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Premature end of JPEG file"), std::string::npos) << e.what();
      }
    }
  }
}
