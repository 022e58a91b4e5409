// The built-in pictures: their bound sizes, channels and tile layouts, and
// the properties their readers rely on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <cmath>

#include "imageio/picture_codec.h"
#include "languages/U_Repository.h"
#include "resources/builtin_pictures.h"
#include "resources/generator/materials.h"
#include "resources/generator/toolkit.h"
#include "tests/support/pictures.h"
#include "tests/support/qt_app.h"

namespace {

// Decodes a built-in picture, looked up by file name, into a 24-bit bitmap.
Bitmap24 Decoded(const char* name) { return DecodePicture(BuiltInPictureFile(name)); }

// Reads the byte at offset 2 of a three-byte pixel. The tone tests below measure brightness by
// this channel alone.
int Red(const Bitmap24& b, int x, int y) { return b.Row(y)[3 * x + 2]; }

// Averages Red over a w x h rectangle whose top-left corner is (x0, y0). The divisor is computed
// in double.
double Mean(const Bitmap24& b, int x0, int y0, int w, int h) {
  double s = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) s += Red(b, x, y);
  return s / (static_cast<double>(w) * h);
}

// One axis of a tile, measured by MeasureSeam and judged by ExpectSeamless.
struct Seam {
  double LastToFirst;  // mean |column pw-1 - column 0|: the step across the seam
  double Neighbour;    // the largest mean |column x+1 - column x| inside the tile
  double Repeat;       // mean |column pw - column 0| (0 when pw is the width)
};

// Columns (or rows, transposed) of a tile at (x0, y0) of size w x h with
// period pw.
Seam MeasureSeam(const Bitmap24& b, int x0, int y0, int w, int h, int pw, bool rows) {
  // i runs across the period axis and j along it. When rows is true, i picks the row and j the
  // column, which transposes the measurement.
  auto at = [&](int i, int j) { return rows ? Red(b, x0 + j, y0 + i) : Red(b, x0 + i, y0 + j); };
  // The number of pixels each column (or row) is averaged over.
  const int along = rows ? w : h;
  Seam s{0, 0, 0};
  for (int j = 0; j < along; ++j) {
    s.LastToFirst += std::abs(at(pw - 1, j) - at(0, j));
    // Repeat is measured only when the period is shorter than the tile, so that column pw exists.
    // For example, a 256-wide paper tile with period 255 compares column 255 with column 0.
    if (pw < (rows ? h : w)) s.Repeat += std::abs(at(pw, j) - at(0, j));
  }
  s.LastToFirst /= along;
  s.Repeat /= along;
  // Patterned tiles (laid lines, weaves) have steps that differ from column
  // to column; the seam must look like one of them.
  for (int i = 0; i + 1 < pw; ++i) {
    double step = 0;
    for (int j = 0; j < along; ++j) step += std::abs(at(i + 1, j) - at(i, j));
    s.Neighbour = std::max(s.Neighbour, step / along);
  }
  return s;
}

// Checks columns with period pw, then rows with period ph.
void ExpectSeamless(const Bitmap24& b, int x0, int y0, int w, int h, int pw, int ph, const std::string& what) {
  for (const bool rows : {false, true}) {
    const Seam s = MeasureSeam(b, x0, y0, w, h, rows ? ph : pw, rows);
    // The seam may be at most 10% plus one level rougher than the roughest inner step. For
    // example, Neighbour 10 allows a seam step of up to 12.
    EXPECT_LE(s.LastToFirst, 1.1 * s.Neighbour + 1.0) << what << (rows ? " rows" : " columns");
    // The column just past the period must repeat column 0 to within 2.5 levels on average.
    EXPECT_LE(s.Repeat, 2.5) << what << (rows ? " rows" : " columns");
  }
}

