// A RenderHost for headless tests: plain flags, a 200 x 200 preview image,
// and a record of every call a routine makes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "imaging/core/render_host.h"

struct ProgressCall {
  int Cur, Total, Pass, Passes;
  bool operator==(const ProgressCall&) const = default;
};

class RecordingHost : public RenderHost {
 public:
  RecordingHost();

  bool AbortRendering() const override { return abort; }
  void SetAbortRendering() override { abort = true; }
  void SetStopBatch() override { stopBatch = true; }
  bool Busy() const override { return busy; }
  void SetBusy(bool b) override { busy = b; }
  bool FinishingBusy() const override { return finishingBusy; }
  int CurrentEffect() const override { return currentEffect; }
  TRenderMode RenderMode() const override { return mode; }
  void ProcessMessages() override;
  // A pump with an onPump handler runs events; one without runs none.
  int64_t EventPasses() const override { return eventPasses; }
  void ShowProgress(int cur, int total, int pass, int passes) override;
  Bitmap24& PreviewImage() override { return preview; }
  void RepaintPreview() override { ++previewRepaints; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowResultPane() override { ++resultPaneShown; }
  TMeanColour SourceMeanColour() const override { return meanColour; }
  const Bitmap24* PaperTile() const override { return paperTile; }
  void BeginWaitCursor() override { ++waitCursors; }
  void EndWaitCursor() override { --waitCursors; }
  void SetSliderValue(int slot, int value) override { sliderWrites.push_back({slot, value}); }
  TPictureSize ResultSize() const override { return resultSize; }
  int SourcePaneWidth() const override { return sourcePaneWidth; }
  const Bitmap24* BuiltInPicture(std::string_view name) const override {
    auto it = pictures.find(std::string(name));
    return it == pictures.end() ? nullptr : &it->second;
  }

  // State a test sets.
  bool abort = false;
  bool stopBatch = false;
  bool busy = false;
  bool finishingBusy = false;
  int currentEffect = 0;
  TRenderMode mode = TRenderMode::FinalRender;
  TMeanColour meanColour{};
  const Bitmap24* paperTile = nullptr;
  TPictureSize resultSize{};
  int sourcePaneWidth = 0;
  // Built-in pictures a test provides, by name.
  std::map<std::string, Bitmap24> pictures;
  // Runs at every pump, e.g. to set the abort flag after N pumps.
  std::function<void(RecordingHost&)> onPump;

  // What the routine did.
  int pumps = 0;
  int64_t eventPasses = 0;
  int waitCursors = 0;  // hourglass scopes open
  int previewRepaints = 0;
  int resultPaneShown = 0;
  std::vector<ProgressCall> progress;
  std::vector<std::string> messages;
  struct SliderWrite {
    int Slot, Value;
    bool operator==(const SliderWrite&) const = default;
  };
  std::vector<SliderWrite> sliderWrites;
  Bitmap24 preview;
};
