// Writes every built-in picture into the output folder, a C++ source that
// embeds them in the program, and a contact sheet for looking at them all.
// Usage: vellumine_picture_generator <output folder>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "imageio/picture_codec.h"
#include "resources/generator/embedding.h"
#include "resources/generator/frames.h"
#include "resources/generator/gif_writer.h"
#include "resources/generator/materials.h"
#include "resources/generator/scene.h"

using namespace gen;

namespace {

// One saved file: its name goes to the embedding list and its preview to the contact sheet.
struct Written {
  std::string Name;
  Bitmap24 Preview;  // what the contact sheet shows
};

std::string gFolder;
// Save appends here in call order, so the embedded list and the contact sheet follow the order of
// the Save calls in Generate.
std::vector<Written> gWritten;

void Save(const std::string& name, const std::vector<uint8_t>& bytes, Bitmap24 preview) {
  WriteFileBytes(gFolder + "/" + name, bytes);
  gWritten.push_back({name, std::move(preview)});
}

JpegWriteOptions Jpeg(bool grey) {
  JpegWriteOptions o;
  o.Quality = 95;
  o.Grey = grey;
  o.FullChroma = true;
  return o;
}

// The preview is the decoded file, so the contact sheet shows the picture as stored, JPEG losses
// included.
void SaveJpeg(const std::string& name, const Bitmap24& picture, bool grey) {
  const std::vector<uint8_t> bytes = EncodeJpeg(picture, Jpeg(grey));
  Save(name, bytes, DecodeJpeg(bytes));
}

// Encodes a drawing of dark ink on white so that every white pixel still
// reads 251 or more after decoding: where JPEG rings below that, the ink of
// that 8 x 8 block is lightened a little and the picture encoded again.
std::vector<uint8_t> EncodeKeepingWhite(Field& f, bool grey) {
  std::vector<uint8_t> bytes;
  // At most twelve rounds; after the last one its bytes are returned whatever the check found.
  for (int round = 0; round < 12; ++round) {
    bytes = EncodeJpeg(ToBitmap(f), Jpeg(grey));
    const Bitmap24 back = DecodeJpeg(bytes);
    // One flag per 8 x 8 block, rounded up: a width of 1250 gives 157 blocks across.
    std::vector<uint8_t> soften(static_cast<size_t>((f.W + 7) / 8) * ((f.H + 7) / 8), 0);
    bool any = false;
    for (int y = 0; y < f.H; ++y)
      for (int x = 0; x < f.W; ++x)
        if (f.At(x, y) >= 255 && back.Row(y)[3 * x + 2] < 251) {
          soften[static_cast<size_t>(y / 8) * ((f.W + 7) / 8) + x / 8] = 1;
          any = true;
        }
    if (!any) break;
    for (int y = 0; y < f.H; ++y)
      for (int x = 0; x < f.W; ++x)
        if (soften[static_cast<size_t>(y / 8) * ((f.W + 7) / 8) + x / 8] && f.At(x, y) < 255)
          f.At(x, y) = 255 - (255 - f.At(x, y)) * 0.85f;
  }
  return bytes;
}

// The field is taken by value, so the softening works on a copy and the caller's field is
// unchanged.
void SaveJpegKeepingWhite(const std::string& name, Field f, bool grey) {
  const std::vector<uint8_t> bytes = EncodeKeepingWhite(f, grey);
  Save(name, bytes, DecodeJpeg(bytes));
}

// Pastes field f into the sheet at (x0, y0).
void Paste(Field& sheet, const Field& f, int x0, int y0) {
  // The caller keeps f inside the sheet; nothing is clipped here.
  for (int y = 0; y < f.H; ++y)
    for (int x = 0; x < f.W; ++x) sheet.At(x0 + x, y0 + y) = f.At(x, y);
}

// Lays an RGBA picture over a checkerboard for the contact sheet.
Bitmap24 OverChecks(const Bitmap32& p) {
  Bitmap24 out(p.Width(), p.Height());
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const int check = ((x / 8 + y / 8) % 2) ? 200 : 150;
      const uint8_t* s = p.Pixel(x, y);
      // Alpha blend over the check: a channel of 255 at alpha 128 over 150 gives (32640 + 19050) /
      // 255 = 202.
      for (int c = 0; c < 3; ++c) out.Row(y)[3 * x + c] = static_cast<uint8_t>((s[c] * s[3] + check * (255 - s[3])) / 255);
    }
  return out;
}

