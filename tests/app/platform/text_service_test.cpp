// The text service: point sizes at 96 dpi, one line drawn into a picture's
// own rows and measured.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRawFont>

#include "platform/text_service.h"
#include "tests/app/app_support.h"
#include "tests/support/pictures.h"

namespace {

// The box around the pixels that differ from the background grey.
struct Ink {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1, Count = 0;
};
Ink InkOf(const Bitmap24& b, Bgr background) {
  Ink ink;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (PixelAt(b, x, y) != background) {
        ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x);
        ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y);
        ++ink.Count;
      }
  return ink;
}

}  // namespace

TEST(TextService, PointsBecomePixelsAtNinetySixDpi) {
  const std::pair<int, int> cases[] = {{1, 1}, {7, 9}, {8, 11}, {9, 12}, {10, 13}, {11, 15}, {12, 16}, {15, 20}, {36, 48}};
  for (const auto& [points, pixels] : cases) EXPECT_EQ(TextPixelSize(points), pixels) << points;
}

TEST(TextService, DrawsInsideItsExtentOnOddWidthRows) {
  TestApp();
  // 101 pixels a row: each row is padded, so the rows must be followed by
  // their stride.
  Bitmap24 b = Flat(101, 40, 200);
  TTextFont font;
  font.Points = 11;
  font.Color = RGB(255, 0, 0);
  font.Antialiased = false;
  DrawTextLine(b, 10, 5, "Version 3.30", font);
  const TTextExtent e = MeasureTextLine("Version 3.30", font);
  const Ink ink = InkOf(b, Grey(200));
  ASSERT_GT(ink.Count, 20);
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Right, std::min(100, 10 + e.Width));
  EXPECT_GE(ink.Top, 5);
  EXPECT_LE(ink.Bottom, 5 + e.Height);
  // Without smoothing every touched pixel is the colour, in BGR order.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (PixelAt(b, x, y) != Grey(200)) {
        ASSERT_EQ(PixelAt(b, x, y), (Bgr{0, 0, 255})) << x << "," << y;
      }
}

TEST(TextService, StylesAndSizesChangeTheExtent) {
  TestApp();
  TTextFont plain;
  TTextFont big = plain;
  big.Points = 15;
  TTextFont bold = plain;
  bold.Bold = true;
  const QString text = "the Vellumine team";
  EXPECT_GT(MeasureTextLine(text, big).Width, MeasureTextLine(text, plain).Width);
  EXPECT_GT(MeasureTextLine(text, big).Height, MeasureTextLine(text, plain).Height);
  EXPECT_GE(MeasureTextLine(text, bold).Width, MeasureTextLine(text, plain).Width);
  // Underlined text inks a line below the letters.
  Bitmap24 a = Flat(200, 30, 255), u = Flat(200, 30, 255);
  TTextFont underline = plain;
  underline.Underline = true;
  DrawTextLine(a, 2, 2, "ace", plain);
  DrawTextLine(u, 2, 2, "ace", underline);
  EXPECT_GT(InkOf(u, Grey(255)).Count, InkOf(a, Grey(255)).Count);
}

TEST(TextService, JapaneseAndKoreanHaveGlyphs) {
  TestApp();
  const std::pair<const char*, QFontDatabase::WritingSystem> cases[] = {
      {"\xE3\x81\x82\xE3\x82\x8A\xE3\x81\x8C\xE3\x81\xA8\xE3\x81\x86", QFontDatabase::Japanese},
      {"\xEA\xB0\x90\xEC\x82\xAC\xED\x95\xA9\xEB\x8B\x88\xEB\x8B\xA4", QFontDatabase::Korean}};
  for (const auto& [text, system] : cases) {
    const QString s = QString::fromUtf8(text);
    // The face the text falls back to has every character (no empty boxes).
    const QRawFont face = QRawFont::fromFont(QFont(TTextFont{}.Family), system);
    for (const QChar c : s) EXPECT_TRUE(face.supportsCharacter(c)) << text;
    Bitmap24 b = Flat(160, 30, 255);
    DrawTextLine(b, 2, 2, s, TTextFont{});
    EXPECT_GT(InkOf(b, Grey(255)).Count, 30) << text;
  }
}

TEST(TextService, OutsideThePictureOrEmptyDrawsNothing) {
  TestApp();
  Bitmap24 b = Flat(50, 20, 9);
  DrawTextLine(b, 60, 2, "far right", TTextFont{});
  DrawTextLine(b, 2, -40, "above", TTextFont{});
  DrawTextLine(b, 2, 2, "", TTextFont{});
  EXPECT_EQ(InkOf(b, Grey(9)).Count, 0);
  Bitmap24 empty;
  DrawTextLine(empty, 0, 0, "x", TTextFont{});
}