// Every built-in picture with its size, its JPEG component count (1 for grey, 3 for colour) and
// whether it has transparency.
TEST(BuiltInPictures, EveryPictureHasItsSizeAndChannels) {
  struct Row {
    const char* name;
    int w, h;
    int jpegComponents;  // 0: not a JPEG
    bool alpha;
  };
  const Row rows[] = {
      {"CustomBrush.bmp", 64, 64, 0, false},       {"Image1.jpg", 1452, 1032, 1, false},
      {"Form1ImageList1.jpg", 300, 600, 3, false}, {"Form1ImageList2.jpg", 1250, 2000, 3, false},
      {"Form4ImageList1.jpg", 1280, 512, 3, false}, {"RepositoryPencilImageList.jpg", 1280, 410, 3, false},
      {"PencilStroke.bmp", 100, 100, 0, false},    {"PencilStroke2.bmp", 100, 100, 0, false},
      {"PaintBrush3D.png", 94, 95, 0, true},       {"Image3.jpg", 512, 166, 3, false},
      {"Image4.bmp", 256, 256, 0, false},          {"BrushImage.jpg", 250, 250, 3, false},
      {"PencilImage.jpg", 500, 500, 1, false},     {"Watercolor_Texture.jpg", 1024, 768, 1, false},
      {"Impasto_Texture2.jpg", 1024, 768, 1, false}, {"Image6.gif", 220, 15, 0, true},
      {"Image7.png", 256, 256, 0, true},           {"DesignSource.jpg", 1200, 800, 3, false},
      {"DesignResult.jpg", 1200, 800, 3, false},    {"RetouchBrushTip.bmp", 200, 200, 0, false},
      {"Frame1.jpg", 1500, 1125, 3, false},         {"Frame2.jpg", 1500, 1125, 3, false},
      {"Frame3.jpg", 1500, 1125, 3, false},         {"Frame4.jpg", 1500, 1125, 3, false},
      {"Frame5.jpg", 1500, 1125, 3, false},         {"Frame6.jpg", 2551, 1945, 3, false},
      {"Frame7.jpg", 892, 600, 3, false},           {"Frame8.jpg", 799, 598, 3, false},
      {"Frame10.jpg", 1800, 1453, 3, false},        {"Frame11.jpg", 1796, 1496, 3, false},
      {"frame12.jpg", 1800, 1475, 3, false},        {"frame13.jpg", 1800, 1514, 3, false},
      {"frame14.jpg", 1800, 1466, 3, false},
  };
  // The table must list exactly as many pictures as the program ships, so a picture added without
  // a row fails here.
  EXPECT_EQ(BuiltInPictureNames().size(), std::size(rows));
  for (const Row& r : rows) {
    const std::span<const uint8_t> bytes = BuiltInPictureFile(r.name);
    ASSERT_FALSE(bytes.empty()) << r.name;
    // Decoding to four channels lets the transparency check below cover every format.
    const Bitmap32 picture = DecodePictureRgba(bytes);
    EXPECT_EQ(picture.Width(), r.w) << r.name;
    EXPECT_EQ(picture.Height(), r.h) << r.name;
    if (r.jpegComponents) {
      EXPECT_EQ(ReadJpegInfo(bytes).Components, r.jpegComponents) << r.name;
    }
    // The format is sniffed from the bytes, not the name, before the PNG header is read.
    if (SniffPictureFormat(bytes) == PictureFormat::Png) {
      EXPECT_EQ(ReadPngInfo(bytes).HasAlpha, r.alpha) << r.name;
    }
    // The alpha flag must match whether any pixel has alpha below 255, so a fully opaque picture
    // with an alpha channel fails.
    bool someTransparent = false;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) someTransparent |= picture.Pixel(x, y)[3] < 255;
    EXPECT_EQ(someTransparent, r.alpha) << r.name;
  }
  // An unknown name yields an empty span.
  EXPECT_TRUE(BuiltInPictureFile("NoSuchPicture.png").empty());
}

TEST(BuiltInPictures, PaperTilesAreNeutralAndSeamlessAtPeriod255) {
  // Ten 256 x 256 paper tiles laid five across and two down.
  const Bitmap24 sheet = Decoded("Form4ImageList1.jpg");
  for (int n = 0; n < 10; ++n) {
    // Tile n sits at column n % 5 and row n / 5. For example, tile 7 starts at (512, 256).
    const int x0 = 256 * (n % 5), y0 = 256 * (n / 5);
    EXPECT_NEAR(Mean(sheet, x0, y0, 256, 256), 128, 3) << "tile " << n;
    // Real relief, not a flat grey.
    double var = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) var += std::pow(Red(sheet, x0 + x, y0 + y) - 128.0, 2);
    // The standard deviation about 128 over the tile's 65536 pixels must exceed 5.
    EXPECT_GT(std::sqrt(var / 65536), 5) << "tile " << n;
    // Readers at period 255 meet column 0 after 254; readers at 256 meet it
    // after 255, which repeats column 0.
    ExpectSeamless(sheet, x0, y0, 256, 256, 255, 255, "paper tile " + std::to_string(n));
  }
  // The current paper tile starts as tile 0.
  const Bitmap24 current = Decoded("Image4.bmp");
  // The first 256 pixels of each of the sheet's first 256 rows must match Image4.bmp byte for
  // byte.
  for (int y = 0; y < 256; ++y) EXPECT_EQ(std::memcmp(current.Row(y), sheet.Row(y), 256 * 3), 0);
}

