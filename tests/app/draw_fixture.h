// The main window drawing one effect at a time, as "Draw!" and the dispatch
// tick run it, with the effect and its parameters fed from the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/effect_catalogue.h"
#include "platform/timer.h"
#include "tests/app/program_windows.h"

class DrawFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TheRenderHost().CurrentEffectOf = [this] { return effect; };
    form->Seams.EffectParametersOf = [this] {
      TEffectParameters p = params;
      if (effect >= 0 && effect < EffectCount) p.SliderValues = CatalogueDefaults()[static_cast<size_t>(effect)];
      return p;
    };
  }
  void TearDown() override {
    PictureMemory::SetFailureHook({});
    TheRenderHost().CurrentEffectOf = {};
  }
  // Both panes' pictures, with one source and one result step.
  void UsePictures(const Bitmap24& source, const Bitmap24& result) { InstallPictures(*form, source, result); }
  // One render of the effect, as the tick runs it after the idle moment.
  void Draw(int id) {
    effect = id;
    ASSERT_TRUE(form->RequestDraw());
    form->SetAbortRendering(false);
    form->Timer1->Tick();
  }

  std::unique_ptr<ProgramWindows> windows_ = std::make_unique<ProgramWindows>();
  TForm1* form = windows_->form;
  int effect = 14;
  TEffectParameters params;
};
