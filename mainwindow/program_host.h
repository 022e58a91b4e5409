// The program's RenderHost: picture routines reach the windows through it.
// The flags live where the windows keep them (Form1, Form2); the parts that
// belong to other windows (the effect choice, the preview image, the progress
// display) are plugged in by those windows when they are built.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/core/render_host.h"

class WaitCursor;

class ProgramRenderHost : public RenderHost {
 public:
  ProgramRenderHost();
  ~ProgramRenderHost() override;

  bool AbortRendering() const override;
  void SetAbortRendering() override;
  void SetStopBatch() override;
  bool Busy() const override;
  void SetBusy(bool busy) override;
  bool FinishingBusy() const override;
  int CurrentEffect() const override;
  TRenderMode RenderMode() const override;
  void ProcessMessages() override;
  int64_t EventPasses() const override;
  bool PumpDue() const override;
  void ShowProgress(int cur, int total, int pass, int passes) override;
  Bitmap24& PreviewImage() override;
  void RepaintPreview() override;
  void ShowMessage(const std::string& text) override;
  void ShowResultPane() override;
  TMeanColour SourceMeanColour() const override;
  const Bitmap24* PaperTile() const override;
  const Bitmap24* BuiltInPicture(std::string_view name) const override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void CenterImages() override;
  void RepaintResultPane() override;
  void HideResultPane() override;
  bool BrushMode() const override;
  Bitmap24* ResultPicture() override;
  const Bitmap32* PaintBrush3D() const override;
  void PreviewTextOut(int x, int y, std::string_view text) override;
  void SetSliderValue(int slot, int value) override;
  TPictureSize ResultSize() const override;
  int SourcePaneWidth() const override;

  // Plugged in by the windows; an unset part does nothing (or gives the
  // fallback named).
  std::function<int()> CurrentEffectOf;                        // 0
  std::function<bool()> ParametersWindowVisible;               // false: a final render
  std::function<Bitmap24*()> PreviewBitmap;                    // a private 200 x 200 picture
  std::function<void(int, int)> SliderWrite;                   // the parameters window's silent write
  std::function<void()> PreviewRepaint;
  std::function<void(int, int, int, int)> Progress;            // the main window's display
  std::function<void()> ResultPaneShow;
  std::function<void()> ResultPaneHide;
  std::function<void()> ResultPaneRepaint;                     // live drawing on the result
  std::function<void()> PanesCenter;                           // TForm1.CenterImages
  std::function<const Bitmap24*(std::string_view)> Pictures;   // the built-in pictures

 private:
  Bitmap24 fallbackPreview_;
  std::vector<std::unique_ptr<WaitCursor>> waitCursors_;  // the routines' open scopes
};

// The one host of the program.
ProgramRenderHost& TheRenderHost();
