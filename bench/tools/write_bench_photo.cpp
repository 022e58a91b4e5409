// Writes the benchmarks' 12-megapixel photograph for the ImageMagick anchors
// of scripts/bench --summary: a binary PPM, or, for a name ending in .jpg,
// .png or .bmp, the file our own batch would write in that format.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "imageio/picture_codec.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.ppm\n", argv[0]);
    return 2;
  }
  const Bitmap24& photo = BenchPhoto12MP();
  const std::string path = argv[1];
  if (path.size() < 4 || path.substr(path.size() - 4) != ".ppm") {
    try {
      SavePictureFile(path, photo);
      return 0;
    } catch (const PictureFileError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  std::fprintf(f, "P6\n%d %d\n255\n", photo.Width(), photo.Height());
  std::vector<uint8_t> rgb(3 * static_cast<size_t>(photo.Width()));
  bool ok = true;
  for (int y = 0; y < photo.Height() && ok; ++y) {
    const uint8_t* p = photo.Row(y);
    for (int x = 0; x < photo.Width(); ++x) {
      rgb[3 * x] = p[3 * x + 2];
      rgb[3 * x + 1] = p[3 * x + 1];
      rgb[3 * x + 2] = p[3 * x];
    }
    ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  }
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