TEST(BuiltInPictures, HatchAndPencilTilesRiseInTone) {
  // Nine 100 x 200 hatch tiles laid three across and three down.
  const Bitmap24 hatch = Decoded("Form1ImageList1.jpg");
  double last = -1;
  for (int k = 0; k < 9; ++k) {
    const double m = Mean(hatch, 100 * (k % 3), 200 * (k / 3), 100, 200);
    // Each tile's mean must be more than 15 levels above the one before it.
    EXPECT_GT(m, last + 15) << "hatch tile " << k;
    last = m;
    // Here the period equals the tile size, so Repeat stays 0 and only the seam step is judged.
    ExpectSeamless(hatch, 100 * (k % 3), 200 * (k / 3), 100, 200, 100, 200, "hatch " + std::to_string(k));
  }
  EXPECT_LT(Mean(hatch, 0, 0, 100, 200), 40);
  EXPECT_GT(last, 200);

  // Ten 256 x 205 pencil tiles laid five across and two down.
  const Bitmap24 pencil = Decoded("RepositoryPencilImageList.jpg");
  last = -1;
  for (int k = 0; k < 10; ++k) {
    const double m = Mean(pencil, 256 * (k % 5), 205 * (k / 5), 256, 205);
    // The means follow a straight ramp from 48 to 251. For example, tile 3 should be near 48 + 203
    // * 3 / 9 ≈ 115.7, within 5 levels.
    EXPECT_NEAR(m, 48 + (251 - 48) * k / 9.0, 5) << "pencil tile " << k;
    EXPECT_GT(m, last) << "pencil tile " << k;
    last = m;
    ExpectSeamless(pencil, 256 * (k % 5), 205 * (k / 5), 256, 205, 256, 205, "pencil " + std::to_string(k));
  }
}

TEST(BuiltInPictures, LargeTexturesRepeatAtTheirReadersPeriods) {
  const Bitmap24 old = Decoded("Image1.jpg");
  EXPECT_NEAR(Mean(old, 0, 0, 1452, 1032), 190, 4);
  // The large textures are judged at one less than their size, like the paper tiles.
  ExpectSeamless(old, 0, 0, 1452, 1032, 1451, 1031, "old paper");
  for (const char* name : {"Watercolor_Texture.jpg", "Impasto_Texture2.jpg"}) {
    const Bitmap24 t = Decoded(name);
    EXPECT_NEAR(Mean(t, 0, 0, 1024, 768), 128, 4) << name;
    ExpectSeamless(t, 0, 0, 1024, 768, 1023, 767, name);
  }
}

// Pixels that are paper in the drawn tip must read as paper after JPEG
// decoding, at the stricter of the readers' thresholds (250).
TEST(BuiltInPictures, TipsAndPastelKeepTheirWhiteAfterDecoding) {
  // Forty 250 x 250 tiles laid five across and eight down.
  const Bitmap24 sheet = Decoded("Form1ImageList2.jpg");
  for (int k = 0; k < 40; ++k) {
    const int x0 = 250 * (k % 5), y0 = 250 * (k / 5);
    // The first 38 tiles are compared with the generated brush tips. The last two are compared
    // with a field filled with 255, so they must be paper throughout.
    const gen::Field tip = k < 38 ? gen::BrushTip(k) : gen::Field(250, 250, 255);
    int dark = 0, lost = 0;
    for (int y = 0; y < 250; ++y)
      for (int x = 0; x < 250; ++x) {
        const int r = Red(sheet, x0 + x, y0 + y);
        // dark counts red below 128. lost counts pixels that are full white in the drawn tip but
        // decode below 250.
        dark += r < 128;
        if (tip.At(x, y) >= 255 && r < 250) ++lost;
      }
    EXPECT_EQ(lost, 0) << "tip " << k;
    // A real tip must have over 500 dark pixels, and a blank tile must have none.
    if (k < 38) {
      EXPECT_GT(dark, 500) << "tip " << k;
    }
    else EXPECT_EQ(dark, 0);
  }
  const Bitmap24 pastel = Decoded("PencilImage.jpg");
  const gen::Field stroke = gen::PastelStroke();
  int lost = 0, ink = 0;
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x) {
      lost += stroke.At(x, y) >= 255 && Red(pastel, x, y) < 250;
      // ink counts every pixel below 250, showing that the stroke survived decoding: over 20000 of
      // the 250000 pixels.
      ink += Red(pastel, x, y) < 250;
    }
  EXPECT_EQ(lost, 0);
  EXPECT_GT(ink, 20000);
}

