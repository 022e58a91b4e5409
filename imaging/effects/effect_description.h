// What the program knows of one effect, declared once beside its routines in
// the family's header: its place in the effect list, its slider rows and the
// routines of the three roads that reach it (the final render, the live
// preview and the manual brush's patch). The catalogue, the slider ranges
// and the three tables are all read off these descriptions.
#pragma once

#include <array>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"

constexpr int SliderRowCount = 5;
// A caption line of -1: the row has no caption (empty text).
constexpr int NoCaptionLine = -1;

// The one calling shape of every render, preview and patch routine: source
// is only read (a routine that works in place copies it first); out is the
// picture the routine leaves its outcome in.
using TEffectRoutine = void (*)(const Bitmap24& source, Bitmap24& out, const TEffectParameters& params,
                                RenderHost& host);

// A routine that also takes a kind (the regions' mode, the shapes' kind), in
// the one calling shape.
template <auto Routine, auto Kind>
void WithKind(const Bitmap24& source, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  Routine(source, out, Kind, params, host);
}

struct TSliderRange {
  int Min = 0;
  int Max = 255;
  int Frequency = 5;  // tick spacing, the step of the arrow keys
  bool operator==(const TSliderRange&) const = default;
};

// The ranges a row takes when its effect says nothing else.
constexpr TSliderRange ByteRange{0, 255, 5};
constexpr TSliderRange PercentRange{0, 100, 5};

struct TSliderRowDescription {
  // What the row means, in the code's words; a hidden row has none.
  const char* Name = nullptr;
  TSliderRange Range = ByteRange;
  int Default = 0;
  // The language line of the caption; hidden rows keep theirs too.
  int CaptionLine = NoCaptionLine;
  bool Shown() const { return Name != nullptr; }
};

constexpr TSliderRowDescription ShownRow(const char* name, int captionLine, int defaultValue,
                                          TSliderRange range = ByteRange) {
  return {name, range, defaultValue, captionLine};
}
constexpr TSliderRowDescription HiddenRow(int captionLine, int defaultValue = 0,
                                          TSliderRange range = ByteRange) {
  return {nullptr, range, defaultValue, captionLine};
}

// What the dispatcher and the preview do around an effect's routines.
enum TEffectFlag : unsigned {
  // The finishing stage (soften, texture) follows the effect; the eight
  // effects without it soften and texture on their own or not at all.
  efFinishing = 1u << 0,
  // The preview routine runs the finishing stage itself, so the preview
  // table does not.
  efPreviewFinishesItself = 1u << 1,
  // The preview sets Busy before its routine runs.
  efPreviewSetsBusy = 1u << 2,
  // Final render: the result pane shows a copy of the source before the
  // routine starts.
  efResultFromSourceFirst = 1u << 3,
  // Final render: the result pane shows a white picture of the source's
  // size before the routine starts.
  efResultBlankFirst = 1u << 7,
  // Final render: the panes are centred before the routine starts.
  efCentresPanes = 1u << 4,
  // out holds the result's block when the routine starts, and the routine
  // reads it (the merge).
  efReadsResult = 1u << 5,
  // Final render: the parameters window is asked for again after the run,
  // whatever the final stage did.
  efShowsParametersAgain = 1u << 6,
};

struct TEffectDescription {
  int Id;    // TEffectId, 0..29
  int Item;  // its position in the effect list
  // The language line the list text is taken from (derived texts build on it).
  int TextLine;
  // The main window's render method in the design's words, for reports.
  const char* Method;
  std::array<TSliderRowDescription, SliderRowCount> Rows;
  TEffectRoutine Render;
  TEffectRoutine Preview;
  TEffectRoutine Patch;
  unsigned Flags;

  constexpr bool Has(TEffectFlag flag) const { return (Flags & flag) != 0; }
};
