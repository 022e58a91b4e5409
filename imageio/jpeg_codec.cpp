// JPEG through libjpeg (API 62). libjpeg reports a fatal error by calling
// error_exit, which by default ends the process; ours jumps back to the
// calling function, which then throws after libjpeg has been cleaned up.
// No C++ object with a destructor lives between setjmp and longjmp.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>

#include "imageio/decode_progress.h"
#include "imageio/exif_orientation.h"
#include "imageio/picture_codec.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // While the pixels are read, a file that ends early is noted and judged
  // at the end: one that lacks only its end marker has all its rows.
  bool tolerateEnd = false;
  bool sawEnd = false;
  bool dataShort = false;  // the scan data ran out where bits were needed
  bool abandoned = false;  // the progress listener gave the work up
  // A progressive file's coefficients all refined to their last bit, noted
  // before the decompression ends and frees the table that says so.
  bool everyCoefficientRefined = true;
};

void ErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Warnings stay quiet, except a file that ends early: a truncated picture
// is bad input, not a picture with a grey tail.
void EmitMessage(j_common_ptr info, int level) {
  auto* error = reinterpret_cast<ErrorManager*>(info->err);
  if (level >= 0) return;
  error->base.num_warnings++;
  const int code = error->base.msg_code;
  if (code == JWRN_JPEG_EOF) {
    if (!error->sawEnd) (*info->err->format_message)(info, error->message);
    error->sawEnd = true;
    if (!error->tolerateEnd) std::longjmp(error->jump, 1);
  } else if (code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) {
    error->dataShort = true;
  }
}

void InstallErrorManager(ErrorManager& error) {
  jpeg_std_error(&error.base);
  error.base.error_exit = ErrorExit;
  error.base.emit_message = EmitMessage;
  error.message[0] = '\0';
}

std::optional<JfifDensity> DensityOf(const jpeg_decompress_struct& cinfo) {
  if (!cinfo.saw_JFIF_marker) return std::nullopt;
  return JfifDensity{cinfo.density_unit, cinfo.X_density, cinfo.Y_density};
}

// Stage 1: header only. Returns false on a libjpeg error.
bool ReadHeader(jpeg_decompress_struct& cinfo, ErrorManager& error, PictureBytes bytes, JpegInfo& info) {
  if (setjmp(error.jump)) return false;
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  info.Width = static_cast<int>(cinfo.image_width);
  info.Height = static_cast<int>(cinfo.image_height);
  info.Components = cinfo.num_components;
  info.Density = DensityOf(cinfo);
  return true;
}

// libjpeg's progress monitor: the passes done and the share of this one.
// A listener that gives the work up ends it here, as an error would.
void MonitorProgress(j_common_ptr info) {
  const jpeg_progress_mgr& p = *info->progress;
  const long long passes = p.total_passes > 0 ? p.total_passes : 1;
  const long long limit = p.pass_limit > 0 ? p.pass_limit : 1;
  if (!ReportDecodeProgress(p.completed_passes * limit + std::min<long long>(p.pass_counter, limit), passes * limit)) {
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    error->abandoned = true;
    std::longjmp(error->jump, 1);
  }
}

// Whether the scans of a sequential file name every component between
// them: a file cut between two scans has rows without some of its colours.
bool ScansCoverEveryComponent(PictureBytes b, int components) {
  int seen = 0;
  size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return false;
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD9) break;
    const size_t length = (size_t{b[i + 2]} << 8) | b[i + 3];
    if (marker == 0xDA && i + 4 < b.size()) seen += b[i + 4];
    i += 2 + length;
    if (marker != 0xDA) continue;
    // The entropy-coded data runs to the next marker that is neither a
    // stuffed byte nor a restart.
    while (i + 1 < b.size() && !(b[i] == 0xFF && b[i + 1] != 0x00 && (b[i + 1] < 0xD0 || b[i + 1] > 0xD7))) ++i;
  }
  return seen >= components;
}

