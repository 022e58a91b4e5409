// The two paint-texture tables: the watercolour grain and the impasto relief,
// byte tables taken once from the red channel of the built-in 1024 x 768
// texture pictures. The watercolour and oil paintings read them, as do the
// brush-stroke paintings; every reader calls EnsurePaintTextures before its
// first read, so a script, a batch or a command-line render is textured like
// a render started from the parameters window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/core/render_host.h"

// Columns and rows of a table: one more than the texture picture each way.
inline constexpr int PaintTextureColumns = 1025;
inline constexpr int PaintTextureRows = 769;
// The size a texture picture must have.
inline constexpr int PaintTexturePictureWidth = 1024;
inline constexpr int PaintTexturePictureHeight = 768;

using TPaintTextureTable = std::array<uint8_t, static_cast<size_t>(PaintTextureColumns) * PaintTextureRows>;

// Stored column after column: element [x, y] (x 0..1024, y 0..768) at
// x * 769 + y. [x, y] below [1024, 768] is the red byte of picture pixel
// (x, y); [1024, 768] holds the table's mean; the rest of column 1024 and of
// row 768 is 0. All zero until loaded.
extern TPaintTextureTable WatercolorTextureTable;
extern TPaintTextureTable ImpastoTextureTable;
// The sum of a table's 1024 x 768 picture values div 786432.
extern uint8_t WatercolorTextureMean;
extern uint8_t ImpastoTextureMean;

constexpr size_t PaintTextureIndex(int x, int y) {
  return static_cast<size_t>(x) * PaintTextureRows + static_cast<size_t>(y);
}

// Fills both tables and means from the host's built-in pictures
// "Watercolor_Texture" and "Impasto_Texture2", processing pending messages
// after every row. A picture the host does not have leaves its table as it
// is (zeros); a picture of another size than 1024 x 768 raises RangeError
// before either table is written.
void LoadPaintTextures(RenderHost& host);

// Loads the tables once per run, the first time anyone asks: the parameters
// window's first activation and every reader before its first read. A call
// made from a pump while the load runs returns at once. When the host lacks
// the pictures nothing counts as loaded, so a later call tries again.
void EnsurePaintTextures(RenderHost& host);

// Whether the tables have been loaded in this run.
bool PaintTexturesLoaded();

// Back to the state at start: all zeros, not loaded (for tests).
void ResetPaintTextures();
