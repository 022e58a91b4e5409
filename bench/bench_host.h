// A final render that nobody watches: no progress, no pump, never aborted.
#pragma once

#include <string>

#include "imaging/bitmap24.h"
#include "imaging/render_host.h"

class BenchHost : public RenderHost {
 public:
  bool AbortRendering() const override { return false; }
  void SetAbortRendering() override {}
  void SetStopBatch() override {}
  bool Busy() const override { return false; }
  void SetBusy(bool) override {}
  bool FinishingBusy() const override { return false; }
  int CurrentEffect() const override { return 0; }
  TRenderMode RenderMode() const override { return TRenderMode::FinalRender; }
  void ProcessMessages() override {}
  void ShowProgress(int, int, int, int) override {}
  Bitmap24& PreviewImage() override { return preview_; }
  void RepaintPreview() override {}
  void ShowMessage(const std::string&) override {}
  void ShowResultPane() override {}
  // A photograph's typical mean colour, for the filters that read it.
  TMeanColour SourceMeanColour() const override { return {116, 149, 69}; }

 private:
  Bitmap24 preview_{200, 200};
};