// Stage 2: the pixels, into a picture already sized. Returns false on error.
bool ReadPixels(jpeg_decompress_struct& cinfo, ErrorManager& error, Bitmap24& out, uint8_t* line) {
  if (setjmp(error.jump)) return false;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo.num_components == 1;
  // Colour comes out of the library in the picture's own byte order, row by
  // row straight into it; grey and CMYK go through the line buffer.
  cinfo.out_color_space = cmyk ? JCS_CMYK : (grey ? JCS_GRAYSCALE : JCS_EXT_BGR);
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  // Adobe writes CMYK inverted.
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    uint8_t* dst = out.Row(y);
    JSAMPROW row = grey || cmyk ? line : dst;
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (grey) {
      for (int x = 0; x < width; ++x, dst += 3) dst[0] = dst[1] = dst[2] = line[x];
    } else if (cmyk) {
      for (int x = 0; x < width; ++x, dst += 3) {
        int c = line[4 * x], m = line[4 * x + 1], yy = line[4 * x + 2], k = line[4 * x + 3];
        if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
        dst[2] = static_cast<uint8_t>(c * k / 255);
        dst[1] = static_cast<uint8_t>(m * k / 255);
        dst[0] = static_cast<uint8_t>(yy * k / 255);
      }
    }
  }
  if (cinfo.progressive_mode) {
    error.everyCoefficientRefined = cinfo.coef_bits != nullptr;
    for (int c = 0; error.everyCoefficientRefined && c < cinfo.num_components; ++c)
      for (int k = 0; k < DCTSIZE2; ++k)
        if (cinfo.coef_bits[c][k] != 0) error.everyCoefficientRefined = false;
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

// A file that ended early is sound only when every row came from it: no
// scan ran out of data, and every scan was there (every coefficient of a
// progressive file refined to its last bit, every component of a
// sequential one in some scan).
bool EveryRowFromTheFile(const jpeg_decompress_struct& cinfo, const ErrorManager& error, PictureBytes bytes) {
  if (!error.sawEnd) return true;
  if (error.dataShort) return false;
  if (cinfo.progressive_mode) return error.everyCoefficientRefined;
  return ScansCoverEveryComponent(bytes, cinfo.num_components);
}

bool WriteAll(jpeg_compress_struct& cinfo, ErrorManager& error, const Bitmap24& picture,
              const JpegWriteOptions& options, unsigned char** buffer, unsigned long* size) {
  if (setjmp(error.jump)) return false;
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.Width());
  cinfo.image_height = static_cast<JDIMENSION>(picture.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;  // the picture's rows as they lie
  jpeg_set_defaults(&cinfo);
  if (options.Grey) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&cinfo, options.Quality, TRUE);
  if (!options.Grey && options.FullChroma) {
    for (int c = 0; c < cinfo.num_components; ++c) {
      cinfo.comp_info[c].h_samp_factor = 1;
      cinfo.comp_info[c].v_samp_factor = 1;
    }
  }
  cinfo.write_JFIF_header = TRUE;
  if (options.Density) {
    cinfo.density_unit = static_cast<UINT8>(options.Density->Unit);
    cinfo.X_density = static_cast<UINT16>(options.Density->X);
    cinfo.Y_density = static_cast<UINT16>(options.Density->Y);
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The library only reads the rows it is given.
    JSAMPROW row = const_cast<uint8_t*>(picture.Row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

[[noreturn]] void Fail(const char* what, const char* detail) {
  throw PictureFileError(std::string(what) + (detail && *detail ? std::string(": ") + detail : std::string()));
}

}  // namespace

namespace {

// A decompressor that libjpeg cleans up however the call ends.
struct Decompressor {
  jpeg_decompress_struct cinfo;
  ErrorManager error;
  Decompressor() {
    InstallErrorManager(error);
    cinfo.err = &error.base;
    jpeg_create_decompress(&cinfo);
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

}  // namespace

JpegInfo ReadJpegInfo(PictureBytes bytes) {
  if (bytes.empty()) throw PictureFileError("Not a JPEG picture: the file is empty");
  Decompressor d;
  JpegInfo info;
  if (!ReadHeader(d.cinfo, d.error, bytes, info)) Fail("Bad JPEG picture", d.error.message);
  if (OrientationSwapsSides(ReadExifOrientation(bytes))) std::swap(info.Width, info.Height);
  return info;
}

Bitmap24 DecodeJpeg(PictureBytes bytes, JpegInfo* infoOut) {
  if (bytes.empty()) throw PictureFileError("Not a JPEG picture: the file is empty");
  Decompressor d;
  JpegInfo info;
  if (!ReadHeader(d.cinfo, d.error, bytes, info)) Fail("Bad JPEG picture", d.error.message);
  // Sizes are checked before anything is allocated; the picture is handed
  // over only when every row has been decoded.
  // A camera's turn is applied here, once: the picture is upright wherever
  // it goes. A quarter turn needs a second picture while it runs.
  const int orientation = ReadExifOrientation(bytes);
  const bool swaps = OrientationSwapsSides(orientation);
  CheckDecodableSize(info.Width, info.Height, 3);
  if (swaps) CheckDecodableSize(info.Height, info.Width, 6);
  Bitmap24 picture(info.Width, info.Height);
  std::vector<uint8_t> line(static_cast<size_t>(info.Width) * 4);
  jpeg_progress_mgr monitor{};
  if (DecodeProgressWanted()) {
    monitor.progress_monitor = MonitorProgress;
    d.cinfo.progress = &monitor;
  }
  d.error.tolerateEnd = true;
  const bool read = ReadPixels(d.cinfo, d.error, picture, line.data());
  if (d.error.abandoned) throw DecodeAbandoned();
  if (!read) Fail("Bad JPEG picture", d.error.message);
  if (!EveryRowFromTheFile(d.cinfo, d.error, bytes)) Fail("Bad JPEG picture", d.error.message);
  ApplyExifOrientation(picture, orientation);
  if (swaps) std::swap(info.Width, info.Height);
  ReportDecodeProgress(1, 1);
  if (infoOut) *infoOut = info;
  return picture;
}

std::vector<uint8_t> EncodeJpeg(const Bitmap24& picture, const JpegWriteOptions& options) {
  if (picture.Empty()) throw PictureFileError("An empty picture cannot be saved as JPEG");
  if (picture.Width() > JPEG_MAX_DIMENSION || picture.Height() > JPEG_MAX_DIMENSION)
    throw PictureFileError("The picture is too large for a JPEG file");
  jpeg_compress_struct cinfo;
  ErrorManager error;
  InstallErrorManager(error);
  cinfo.err = &error.base;
  jpeg_create_compress(&cinfo);
  // The same monitor as the decoder's: libjpeg counts the rows written.
  jpeg_progress_mgr monitor{};
  if (DecodeProgressWanted()) {
    monitor.progress_monitor = MonitorProgress;
    cinfo.progress = &monitor;
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = WriteAll(cinfo, error, picture, options, &buffer, &size);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (error.abandoned) throw DecodeAbandoned();
  if (!ok) Fail("Cannot write the JPEG picture", error.message);
  ReportDecodeProgress(1, 1);
  return out;
}