TEST(BuiltInPictures, PencilStrokesAreInkOrPaper) {
  for (const char* name : {"PencilStroke.bmp", "PencilStroke2.bmp"}) {
    const Bitmap24 s = Decoded(name);
    int ink = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const Bgr p = PixelAt(s, x, y);
        // Pixels must be either exactly white or at most 240 in every channel. Anything in between
        // fails.
        const bool paper = p == Grey(255), stroke = p.R <= 240 && p.G <= 240 && p.B <= 240;
        EXPECT_TRUE(paper || stroke) << name << " " << x << "," << y;
        ink += stroke;
        // Horizontal and inside the circle every rotation keeps.
        if (stroke) {
          // Ink stays within 48 pixels of the centre (49.5, 49.5), so any rotation about the
          // centre keeps it inside the 100 x 100 picture.
          EXPECT_LT(std::hypot(x - 49.5, y - 49.5), 48) << name;
        }
      }
    EXPECT_GT(ink, 80) << name;
  }
}

TEST(BuiltInPictures, BrushVeilAndAnimation) {
  // The colour channels are all zero, so the shape lives only in alpha. The test counts strong
  // pixels (alpha above 150), weak pixels (15 to 150), and checks that the corner is clear.
  const Bitmap32 brush = DecodePngRgba(BuiltInPictureFile("PaintBrush3D.png"));
  int strong = 0, weak = 0;
  for (int y = 0; y < brush.Height(); ++y)
    for (int x = 0; x < brush.Width(); ++x) {
      const uint8_t* p = brush.Pixel(x, y);
      EXPECT_EQ(p[0] | p[1] | p[2], 0);  // black: the relief is all in the alpha
      strong += p[3] > 150;
      weak += p[3] > 14 && p[3] <= 150;
    }
  EXPECT_GT(strong, 500);
  EXPECT_GT(weak, 500);
  EXPECT_EQ(brush.Pixel(0, 0)[3], 0);

  const Bitmap32 veil = DecodePngRgba(BuiltInPictureFile("Image7.png"));
  // The veil is sampled every 17 pixels. Each sample must be partly transparent, with alpha
  // between 60 and 230.
  for (int y = 0; y < 256; y += 17)
    for (int x = 0; x < 256; x += 17) {
      EXPECT_GT(veil.Pixel(x, y)[3], 60);
      EXPECT_LT(veil.Pixel(x, y)[3], 230);
    }

  const std::span<const uint8_t> gif = BuiltInPictureFile("Image6.gif");
  // Wraps the GIF bytes in a QBuffer so QImageReader can read the frames from memory.
  QByteArray data(reinterpret_cast<const char*>(gif.data()), static_cast<qsizetype>(gif.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  EXPECT_TRUE(reader.supportsAnimation());
  EXPECT_GT(reader.imageCount(), 1);
  QImage first = reader.read().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(first.isNull());
  // In the first frame, (0, 0) is transparent and (10, 7) is opaque.
  EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(first.pixel(10, 7)), 255);
  QImage second = reader.read().convertToFormat(QImage::Format_ARGB32);
  // The second frame must differ from the first, so the animation has visible change.
  EXPECT_NE(first, second);
}

// The program's copies equal what the materials make now: the generator
// draws from fixed seeds only.
TEST(BuiltInPictures, TheGeneratorIsDeterministic) {
  // Rebuilds the hatch sheet from HatchTile and encodes it with full chroma. The result must match
  // the shipped bytes, with the four-iterator std::equal also requiring equal length.
  JpegWriteOptions options;
  options.FullChroma = true;
  gen::Field hatch(300, 600, 255);
  for (int k = 0; k < 9; ++k) {
    const gen::Field t = gen::HatchTile(k);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 100; ++x) hatch.At(100 * (k % 3) + x, 200 * (k / 3) + y) = t.At(x, y);
  }
  const std::vector<uint8_t> made = EncodeJpeg(gen::ToBitmap(hatch), options);
  const std::span<const uint8_t> shipped = BuiltInPictureFile("Form1ImageList1.jpg");
  EXPECT_TRUE(std::equal(made.begin(), made.end(), shipped.begin(), shipped.end()));
  const std::vector<uint8_t> brush = EncodePng(gen::AlphaToBitmap(gen::Brush3DAlpha()));
  const std::span<const uint8_t> shippedBrush = BuiltInPictureFile("PaintBrush3D.png");
  EXPECT_TRUE(std::equal(brush.begin(), brush.end(), shippedBrush.begin(), shippedBrush.end()));
  // Two calls must produce the same values.
  EXPECT_EQ(gen::WatercolorTexture().V, gen::WatercolorTexture().V);
}

