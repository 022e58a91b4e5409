// Writes the harnesses' starting corpus: a few small sound files of each
// kind, made by the program's own writers.
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "automation/script_grid.h"
#include "imageio/picture_codec.h"
#include "languages/language_text.h"
#include "languages/language_table_data.h"
#include "mainwindow/settings_file.h"
#include "parameters/parameter_file.h"
#include "tests/support/tiny_gif.h"

namespace fs = std::filesystem;

namespace {

// Position-dependent bytes, so each seed has varied pixels; the casts wrap values modulo 256, e.g.
// x = 16 gives 16 * 17 = 272, stored as 16.
Bitmap24 Sample(int w, int h) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 17), p[1] = static_cast<uint8_t>(y * 29), p[2] = static_cast<uint8_t>(x ^ y);
    }
  return b;
}

// Creates the folder and any parents first; the stream is a temporary, so the file is closed at
// the end of the statement.
void Put(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
}

// Text seeds are written byte for byte, with no conversion.
void Put(const fs::path& dir, const std::string& name, const std::string& text) {
  Put(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

// Takes exactly one argument, the corpus root, and returns 2 otherwise; each harness reads the
// folder named after it.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path root = argv[1];
  JpegWriteOptions grey;
  grey.Grey = true;
  JpegWriteOptions dense;
  dense.Density = JfifDensity{2, 118, 118};
  // The same three JPEGs seed both harnesses that read JPEG bytes.
  for (const fs::path& dir : {root / "jpeg_loader", root / "jfif_reader"}) {
    Put(dir, "colour.jpg", EncodeJpeg(Sample(9, 7)));
    Put(dir, "grey.jpg", EncodeJpeg(Sample(16, 3), grey));
    Put(dir, "density.jpg", EncodeJpeg(Sample(2, 2), dense));
  }
  // Two PNG encoders for the same kind of picture, so the loader starts from both writers' output.
  Put(root / "png_loader", "rgb.png", EncodePng(Sample(5, 3)));
  Put(root / "png_loader", "rgba.png", EncodeSavedPng(Sample(3, 4)));
  Put(root / "bmp_loader", "odd.bmp", EncodeBmp(Sample(7, 3)));
  Put(root / "bmp_loader", "one.bmp", EncodeBmp(Sample(1, 1)));
  // Default settings first, then the same settings with window bounds and other fields set, for a
  // second seed.
  TSettings settings;
  Put(root / "settings_reader", "defaults.ini", FormatSettings(settings));
  settings.HasWindowBounds = true;
  settings.WindowLeft = 10, settings.WindowWidth = 800, settings.WindowHeight = 600;
  settings.OpenFolder = "/home/user/Pictures";
  settings.FontBold = true;
  Put(root / "settings_reader", "window.ini", FormatSettings(settings));
  // Written by hand rather than by FormatParameterFile, next to a saved empty file.
  Put(root / "parameter_file_reader", "old.vlp", std::string("Pencil sketch 1\n10\n20\n30\n40\nInk\n1\n2\n3\n4\n"));
  Put(root / "parameter_file_reader", "saved.vlp", FormatParameterFile(TParameterFileContents{}));
  TScriptGrid script;
  SetCommandStep(script, 1, "Swap left and right images", scSwapImages);
  int row = 2;
  AddEffectStep(script, row, "Pencil sketch 1", {10, 20, std::nullopt, 40, 50}, 0);
  // An empty grid as well as one holding a command step and an effect step with one slider left
  // unset.
  Put(root / "script_reader", "designed.vls", FormatScriptFile(TScriptGrid()));
  Put(root / "script_reader", "steps.vls", FormatScriptFile(script));
  Put(root / "script_reader", "short.vls", std::string("3\n2\nAction\n\n1\n\xE9t\xE9\n"));
  // Only three embedded tables are copied, matched by name.
  for (const EmbeddedLanguageTable& t : EmbeddedLanguageTables())
    if (std::string(t.Name) == "English" || std::string(t.Name) == "Japanese" || std::string(t.Name) == "Arabic")
      Put(root / "language_table_reader", std::string(t.Name) + ".txt", std::vector<uint8_t>(t.Bytes, t.Bytes + t.Size));
  // The whole-open harness gets one seed per format it sniffs, including a GIF.
  const fs::path open = root / "picture_open";
  Put(open, "colour.jpg", EncodeJpeg(Sample(9, 7)));
  Put(open, "density.jpg", EncodeJpeg(Sample(2, 2), dense));
  Put(open, "rgba.png", EncodeSavedPng(Sample(3, 4)));
  Put(open, "odd.bmp", EncodeBmp(Sample(7, 3)));
  // A 5 x 3 GIF with fifteen colour indices, one per pixel.
  Put(open, "two.gif", TinyGif(5, 3, {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1}));
  return 0;
}