Bitmap24 ContactSheet() {
  // Thumbnails only shrink (k is at most 1) and sit centred in 236-pixel cells, five to a row. A
  // 1280 x 512 sheet gets k = 0.184375 and a 236 x 94 thumbnail.
  const int cell = 236, pad = 10, columns = 5;
  const int rows = static_cast<int>((gWritten.size() + columns - 1) / columns);
  Bitmap24 sheet(columns * (cell + pad) + pad, rows * (cell + pad) + pad);
  sheet.Fill(RGB(60, 62, 66));
  for (size_t i = 0; i < gWritten.size(); ++i) {
    const Bitmap24& p = gWritten[i].Preview;
    const double k = std::min(1.0, static_cast<double>(cell) / std::max(p.Width(), p.Height()));
    const int w = std::max(1, static_cast<int>(p.Width() * k)), h = std::max(1, static_cast<int>(p.Height() * k));
    const int x0 = pad + static_cast<int>(i % columns) * (cell + pad) + (cell - w) / 2;
    const int y0 = pad + static_cast<int>(i / columns) * (cell + pad) + (cell - h) / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Box average of the source pixels under the thumbnail pixel.
        const int sx0 = static_cast<int>(x / k), sx1 = std::max(sx0 + 1, static_cast<int>((x + 1) / k));
        const int sy0 = static_cast<int>(y / k), sy1 = std::max(sy0 + 1, static_cast<int>((y + 1) / k));
        // Each source range holds at least one pixel and is cut at the picture's edge; max(n, 1)
        // guards an empty range.
        int sum[3] = {0, 0, 0}, n = 0;
        for (int sy = sy0; sy < std::min(sy1, p.Height()); ++sy)
          for (int sx = sx0; sx < std::min(sx1, p.Width()); ++sx, ++n)
            for (int c = 0; c < 3; ++c) sum[c] += p.Row(sy)[3 * sx + c];
        for (int c = 0; c < 3; ++c) sheet.Row(y0 + y)[3 * (x0 + x) + c] = static_cast<uint8_t>(sum[c] / std::max(n, 1));
      }
  }
  return sheet;
}

void WriteEmbedding() {
  std::vector<std::string> names;
  for (const Written& w : gWritten) names.push_back(w.Name);
  // Embeds every file saved so far. The contact sheet is written afterwards without Save, so it is
  // neither embedded nor shown on itself.
  WriteEmbeddingSource(gFolder, "builtin_pictures_data.cpp", "vellumine_picture_", "BuiltInPictureEntries", names);
}