TEST(Repository, HoldsThePicturesAndTexts) {
  // TRepository is a Qt widget, so an application must exist before one is made.
  EnsureQtApplication();
  TRepository repository;
  EXPECT_FALSE(repository.isVisible());
  EXPECT_EQ(repository.Image1.Width(), 1452);
  EXPECT_EQ(repository.Form1ImageList2.Height(), 2000);
  EXPECT_EQ(repository.CustomBrush.Width(), 64);
  EXPECT_EQ(repository.PencilStroke2.Width(), 100);
  EXPECT_EQ(repository.PaintBrush3D.Width(), 94);
  EXPECT_EQ(repository.PaintBrush3D.Height(), 95);
  // Overwrites the brush with a 3 x 3 bitmap, then restores it. The restored brush must equal the
  // standard one.
  repository.PaintBrush3D = Bitmap32(3, 3);
  repository.RestoreStandardPaintBrush3D();
  EXPECT_TRUE(repository.PaintBrush3D == repository.StandardPaintBrush3D);
  EXPECT_EQ(repository.PaintBrush3D.Width(), 94);
  // Each language memo paired with its expected line count.
  const std::pair<const QStringList*, int> memos[] = {
      {&repository.EnglishMemo, 17}, {&repository.FrenchMemo, 16},    {&repository.PolishMemo, 16},
      {&repository.ItalianMemo, 17}, {&repository.SpanishMemo, 15},   {&repository.HungarianMemo, 15},
      {&repository.JapaneseMemo, 14}, {&repository.HangulMemo, 13}};
  for (const auto& [memo, lines] : memos) EXPECT_EQ(memo->size(), lines);
  // French gets its own memo. German, which has none in this list, falls back to the English memo.
  EXPECT_EQ(&repository.DonationMemo("French"), &repository.FrenchMemo);
  EXPECT_EQ(&repository.DonationMemo("German"), &repository.EnglishMemo);
}

}  // namespace

// The retouch brush's tip: grey, black to radius 30, white from radius 90,
// getting lighter all the way between.
TEST(BuiltInPictures, RetouchBrushTipIsASoftRoundGrey) {
  const Bitmap24 tip = DecodeBuiltInPicture("RetouchBrushTip.bmp");
  ASSERT_EQ(tip.Width(), 200);
  int last = -1;
  for (int x = 100; x < 200; ++x) {
    const uint8_t* p = tip.Row(100) + 3 * x;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x;
    // Distance from the centre along row 100. For example, x = 129 gives 29.5 (black) and x = 190
    // gives 90.5 (white).
    const double r = x - 99.5;
    if (r <= 30) {
      EXPECT_EQ(p[2], 0) << x;
    }
    if (r >= 90) {
      EXPECT_EQ(p[2], 255) << x;
    }
    // Tone never decreases moving outward from the centre.
    EXPECT_GE(p[2], last) << x;
    last = p[2];
  }
  // The top-left corner, far outside radius 90, is white.
  EXPECT_EQ(tip.Row(0)[0], 255);
}
