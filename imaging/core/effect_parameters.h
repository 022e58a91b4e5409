// The parameter set of one effect run, as the parameters window holds it.
#pragma once

#include <array>

enum class TTextureStrength { Light = 0, Normal = 1, Strong = 2 };

struct TEffectParameters {
  // Slider rows 1..5 are SliderValues[0..4].
  std::array<int, 5> SliderValues{0, 0, 0, 0, 0};
  bool SoftenEdges = false;
  bool UseFrame = false;
  bool UseTexture = false;
  int TextureIndex = 0;  // 0..9
  int TextureStrength = 0;  // item of the strength list: 0 light, 1 normal, 2 strong
  bool UseText = false;
  bool UseCustomBrush = false;
  // The "X 2" boxes: the brush strokes' (CheckBox6), whatever effect reads
  // it, and the 3-D brush's (CheckBox8).
  bool DoubleBrushSize = false;
  bool DoubleBrushSize3D = false;
  bool MaxBoost = false;
};
