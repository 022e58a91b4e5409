// The built-in pictures as the program's windows hold them (tips, paper,
// pencil strokes, the 3-D brush), for the benchmarks whose figures would
// mislead without them: a blank tip keeps every stroke it is offered.
#pragma once

#include <filesystem>
#include <string>

#include "bench/bench_host.h"
#include "imaging/core/bitmap32.h"
#include "resources/builtin_pictures.h"

// Fills host.pictures and host.paper; returns the 3-D brush.
inline Bitmap32 LoadBuiltInPicturesInto(BenchHost& host) {
  Bitmap32 brush;
  for (const BuiltInPictureEntry& e : BuiltInPictureEntries()) {
    const std::filesystem::path name(e.Name);
    const std::string ext = name.extension().string(), stem = name.stem().string();
    if (ext != ".jpg" && ext != ".bmp" && ext != ".png") continue;
    if (stem == "PaintBrush3D") {
      brush = DecodeBuiltInPictureRgba(e.Name);
      continue;
    }
    host.pictures[stem] = DecodeBuiltInPicture(e.Name);
  }
  if (auto it = host.pictures.find("Image4"); it != host.pictures.end()) host.paper = it->second;
  return brush;
}
