/*
 * Turns a GifAnimation into the bytes of a GIF89a file. The file has a header and screen
 * descriptor with an eight-entry global palette and a looping application extension. Then, for
 * each frame, it has a control extension, a full-canvas image descriptor and that frame's LZW data
 * in sub-blocks, and it ends with a trailer. Lzw maps palette indexes to variable-width codes and
 * hands them to BitWriter, which packs them into bytes.
 */
#include "resources/generator/gif_writer.h"

#include <unordered_map>

namespace gen {
namespace {

class BitWriter {
 public:
  // Codes are packed low bit first, and whole bytes leave the accumulator at once, so at most 7
  // bits wait there and a 12-bit code still fits in 32 bits.
  void Put(int code, int bits) {
    acc_ |= static_cast<uint32_t>(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      bytes.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  void Flush() {
    if (count_ > 0) bytes.push_back(static_cast<uint8_t>(acc_));
    acc_ = 0, count_ = 0;
  }
  std::vector<uint8_t> bytes;

 private:
  uint32_t acc_ = 0;
  int count_ = 0;
};

// Pixels must stay below 1 << minCode, the clear code. With minCode 3 the clear code is 8 and stop
// is 9, and new codes start at 10 with width 4. Adding code 16 makes next 17, which is above 1 <<
// 4, so width becomes 5.
std::vector<uint8_t> Lzw(const std::vector<uint8_t>& pixels, int minCode) {
  const int clear = 1 << minCode, stop = clear + 1;
  BitWriter out;
  std::unordered_map<uint32_t, int> table;
  int next = stop + 1, width = minCode + 1;
  out.Put(clear, width);
  // Empty input leaves prefix at -1, so only the clear and stop codes are written.
  int prefix = pixels.empty() ? -1 : pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | pixels[i];
    const auto it = table.find(key);
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    out.Put(prefix, width);
    if (next < 4096) {
      table[key] = next++;
      if (next > (1 << width) && width < 12) ++width;
    } else {
      // At 4096 codes the table is full: a clear code resets the table and the width.
      out.Put(clear, width);
      table.clear();
      next = stop + 1;
      width = minCode + 1;
    }
    prefix = pixels[i];
  }
  if (prefix >= 0) out.Put(prefix, width);
  out.Put(stop, width);
  out.Flush();
  return out.bytes;
}

void Put16(std::vector<uint8_t>& o, int v) {
  o.push_back(static_cast<uint8_t>(v & 0xFF));
  o.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<uint8_t> EncodeGif(const GifAnimation& a) {
  std::vector<uint8_t> o = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(o, a.Width);
  Put16(o, a.Height);
  // Global table of 8 entries.
  o.insert(o.end(), {0xF2, 0, 0});
  std::vector<uint8_t> palette = a.Palette;
  palette.resize(8 * 3, 0);
  o.insert(o.end(), palette.begin(), palette.end());
  // Loop forever.
  const char* app = "NETSCAPE2.0";
  o.insert(o.end(), {0x21, 0xFF, 11});
  o.insert(o.end(), app, app + 11);
  o.insert(o.end(), {3, 1, 0, 0, 0});
  for (const auto& frame : a.Frames) {
    o.insert(o.end(), {0x21, 0xF9, 4, 0x09});  // restore to background, transparent colour on
    Put16(o, a.DelayCs);
    o.insert(o.end(), {0, 0});
    o.push_back(0x2C);
    Put16(o, 0);
    Put16(o, 0);
    Put16(o, a.Width);
    Put16(o, a.Height);
    o.push_back(0);
    o.push_back(3);  // minimum code size
    const std::vector<uint8_t> data = Lzw(frame, 3);
    // Image data goes in sub-blocks of at most 255 bytes, each led by its length; the zero byte
    // after the loop ends the data.
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      o.push_back(static_cast<uint8_t>(n));
      o.insert(o.end(), data.begin() + static_cast<ptrdiff_t>(i), data.begin() + static_cast<ptrdiff_t>(i + n));
    }
    o.push_back(0);
  }
  o.push_back(0x3B);
  return o;
}

}  // namespace gen
