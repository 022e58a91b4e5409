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
#include "imaging/effects/paint_textures.h"
#include "imaging/filters/finishing.h"
#include "parameters/preview_chains.h"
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

// The final render of an effect as the main window runs it, the result
// starting as a copy of the source, as after opening.
void RenderSample(const TEffectDescription& effect, const Bitmap24& source, const Bitmap24& designResult,
                  Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  // The merge blends the source into the design's result.
  if (effect.Has(efReadsResult)) result = designResult;
  if (effect.Has(efResultBlankFirst)) result.Fill(clWhite);
  effect.Render(source, result, params, host);
}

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
  for (const TPreviewChainRow& row : PreviewChains()) {
    const int id = row.Id;
    host.effect = id;
    host.failed = false;
    host.SetBusy(true);
    RandSeed = SampleSeed;
    Bitmap24 result(source);
    const auto start = std::chrono::steady_clock::now();
    try {
      RenderSample(*row.Effect, source, designResult, result, DefaultParameters(id), host);
    } catch (const TFailureShown&) {
      host.failed = true;
    }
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
