// Format recognition, the size check every decoder makes, and files.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "imageio/atomic_file.h"
#include "imageio/picture_codec.h"
#include "imaging/core/numeric.h"

// Signatures are tried in order against the bytes present: JPEG needs FF D8 FF, PNG its full
// eight-byte signature, GIF "GIF8" with at least six bytes, BMP "BM". Anything shorter or
// different is Unknown.
PictureFormat SniffPictureFormat(PictureBytes b) {
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureFormat::Jpeg;
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= 8 && std::equal(png, png + 8, b.begin())) return PictureFormat::Png;
  if (b.size() >= 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') return PictureFormat::Gif;
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return PictureFormat::Bmp;
  return PictureFormat::Unknown;
}

void CheckDecodableSize(int width, int height, int bytesPerPixel) {
  if (width <= 0 || height <= 0) throw PictureFileError("The picture has no pixels");
  if (width > MaxImageColumns || height > MaxImageRows)
    throw PictureFileError("The picture is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels (at most " + std::to_string(MaxImageColumns) + " x " +
                           std::to_string(MaxImageRows) + ")");
  // Width and height are already within the layer's limits, so the product is taken in size_t; for
  // example, 4000 x 3000 at 3 bytes a pixel gives 36,000,000 bytes.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel);
  // Pooled picture blocks are given back when a picture needs their room.
  const size_t budget = PictureMemory::Budget(), used = PictureMemory::InUse() - PictureMemory::Pooled();
  // Checking used > budget first keeps budget - used from wrapping below zero, so the second test
  // compares against the room actually left.
  if (used > budget || bytes > budget - used) throw PictureFileError("Not enough memory to open the picture");
}

namespace {

// True only for 1 to 7 bytes that match the start of the PNG signature. An empty input gives false
// and so reports an unknown format.
bool IsCutPngSignature(PictureBytes b) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return !b.empty() && b.size() < 8 && std::equal(b.begin(), b.end(), png);
}

}  // namespace

Bitmap24 DecodePicture(PictureBytes bytes) {
  switch (SniffPictureFormat(bytes)) {
    case PictureFormat::Jpeg: return DecodeJpeg(bytes);
    case PictureFormat::Png: return DecodePng(bytes);
    case PictureFormat::Bmp:
      // DecodePlainBmp returns nothing for files that are not uncompressed 24-bit, and those go on
      // to Qt's reader.
      if (std::optional<Bitmap24> plain = DecodePlainBmp(bytes)) return std::move(*plain);
      return DecodeWithQt(bytes);
    case PictureFormat::Gif: return DecodeWithQt(bytes);
    case PictureFormat::Unknown:
      // The start of a PNG signature is a PNG cut short, which its reader says.
      if (IsCutPngSignature(bytes)) return DecodePng(bytes);
      break;
  }
  throw PictureFileError("Unknown picture format");
}

Bitmap32 DecodePictureRgba(PictureBytes bytes) {
  switch (SniffPictureFormat(bytes)) {
    case PictureFormat::Png: return DecodePngRgba(bytes);
    case PictureFormat::Gif:
    case PictureFormat::Bmp: return DecodeWithQtRgba(bytes);
    // A JPEG has no alpha, so each pixel keeps its three colour bytes in their order and gains an
    // opaque 255.
    case PictureFormat::Jpeg: {
      const Bitmap24 rgb = DecodeJpeg(bytes);
      Bitmap32 out(rgb.Width(), rgb.Height());
      for (int y = 0; y < rgb.Height(); ++y) {
        const uint8_t* s = rgb.Row(y);
        uint8_t* d = out.Row(y);
        for (int x = 0; x < rgb.Width(); ++x, s += 3, d += 4) {
          d[0] = s[0];
          d[1] = s[1];
          d[2] = s[2];
          d[3] = 255;
        }
      }
      return out;
    }
    case PictureFormat::Unknown:
      if (IsCutPngSignature(bytes)) return DecodePngRgba(bytes);
      break;
  }
  throw PictureFileError("Unknown picture format");
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  try {
    // A system_error becomes a PictureFileError carrying the path, so callers catch a single error
    // type.
    return ReadWholeFile(path);
  } catch (const std::system_error& e) {
    throw PictureFileError("Cannot read " + path + ": " + e.code().message());
  }
}

void WriteFileBytes(const std::string& path, PictureBytes bytes) {
  try {
    WriteFileAtomically(path, bytes);
  } catch (const std::system_error& e) {
    throw PictureFileError("Cannot write " + path + ": " + e.code().message());
  }
}

Bitmap24 LoadPictureFile(const std::string& path) {
  // The byte vector outlives the decode, which reads it only through a span.
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return DecodePicture(bytes);
}

void SavePictureFile(const std::string& path, const Bitmap24& picture, const JpegWriteOptions& jpegOptions) {
  // The extension runs from the last dot and keeps the dot. A path with no dot gives an empty
  // string, which matches no type and throws.
  std::string ext = path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.'));
  // Each char goes through unsigned char so that tolower never sees a negative value; "Photo.JPG"
  // becomes ".jpg".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::vector<uint8_t> bytes;
  if (ext == ".jpg" || ext == ".jpeg") bytes = EncodeJpeg(picture, jpegOptions);
  else if (ext == ".png") bytes = EncodeSavedPng(picture);
  else if (ext == ".bmp") bytes = EncodeBmp(picture);
  else throw PictureFileError("Unknown picture file type: " + path);
  // The whole file is encoded before anything is written, so a failed encode leaves any existing
  // file untouched.
  WriteFileBytes(path, bytes);
}
