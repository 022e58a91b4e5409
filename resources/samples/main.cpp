// Renders the sample picture of every effect for the thumbnail pop-up: each
// effect's final-render chain with its catalogue defaults on the 800 x 800
// centre of the design source, the random seed fixed first, then stretched
// to 195 x 195. Writes EffectNN.png (NN the effect id) for every effect that
// has a chain, the source that embeds them, a contact sheet and the time
// each effect took.
// Usage: vellumine_effect_samples <built-in picture folder> <output folder>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imageio/picture_codec.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/brush3d.h"
#include "imaging/effects/brush_strokes.h"
#include "imaging/effects/colour_ink.h"
#include "imaging/effects/coloured_shapes.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/filter_paintings.h"
#include "imaging/effects/halftone_abstract.h"
#include "imaging/effects/ink_sketches.h"
#include "imaging/effects/mosaics.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/painting9.h"
#include "imaging/effects/pencil_sketch.h"
#include "imaging/effects/pencil_sketch4.h"
#include "imaging/effects/pencil_sketch5.h"
#include "imaging/effects/photo_effects.h"
#include "imaging/effects/random_strokes.h"
#include "imaging/effects/region_growing.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"
#include "parameters/effect_catalogue.h"
#include "resources/generator/embedding.h"

namespace {

constexpr int SampleSide = 195;
constexpr int CropSide = 800;
// Every sample starts from the same point of the generator's sequence.
constexpr uint32_t SampleSeed = 1969;

// What a final render finds in the program, served from the built-in
// picture files: the hidden pictures by name, the paper tile, the 3-D brush.
class SampleHost : public RenderHost {
 public:
  explicit SampleHost(const std::string& folder) : preview_(200, 200) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::filesystem::path p = entry.path();
      const std::string ext = p.extension().string();
      if (ext != ".jpg" && ext != ".bmp" && ext != ".png") continue;
      if (p.stem() == "PaintBrush3D") {
        brush3d_ = DecodePictureRgba(ReadFileBytes(p.string()));
        continue;
      }
      if (p.stem() == "Image6" || p.stem() == "Image7" || p.stem() == "contact_sheet") continue;
      pictures_[p.stem().string()] = DecodePicture(ReadFileBytes(p.string()));
    }
  }

  bool AbortRendering() const override { return false; }
  void SetAbortRendering() override { failed = true; }
  void SetStopBatch() override {}
  bool Busy() const override { return busy_; }
  void SetBusy(bool b) override { busy_ = b; }
  bool FinishingBusy() const override { return false; }
  int CurrentEffect() const override { return effect; }
  TRenderMode RenderMode() const override { return TRenderMode::FinalRender; }
  void ProcessMessages() override {}
  void ShowProgress(int, int, int, int) override {}
  Bitmap24& PreviewImage() override { return preview_; }
  void RepaintPreview() override {}
  void ShowMessage(const std::string& text) override {
    std::fprintf(stderr, "effect %d: %s\n", effect, text.c_str());
    failed = true;
  }
  void ShowResultPane() override {}
  TMeanColour SourceMeanColour() const override { return mean; }
  const Bitmap24* PaperTile() const override { return BuiltInPicture("Image4"); }
  const Bitmap24* BuiltInPicture(std::string_view name) const override {
    const auto it = pictures_.find(std::string(name));
    return it == pictures_.end() ? nullptr : &it->second;
  }
  const Bitmap32* PaintBrush3D() const override { return brush3d_.Empty() ? nullptr : &brush3d_; }
  TPictureSize ResultSize() const override { return {CropSide, CropSide}; }
  int SourcePaneWidth() const override { return CropSide; }

  int effect = 0;
  bool failed = false;
  TMeanColour mean{};

 private:
  std::map<std::string, Bitmap24> pictures_;
  Bitmap32 brush3d_;
  Bitmap24 preview_;
  bool busy_ = false;
};

using Chain = void (*)(const Bitmap24& source, const Bitmap24& designResult, Bitmap24& result,
                       const TEffectParameters& params, RenderHost& host);

