// A final render that nobody watches: no progress, no pump, never aborted.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "imaging/core/bitmap24.h"
#include "imaging/core/render_host.h"

// A render host for benchmarks: every override returns a fixed answer or does nothing, except
// Busy, SourceMeanColour, PaperTile and BuiltInPicture, which read the public fields a benchmark
// fills before it renders.
class BenchHost : public RenderHost {
 public:
  bool AbortRendering() const override { return false; }
  void SetAbortRendering() override {}
  void SetStopBatch() override {}
  // SetBusy drops its argument, so busy changes only when a benchmark or a subclass overriding
  // SetBusy writes it.
  bool Busy() const override { return busy; }
  void SetBusy(bool) override {}
  bool FinishingBusy() const override { return false; }
  int CurrentEffect() const override { return 0; }
  TRenderMode RenderMode() const override { return TRenderMode::FinalRender; }
  void ProcessMessages() override {}
  int64_t EventPasses() const override { return 0; }
  bool PumpDue() const override { return false; }
  void ShowProgress(int, int, int, int) override {}
  Bitmap24& PreviewImage() override { return preview_; }
  void RepaintPreview() override {}
  void ShowMessage(const std::string&) override {}
  void ShowResultPane() override {}
  TMeanColour SourceMeanColour() const override { return meanColour; }
  // An empty paper bitmap counts as no tile, so callers get nullptr until a benchmark assigns one.
  const Bitmap24* PaperTile() const override { return paper.Empty() ? nullptr : &paper; }
  const Bitmap24* BuiltInPicture(std::string_view name) const override {
    // The lookup copies the name into a std::string to match the map's key type. A missing name
    // gives nullptr.
    auto it = pictures.find(std::string(name));
    return it == pictures.end() ? nullptr : &it->second;
  }

  // What a benchmark sets up.
  bool busy = false;
  // A photograph's typical mean colour, for the filters that read it.
  TMeanColour meanColour{116, 149, 69};
  Bitmap24 paper;
  std::map<std::string, Bitmap24> pictures;

 private:
  Bitmap24 preview_{200, 200};
};