// Order matters: Form4ImageList1.jpg is read back further down, so it must be saved first, and the
// saved order is also the embedded order.
void Generate() {
  // Repository pictures.
  const Field custom = BrushTip(1, 64);
  Save("CustomBrush.bmp", EncodeBmp(ToBitmap(custom)), ToBitmap(custom));
  SaveJpeg("Image1.jpg", ToBitmap(OldPaper()), true);
  {
    Field sheet(300, 600, 255);
    // Nine 100 x 200 tiles in three columns and three rows fill the 300 x 600 sheet.
    for (int k = 0; k < 9; ++k) Paste(sheet, HatchTile(k), 100 * (k % 3), 200 * (k / 3));
    SaveJpeg("Form1ImageList1.jpg", ToBitmap(sheet), false);
  }
  Field tip0;
  {
    Field sheet(1250, 2000, 255);
    // 38 tips of 250 pixels in five columns need eight rows, 2000 pixels; the last row holds
    // three.
    for (int k = 0; k < 38; ++k) {
      const Field tip = BrushTip(k);
      // Tip 0 is kept for BrushImage.jpg.
      if (k == 0) tip0 = tip;
      Paste(sheet, tip, 250 * (k % 5), 250 * (k / 5));
    }
    SaveJpegKeepingWhite("Form1ImageList2.jpg", sheet, false);
  }
  {
    Field sheet(1280, 512);
    for (int k = 0; k < 10; ++k) Paste(sheet, PaperTile(k), 256 * (k % 5), 256 * (k / 5));
    SaveJpeg("Form4ImageList1.jpg", ToBitmap(sheet), false);
  }
  {
    Field sheet(1280, 410);
    // Pencil tiles are 205 tall, so two rows make 410.
    for (int k = 0; k < 10; ++k) Paste(sheet, PencilTile(k), 256 * (k % 5), 205 * (k / 5));
    SaveJpeg("RepositoryPencilImageList.jpg", ToBitmap(sheet), false);
  }
  Save("PencilStroke.bmp", EncodeBmp(ToBitmap(PencilStrokeStamp(1))), ToBitmap(PencilStrokeStamp(1)));
  Save("PencilStroke2.bmp", EncodeBmp(ToBitmap(PencilStrokeStamp(2))), ToBitmap(PencilStrokeStamp(2)));
  Save("RetouchBrushTip.bmp", EncodeBmp(ToBitmap(RetouchBrushTip())), ToBitmap(RetouchBrushTip()));
  const Bitmap32 brush = AlphaToBitmap(Brush3DAlpha());
  Save("PaintBrush3D.png", EncodePng(brush), OverChecks(brush));
  // Hidden pictures of the main window.
  SaveJpeg("Image3.jpg", ToBitmap(PencilScan()), false);
  {
    // The current paper tile starts as tile 0, exactly as the sheet decodes.
    const Bitmap24 sheet = DecodeJpeg(ReadFileBytes(gFolder + "/Form4ImageList1.jpg"));
    Bitmap24 tile(256, 256);
    // The top-left 256 x 256 of the decoded sheet is where tile 0 was pasted.
    for (int y = 0; y < 256; ++y) std::memcpy(tile.Row(y), sheet.Row(y), 256 * 3);
    Save("Image4.bmp", EncodeBmp(tile), tile);
  }
  SaveJpegKeepingWhite("BrushImage.jpg", tip0, false);
  SaveJpegKeepingWhite("PencilImage.jpg", PastelStroke(), true);
  SaveJpeg("Watercolor_Texture.jpg", ToBitmap(WatercolorTexture()), true);
  SaveJpeg("Impasto_Texture2.jpg", ToBitmap(ImpastoTexture()), true);
  {
    const std::vector<uint8_t> gif = EncodeGif(BusyAnimation());
    // BusyAnimation draws no random numbers, so this second call gives the same frames as the
    // encoded one.
    const GifAnimation a = BusyAnimation();
    Bitmap32 first(a.Width, a.Height);
    for (int y = 0; y < a.Height; ++y)
      for (int x = 0; x < a.Width; ++x) {
        const int i = a.Frames[0][static_cast<size_t>(y) * a.Width + x];
        uint8_t* p = first.Pixel(x, y);
        // Palette triples are RGB and go into the pixel in reverse order; index 0 becomes fully
        // transparent.
        p[0] = a.Palette[3 * i + 2], p[1] = a.Palette[3 * i + 1], p[2] = a.Palette[3 * i], p[3] = i ? 255 : 0;
      }
    Save("Image6.gif", gif, OverChecks(first));
  }
  const Bitmap32 veil = ScriptVeil();
  Save("Image7.png", EncodePng(veil), OverChecks(veil));
  // The design pictures of the two panes.
  const Image scene = DesignSource(1200, 800);
  SaveJpeg("DesignSource.jpg", ToBitmap(scene), false);
  SaveJpeg("DesignResult.jpg", ToBitmap(DesignResult(scene)), false);
  // The frame pictures of the final stage.
  for (const FramePictureSpec& frame : FramePictureSpecs()) SaveJpeg(frame.Name + ".jpg", FramePicture(frame.Name), false);

  WriteEmbedding();
  WriteFileBytes(gFolder + "/contact_sheet.png", EncodePng(ContactSheet()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  // Set before Generate, since every write goes into this folder.
  gFolder = argv[1];
  try {
    Generate();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picture generator: %s\n", e.what());
    return 1;
  }
  return 0;
}
