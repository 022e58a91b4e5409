// The preview table and one preview tick's picture work without the window:
// each effect's preview routine and the finishing step after it, the crop of
// the source, the outcome into the 200 x 200 image. No Qt here, so the
// benchmark and headless tests run the same code the window runs.
#pragma once

#include <array>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "parameters/effect_catalogue.h"
#include "parameters/preview_navigation.h"

// --- Preview chains ------------------------------------------------------------------

// What one chain works on. S is the crop of the source; PreviewCrop is the
// outcome, already of S's size; ResultCrop is the same rectangle of the
// result picture (the merge reads it).
struct TPreviewChainInput {
  Bitmap24& S;
  Bitmap24& PreviewCrop;
  const Bitmap24& ResultCrop;
  TEffectParameters& Parameters;
  RenderHost& Host;
};

// One row of the preview table: the effect's preview routine, and the
// finishing step after it when the effect has one its routine does not run.
struct TPreviewChainRow {
  TEffectId Id;
  // The routines the chain runs, in order (for reports).
  const char* Routines;
  // ApplyFinishingOptions of the chain's outcome into PreviewCrop.
  bool Finishing;
  // Effects that set Busy before their routine.
  bool SetsBusy;
  // The chain's own code runs the finishing step, so the table does not.
  bool SelfFinishing;
  const TEffectDescription* Effect;
};

constexpr TPreviewChainRow PreviewRow(const TEffectDescription& effect, const char* routines) {
  return {effect.Id,
          routines,
          effect.Has(efFinishing),
          effect.Has(efPreviewSetsBusy),
          effect.Has(efPreviewFinishesItself),
          &effect};
}

// One row per TEffectId, in id order.
const std::array<TPreviewChainRow, EffectCount>& PreviewChains();

enum class TPreviewChainOutcome { Drawn, UnknownEffect };

// Runs the effect's chain (and finishing) from S into PreviewCrop. An id
// outside 0..29 fills PreviewCrop white inside its 1-pixel border. Busy is
// cleared afterwards, as after every chain.
TPreviewChainOutcome RunPreviewChain(TEffectId id, TPreviewChainInput& input);

// --- The tick's picture work ------------------------------------------------------

// A new white side x side picture holding the source's block at (left, top);
// what lies outside the source stays white.
Bitmap24 PreviewSourceCrop(const Bitmap24& source, TPreviewOrigin origin, int side);
// The raw crop stretched into image2 inside its 1-pixel border.
void DrawRawCrop(const Bitmap24& crop, Bitmap24& image2);
// The black 1-pixel frame around the whole 200 x 200 image.
void DrawPreviewFrame(Bitmap24& image2, int penWidth = 1);
// The outcome into the 200 x 200 image: copied at 100 %, resampled with
// StretchBilinear15 and sharpened at any other zoom; softened for effect 0;
// then the two black frames.
void PreviewOutcomeToImage(const Bitmap24& previewCrop, Bitmap24& image2, int zoom, TEffectId effect);

// The tick's picture work in one call (the benchmark and the tests): crop at
// the zoom, the merge's 13 -> 14 switch (returned through effect), the
// chain, the outcome into image2.
struct TPreviewPictureRun {
  const Bitmap24& Source;
  const Bitmap24& Result;
  TPreviewOrigin Origin;
  int Zoom = 100;
  TEffectId Effect = 0;
  TEffectParameters Parameters;
};
TPreviewChainOutcome RunPreviewPicture(TPreviewPictureRun& run, Bitmap24& previewCrop, Bitmap24& image2,
                                       RenderHost& host);

// The merge needs pictures of the same width; otherwise the preview shows
// the finishing alone.
TEffectId PreviewEffectFor(TEffectId effect, int sourceWidth, int resultWidth);
