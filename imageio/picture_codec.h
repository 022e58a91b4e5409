// Picture files in memory and on disk: JPEG through libjpeg, PNG through
// libpng, BMP writing of our own, GIF and BMP reading through Qt's readers.
// Every decoder failure, a library's included, becomes a PictureFileError;
// nothing here ends the process. Declared sizes are checked against the
// picture layer's limits and the PictureMemory budget before any pixel
// buffer is allocated, and decoding goes into a temporary that is handed
// over only when complete.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/bitmap32.h"
#include "imageio/jfif_density.h"

class PictureFileError : public std::runtime_error {
 public:
  explicit PictureFileError(const std::string& what) : std::runtime_error(what) {}
};

using PictureBytes = std::span<const uint8_t>;

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp };

// Recognises a format by its signature, not by a file name.
PictureFormat SniffPictureFormat(PictureBytes bytes);

// Throws PictureFileError unless a picture of width x height with the given
// bytes per pixel fits the layer's row and column limits and the memory
// budget still free.
void CheckDecodableSize(int width, int height, int bytesPerPixel);

// --- JPEG ---------------------------------------------------------------
struct JpegInfo {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 grey, 3 colour, 4 CMYK
  std::optional<JfifDensity> Density;
};

struct JpegWriteOptions {
  int Quality = 95;
  bool Grey = false;         // one channel, the luma of the colours
  bool FullChroma = false;   // 4:4:4 instead of the usual 4:2:0
  std::optional<JfifDensity> Density;
};

JpegInfo ReadJpegInfo(PictureBytes bytes);
// Grey files come back with three equal channels.
Bitmap24 DecodeJpeg(PictureBytes bytes, JpegInfo* info = nullptr);
std::vector<uint8_t> EncodeJpeg(const Bitmap24& picture, const JpegWriteOptions& options = {});

// --- PNG ----------------------------------------------------------------
struct PngInfo {
  int Width = 0;
  int Height = 0;
  bool HasAlpha = false;
};

PngInfo ReadPngInfo(PictureBytes bytes);
// Transparent pixels are laid over white.
Bitmap24 DecodePng(PictureBytes bytes);
Bitmap32 DecodePngRgba(PictureBytes bytes);
// 24-bit colour, no alpha channel.
std::vector<uint8_t> EncodePng(const Bitmap24& picture);
// Colour with alpha.
std::vector<uint8_t> EncodePng(const Bitmap32& picture);
// The form a saved drawing takes: colour with an alpha channel of 255
// everywhere, 8 bits a sample, zlib compression level 3.
inline constexpr int SavedPngCompressionLevel = 3;
std::vector<uint8_t> EncodeSavedPng(const Bitmap24& picture);

// --- BMP ----------------------------------------------------------------
// An uncompressed 24-bit bottom-up bitmap file.
std::vector<uint8_t> EncodeBmp(const Bitmap24& picture);
// Throws PictureFileError when an uncompressed BMP holds fewer bytes than
// its header's rows need (Qt's reader would fill the rest with black).
void CheckBmpComplete(PictureBytes bytes);
// Throws PictureFileError when a GIF's first frame is cut short: Qt's reader
// would give the rows it lacks as black.
void CheckGifComplete(PictureBytes bytes);
// An uncompressed 24-bit file read directly, many times faster than through
// Qt's reader; nothing for any other kind of file. Throws PictureFileError
// when the file is cut short or its picture too large.
std::optional<Bitmap24> DecodePlainBmp(PictureBytes bytes);

// --- Qt's readers (GIF, BMP; the first frame of an animation) -----------
Bitmap24 DecodeWithQt(PictureBytes bytes);
Bitmap32 DecodeWithQtRgba(PictureBytes bytes);

// --- Any format ---------------------------------------------------------
Bitmap24 DecodePicture(PictureBytes bytes);
Bitmap32 DecodePictureRgba(PictureBytes bytes);

// --- Files --------------------------------------------------------------
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes beside the target and renames over it, so a failed write never
// leaves a half-written file in place of a good one.
void WriteFileBytes(const std::string& path, PictureBytes bytes);

Bitmap24 LoadPictureFile(const std::string& path);
// The format follows the extension (.jpg/.jpeg, .png, .bmp, case ignored).
void SavePictureFile(const std::string& path, const Bitmap24& picture,
                     const JpegWriteOptions& jpegOptions = {});