// The chains of the final render, as the main window's render methods run
// them; the result starts as a copy of the source, as after opening.
// clang-format off
const std::map<int, Chain> Chains = {
  { 0, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPencilSketch1Final(s, r, p, h); }},
  { 1, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPencilSketch2(s, r, p, h); }},
  { 2, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPencilSketch3(s, r, p, h); }},
  { 3, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPenAndInkSketch1(s, r, p, h); }},
  { 4, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting1(s, r, p, h); }},
  { 5, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting2(s, r, p, h); }},
  { 6, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting3(s, r, p, h); }},
  { 7, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting4(s, r, p, h); }},
  { 8, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderRegionGrowing(s, r, TRegionGrowingMode::Watercolor, p, h); }},
  { 9, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderRegionGrowing(s, r, TRegionGrowingMode::Impasto, p, h); }},
  {10, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderColouredShapes(s, r, TShapeKind::FilledSquare, p, h); }},
  {11, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderColouredShapes(s, r, TShapeKind::OutlinedDisc, p, h); }},
  {12, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderVivify(s, r, p, h); }},
  // The merge blends the source into the design's result, then finishes.
  {13, [](const Bitmap24& s, const Bitmap24& d, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
     Bitmap24 out(d);
     AlphaBlendImages(s, out, p, h);
     ApplyFinishingOptions(out, r, p, h);
   }},
  {14, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { ApplyFinishingOptions(s, r, p, h); }},
  {15, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting7(s, r, p, h); }},
  {16, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderOilPastel(s, r, p, h); }},
  {17, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderCartoonEffect(s, r, p, h); }},
  {18, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderColourInk(s, r, p, h); }},
  {19, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderSepia(s, r, p, h); }},
  {20, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting8(s, r, p, h); }},
  {21, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPenAndInkSketch2(s, r, p, h); }},
  {22, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderRandomPolygons(s, r, p, h); }},
  // The new pencil sketch draws on a white result.
  {23, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
     r.Fill(clWhite);
     RenderNewPencilSketch(s, r, p, h);
   }},
  {24, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPencilSketch5(s, r, p, h); }},
  {25, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderShadedTriangles(s, r, p, h); }},
  {26, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderHalfToneLines(s, r, p, h); }},
  {27, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting9(s, r, p, h); }},
  {28, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting10(s, r, p, h); }},
  {29, [](const Bitmap24& s, const Bitmap24&, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderAbstract(s, r, p, h); }},
};
// clang-format on

Bitmap24 CentreCrop(const Bitmap24& picture, int side) {
  Bitmap24 out(side, side);
  const int x0 = (picture.Width() - side) / 2, y0 = (picture.Height() - side) / 2;
  for (int y = 0; y < side; ++y) std::memcpy(out.Row(y), picture.Row(y0 + y) + 3 * x0, static_cast<size_t>(side) * 3);
  return out;
}

TEffectParameters DefaultParameters(int id) {
  TEffectParameters p;
  const TEffectCatalogueEntry& entry = EffectCatalogue[static_cast<size_t>(id)];
  for (int slot = 0; slot < SliderRowCount; ++slot) p.SliderValues[static_cast<size_t>(slot)] = entry.Defaults[static_cast<size_t>(slot)];
  // "Frame, texture and text only" shows the paper texture.
  if (id == NoFilterEffect) p.UseTexture = true;
  return p;
}

// The samples side by side in effect order, six a row.
Bitmap24 ContactSheet(const std::vector<std::pair<int, Bitmap24>>& samples) {
  const int pad = 8, columns = 6, cell = SampleSide + pad;
  const int rows = static_cast<int>((samples.size() + columns - 1) / columns);
  Bitmap24 sheet(columns * cell + pad, std::max(1, rows) * cell + pad);
  sheet.Fill(RGB(60, 62, 66));
  for (size_t i = 0; i < samples.size(); ++i) {
    const int x0 = pad + static_cast<int>(i % columns) * cell, y0 = pad + static_cast<int>(i / columns) * cell;
    for (int y = 0; y < SampleSide; ++y)
      std::memcpy(sheet.Row(y0 + y) + 3 * x0, samples[i].second.Row(y), static_cast<size_t>(SampleSide) * 3);
  }
  return sheet;
}

int Run(const std::string& pictureFolder, const std::string& outFolder) {
  std::filesystem::create_directories(outFolder);
  SampleHost host(pictureFolder);
  LoadPaintTextures(host);
  const Bitmap24 source = CentreCrop(DecodePicture(ReadFileBytes(pictureFolder + "/DesignSource.jpg")), CropSide);
  const Bitmap24 designResult =
      CentreCrop(DecodePicture(ReadFileBytes(pictureFolder + "/DesignResult.jpg")), CropSide);
  ComputeMeanColour(source, host.mean);

  std::vector<std::string> names;
  std::vector<std::pair<int, Bitmap24>> samples;
  std::ofstream times(outFolder + "/effect_sample_times.txt");
  double total = 0;
  for (const auto& [id, chain] : Chains) {
    host.effect = id;
    host.failed = false;
    host.SetBusy(true);
    RandSeed = SampleSeed;
    Bitmap24 result(source);
    const auto start = std::chrono::steady_clock::now();
    chain(source, designResult, result, DefaultParameters(id), host);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    times << "effect " << id << " " << seconds * 1000.0 << " ms\n";
    if (host.failed || result.Empty()) {
      std::fprintf(stderr, "effect %d gave no picture\n", id);
      return 1;
    }
    Bitmap24 sample(SampleSide, SampleSide);
    StretchBilinear(result, sample);
    char name[32];
    std::snprintf(name, sizeof name, "Effect%02d.png", id);
    WriteFileBytes(outFolder + "/" + name, EncodePng(sample));
    names.emplace_back(name);
    samples.emplace_back(id, std::move(sample));
  }
  times << "total " << total * 1000.0 << " ms\n";
  gen::WriteEmbeddingSource(outFolder, "effect_samples_data.cpp", "vellumine_effect_sample_", "EffectSampleEntries",
                            names);
  WriteFileBytes(outFolder + "/effect_samples_sheet.png", EncodePng(ContactSheet(samples)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <built-in picture folder> <output folder>\n", argv[0]);
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "effect samples: %s\n", e.what());
    return 1;
  }
}
