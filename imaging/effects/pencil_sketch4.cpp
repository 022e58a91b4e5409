#include "imaging/effects/pencil_sketch4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/primitives.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::array<std::unique_ptr<Bitmap24>, 360> PencilStrokeTable;

void ClearPencilStrokeTable() {
  for (auto& entry : PencilStrokeTable) entry.reset();
}

namespace {

constexpr int StampSide = 100;

// Lets the table's rotations run to the end: they see no stop request,
// report no progress and let no events in. Failures still reach the program.
class UninterruptedHost : public RenderHost {
 public:
  explicit UninterruptedHost(RenderHost& host) : host_(host) {}
  bool AbortRendering() const override { return false; }
  void SetAbortRendering() override { host_.SetAbortRendering(); }
  void SetStopBatch() override { host_.SetStopBatch(); }
  bool Busy() const override { return host_.Busy(); }
  void SetBusy(bool busy) override { host_.SetBusy(busy); }
  bool FinishingBusy() const override { return host_.FinishingBusy(); }
  int CurrentEffect() const override { return host_.CurrentEffect(); }
  TRenderMode RenderMode() const override { return host_.RenderMode(); }
  void ProcessMessages() override {}
  void ShowProgress(int, int, int, int) override {}
  Bitmap24& PreviewImage() override { return host_.PreviewImage(); }
  void RepaintPreview() override {}
  void ShowMessage(const std::string& text) override { host_.ShowMessage(text); }
  void ShowResultPane() override { host_.ShowResultPane(); }

 private:
  RenderHost& host_;
};

// Builds every missing table entry. Returns false when one could not be
// built (the rotation ran out of memory); that entry stays empty.
bool BuildPencilStrokeTable(const Bitmap24& stroke, const Bitmap24& stroke2, RenderHost& host) {
  UninterruptedHost quiet(host);
  Bitmap24 scratch(StampSide, StampSide);
  for (int a = 0; a < 360; ++a) {
    auto& entry = PencilStrokeTable[static_cast<size_t>(a)];
    if (entry) continue;
    auto turned = std::make_unique<Bitmap24>(StampSide, StampSide);
    if (a % 60 == 0 && a > 0) {
      host.PreviewTextOut(90, 92, std::string(static_cast<size_t>(a / 60), '.'));
      host.RepaintPreview();
      host.ProcessMessages();
    }
    StretchBilinear(a % 3 == 0 ? stroke2 : stroke, scratch);
    if (!RotateBitmap(scratch, *turned, a, quiet)) return false;
    if (a % 2 == 0) BoxBlur3x3(*turned);
    // Keep the central 100 x 100 of the turned stroke.
    scratch.Fill(clWhite);
    Draw(scratch, (StampSide - turned->Width()) / 2, (StampSide - turned->Height()) / 2, *turned);
    turned->SetSize(StampSide, StampSide);
    turned->Fill(clWhite);
    Draw(*turned, 0, 0, scratch);
    entry = std::move(turned);
  }
  return true;
}

// A resized stamp reduced to the pixels that draw: light pixels (any channel
// above 240) never touch the sheet. Pixels are kept row by row, so that a
// stamp can be laid a band of rows at a time, in runs of neighbours, so that
// a run's bytes are laid side by side.
struct StampRun {
  int16_t Dx;      // the run's first pixel, from the stamp's centre
  uint16_t Count;  // pixels
  uint32_t Byte;   // its first pixel's B, G, R in Colours
};

struct Stamp {
  int Half = 0;
  // Runs of stamp row sy: Runs[RowStart[sy]] .. Runs[RowStart[sy + 1] - 1].
  std::vector<uint32_t> RowStart;
  std::vector<StampRun> Runs;
  std::vector<uint8_t> Colours;
  int FirstRow = 0, LastRow = -1;  // the rows that hold pixels
};

// Resized stamps by (degree, size), made once per run: a run resizes the
// same few stamps millions of times. Stamps stay put until Clear, so the
// strokes waiting to be laid may point at them.
class StampCache {
 public:
  const Stamp* Get(int degree, int size) {
    const Bitmap24& entry = *PencilStrokeTable[static_cast<size_t>(degree)];
    if (size >= static_cast<int>(MaxSize)) {
      oversize_.push_back(std::make_unique<Stamp>(Make(entry, size)));
      bytes_ += Bytes(*oversize_.back());
      return oversize_.back().get();
    }
    const size_t key = static_cast<size_t>(degree) * MaxSize + static_cast<size_t>(size);
    if (key >= stamps_.size()) stamps_.resize(key + 1);
    if (!stamps_[key]) {
      stamps_[key] = std::make_unique<Stamp>(Make(entry, size));
      bytes_ += Bytes(*stamps_[key]);
    }
    return stamps_[key].get();
  }
  bool Full() const { return bytes_ > MaxBytes; }
  void Clear() {
    for (auto& s : stamps_) s.reset();
    oversize_.clear();
    bytes_ = 0;
  }

 private:
  static constexpr size_t MaxSize = 1024;
  static constexpr size_t MaxBytes = size_t{64} << 20;

  static size_t Bytes(const Stamp& s) {
    return s.Runs.size() * sizeof(StampRun) + s.Colours.size() + s.RowStart.size() * sizeof(uint32_t) + sizeof(Stamp);
  }

  static Stamp Make(const Bitmap24& entry, int size) {
    // The stretch writes every pixel of the stamp.
    Bitmap24 stamp(size, size, kEveryPixelWritten);
    StretchBilinear(entry, stamp);
    Stamp out;
    out.Half = size / 2;
    out.RowStart.resize(static_cast<size_t>(size) + 1);
    auto draws = [](const uint8_t* p) { return p[0] <= 240 && p[1] <= 240 && p[2] <= 240; };
    for (int sy = 0; sy < size; ++sy) {
      out.RowStart[static_cast<size_t>(sy)] = static_cast<uint32_t>(out.Runs.size());
      const uint8_t* row = stamp.Row(sy);
      for (int sx = 0; sx < size;) {
        if (!draws(row + 3 * sx)) {
          ++sx;
          continue;
        }
        const int first = sx;
        while (sx < size && sx - first < 0xFFFF && draws(row + 3 * sx)) ++sx;
        out.Runs.push_back({static_cast<int16_t>(first - out.Half), static_cast<uint16_t>(sx - first),
                            static_cast<uint32_t>(out.Colours.size())});
        out.Colours.insert(out.Colours.end(), row + 3 * first, row + 3 * sx);
      }
      if (out.RowStart[static_cast<size_t>(sy)] != out.Runs.size()) {
        if (out.LastRow < 0) out.FirstRow = sy;
        out.LastRow = sy;
      }
    }
    out.RowStart[static_cast<size_t>(size)] = static_cast<uint32_t>(out.Runs.size());
    out.Colours.resize(out.Colours.size() + 8);  // read past a run's end by the lanes
    return out;
  }

  std::vector<std::unique_ptr<Stamp>> stamps_;
  std::vector<std::unique_ptr<Stamp>> oversize_;
  size_t bytes_ = 0;
};

// One stroke decided but not yet laid: what it lays depends only on the
// source and the random draws, never on the sheet, so strokes can be laid
// later, as long as they meet every pixel in the order they were drawn.
// Packed into 32 bytes: a batch is read back scattered, band by band.
struct PendingStroke {
  const Stamp* StampOf;
  int X, Y;
  int Top, Bottom;  // the sheet rows it lays, set by the layer
  uint16_t Lum;     // up to 275 (a shading stroke's lightened value)
  int8_t Tint[3];   // -43..41
  bool Edge;        // an edge stroke keeps 4 parts of the sheet in 5, a shading one 5 in 6
};
static_assert(sizeof(PendingStroke) <= 32);

PendingStroke MakeStroke(const Stamp* stamp, int x, int y, int lum, const int (&tint)[3], bool edge) {
  return {stamp, x, y, 0, -1, static_cast<uint16_t>(lum),
          {static_cast<int8_t>(tint[0]), static_cast<int8_t>(tint[1]), static_cast<int8_t>(tint[2])}, edge};
}

// Each channel d with stamp channel s becomes
// clamp((keep * d + (d * lum + s * (256 - lum)) div 256) div (keep + 1) + tint).
template <int Keep>
inline uint8_t LayByte(int d, int s, int lum, int tint) {
  return ClampByte((Keep * d + (d * lum + s * (256 - lum)) / 256) / (Keep + 1) + tint);
}

template <int Keep>
void LayBytes(uint8_t* d, const uint8_t* s, int n, int lum, const int8_t (&tint)[3]) {
  for (int k = 0; k < n; k += 3) {
    d[k] = LayByte<Keep>(d[k], s[k], lum, tint[0]);
    d[k + 1] = LayByte<Keep>(d[k + 1], s[k + 1], lum, tint[1]);
    d[k + 2] = LayByte<Keep>(d[k + 2], s[k + 2], lum, tint[2]);
  }
}

#if defined(__SSE2__)
// Eight bytes a step in 16-bit lanes, for lum up to 256: then the blend
// d * lum + s * (256 - lum) is at most 255 x 256 and never negative, the
// keep sum at most 6 x 255, where the division by keep + 1 is exactly a
// multiply by ceil(2^16 / (keep + 1)) keeping the high half; the pack
// saturates as the clamp does.
template <int Keep>
struct LaneLayer {
  __m128i Lum, Inv, Tints[3];  // Tints[p]: byte k of a step at offset o with o mod 3 = p is channel (p + k) mod 3

  LaneLayer(int lum, const int8_t (&tint)[3])
      : Lum(_mm_set1_epi16(static_cast<int16_t>(lum))), Inv(_mm_set1_epi16(static_cast<int16_t>(256 - lum))) {
    for (int p = 0; p < 3; ++p)
      Tints[p] = _mm_setr_epi16(tint[p % 3], tint[(p + 1) % 3], tint[(p + 2) % 3], tint[p % 3], tint[(p + 1) % 3],
                                tint[(p + 2) % 3], tint[p % 3], tint[(p + 1) % 3]);
  }

  __m128i Step(__m128i d8, __m128i s8, int phase) const {
    constexpr int Magic = (65536 + Keep) / (Keep + 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i dv = _mm_unpacklo_epi8(d8, zero), sv = _mm_unpacklo_epi8(s8, zero);
    const __m128i blend = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dv, Lum), _mm_mullo_epi16(sv, Inv)), 8);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(dv, _mm_set1_epi16(Keep)), blend);
    const __m128i kept = _mm_mulhi_epu16(sum, _mm_set1_epi16(static_cast<int16_t>(Magic)));
    const __m128i out = _mm_add_epi16(kept, Tints[phase]);
    return _mm_packus_epi16(out, out);
  }

  // n bytes at d from s. With `spill` the last step reads and writes up to
  // 7 bytes past the run, putting back what it read (the padded stamp
  // colours are always there to read); without, those bytes may be another
  // band's, laid on another thread at the same time, and the last step goes
  // through a copy of its own.
  void Lay(uint8_t* d, const uint8_t* s, int n, bool spill) const {
    static constexpr uint8_t Ones[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    int k = 0, phase = 0;
    for (; k + 8 <= n; k += 8, phase = (phase + 2) % 3) {
      const __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + k));
      const __m128i s8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + k), Step(d8, s8, phase));
    }
    if (k < n && !spill) {
      alignas(8) uint8_t tail[8] = {};
      std::memcpy(tail, d + k, static_cast<size_t>(n - k));
      const __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tail));
      const __m128i s8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(tail), Step(d8, s8, phase));
      std::memcpy(d + k, tail, static_cast<size_t>(n - k));
    } else if (k < n) {
      const __m128i keep = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Ones + 8 - (n - k)));
      const __m128i d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + k));
      const __m128i s8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k));
      const __m128i out = _mm_or_si128(_mm_and_si128(keep, Step(d8, s8, phase)), _mm_andnot_si128(keep, d8));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + k), out);
    }
  }
};
#endif

// Rows y0..y1 of the stroke's stamp (sheet rows), columns 0..maxX.
template <int Keep>
void LayRows(Bitmap24& dst, const PendingStroke& p, int y0, int y1, int maxX) {
  const Stamp& st = *p.StampOf;
  const int lum = p.Lum;
#if defined(__SSE2__)
  const bool lanes = lum <= 256;
  const LaneLayer<Keep> layer(lanes ? lum : 0, p.Tint);
#endif
  for (int ty = y0; ty <= y1; ++ty) {
    const int sy = ty - p.Y + st.Half;
    uint8_t* row = dst.Row(ty);
    const StampRun* r = st.Runs.data() + st.RowStart[static_cast<size_t>(sy)];
    const StampRun* e = st.Runs.data() + st.RowStart[static_cast<size_t>(sy) + 1];
    for (; r != e; ++r) {
      const int first = p.X + r->Dx;
      const int from = std::max(first, 0), to = std::min(first + r->Count - 1, maxX);
      if (from > to) continue;
      uint8_t* d = row + 3 * from;
      const uint8_t* s = st.Colours.data() + r->Byte + 3 * (from - first);
      const int n = 3 * (to - from + 1);
#if defined(__SSE2__)
      if (lanes) {
        // Past the row's end lies the next row, another band's on its last
        // row here (y1 is at most the band's last).
        layer.Lay(d, s, n, ty < y1 || d + n + 7 <= row + dst.Stride());
        continue;
      }
#endif
      LayBytes<Keep>(d, s, n, lum, p.Tint);
    }
  }
}

// Lays the pending strokes band of rows by band of rows, each band's strokes
// in their order, so that the sheet is met a cache-sized band at a time.
// Targets beyond the last-but-one column or row are skipped.
class StrokeLayer {
 public:
  // Takes over the storage of a layer that is done, so that a run (a preview
  // tick) does not pay for fresh memory each time.
  void Adopt(StrokeLayer& other) {
    pending_.swap(other.pending_);
    counts_.swap(other.counts_);
    fill_.swap(other.fill_);
    order_.swap(other.order_);
    pending_.clear();
  }

  // A batch passes once over the sheet: a large sheet takes larger batches
  // (up to 24 MB of waiting strokes) so that it is met fewer times.
  static constexpr size_t MinBatch = size_t{1} << 17, MaxBatch = size_t{1} << 19;
  static constexpr int BandRows = 16;
  static constexpr uint32_t PrefetchAhead = 8;

  // Sizes the batch for a sheet of `area` pixels and makes room for it (or
  // for the whole run, when smaller) at once.
  void Reserve(int64_t area, int64_t strokes) {
    batch_ = static_cast<size_t>(std::clamp<int64_t>(area / 16, MinBatch, MaxBatch));
    pending_.reserve(static_cast<size_t>(std::clamp<int64_t>(strokes, 1, static_cast<int64_t>(batch_))));
  }

  void Add(PendingStroke p, int maxY) {
    p.Top = std::max(p.Y - p.StampOf->Half + p.StampOf->FirstRow, 0);
    p.Bottom = std::min(p.Y - p.StampOf->Half + p.StampOf->LastRow, maxY);
    if (p.Top <= p.Bottom) pending_.push_back(p);
  }
  bool Empty() const { return pending_.empty(); }
  size_t Capacity() const { return pending_.capacity(); }
  bool BatchFull() const { return pending_.size() >= batch_; }

  void Flush(Bitmap24& dst) {
    if (pending_.empty()) return;
    const int maxX = dst.Width() - 2, maxY = dst.Height() - 2;
    const int bands = maxY / BandRows + 1;
    counts_.assign(static_cast<size_t>(bands) + 1, 0);
    for (const PendingStroke& p : pending_)
      for (int b = p.Top / BandRows; b <= p.Bottom / BandRows; ++b) ++counts_[static_cast<size_t>(b) + 1];
    for (size_t b = 1; b < counts_.size(); ++b) counts_[b] += counts_[b - 1];
    order_.resize(counts_.back());
    fill_.assign(counts_.begin(), counts_.end() - 1);
    for (uint32_t i = 0; i < pending_.size(); ++i)
      for (int b = pending_[i].Top / BandRows; b <= pending_[i].Bottom / BandRows; ++b)
        order_[fill_[static_cast<size_t>(b)]++] = i;
    // The bands' rows are apart, so they are laid on every thread at once.
    ParallelFor(0, bands, 1, [&](int firstBand, int lastBand) {
      for (int b = firstBand; b < lastBand; ++b) {
        const int bandTop = b * BandRows, bandBottom = std::min(bandTop + BandRows - 1, maxY);
        const uint32_t end = counts_[static_cast<size_t>(b) + 1];
        for (uint32_t j = counts_[static_cast<size_t>(b)]; j < end; ++j) {
          // A band's strokes lie scattered over the batch: ask for them early.
          if (j + PrefetchAhead < end) __builtin_prefetch(&pending_[order_[j + PrefetchAhead]]);
          const PendingStroke& p = pending_[order_[j]];
          const int y0 = std::max(p.Top, bandTop), y1 = std::min(p.Bottom, bandBottom);
          if (p.Edge)
            LayRows<4>(dst, p, y0, y1, maxX);
          else
            LayRows<5>(dst, p, y0, y1, maxX);
        }
      }
    });
    pending_.clear();
  }

 private:
  size_t batch_ = MinBatch;
  std::vector<PendingStroke> pending_;
  std::vector<uint32_t> counts_, fill_, order_;
};

// The waiting strokes' storage, kept from run to run (one UI thread; a run
// started from the pump's events while another holds it uses its own).
StrokeLayer KeptLayer;
bool KeptLayerInUse = false;

int Lum(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }
int TwoThirdsSum(const uint8_t* p) { return (2 * (p[0] + p[1] + p[2])) / 3; }

void EndRun(RenderHost& host) { host.ShowProgress(101, 100, 1, 1); }

void StopRun(RenderHost& host) {
  EndRun(host);
  host.PreviewImage().Canvas.Pen.Color = clBlack;
}

}  // namespace

void ApplyNewPencilSketch(const Bitmap24& source, Bitmap24& dst, int threshold, int strokes, int length,
                          int abstraction, int colour, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  if (dst.Width() != w || dst.Height() != h) dst.SetSize(w, h);
  dst.Fill(clWhite);

  const bool preview = IsPreviewRender(host);
  Bitmap24& previewImage = host.PreviewImage();
  previewImage.Canvas.Pen.Color = PreviewProgressColour;
  previewImage.Canvas.Brush.Color = clWhite;
  previewImage.Canvas.Brush.Style = TBrushStyle::bsSolid;
  if (preview) {
    FillRect(previewImage, {1, 1, 199, 199});
    host.RepaintPreview();
    host.ProcessMessages();
  }
  RandSeed = 1969;
  const int64_t area = int64_t{w} * h;
  if (!preview) host.ShowProgress(0, static_cast<int>((area / 200) * strokes), 1, 1);

  const Bitmap24* stroke = host.BuiltInPicture("PencilStroke");
  const Bitmap24* stroke2 = host.BuiltInPicture("PencilStroke2");
  const bool tableMissing = std::any_of(PencilStrokeTable.begin(), PencilStrokeTable.end(),
                                        [](const auto& e) { return !e; });
  if (tableMissing) {
    if (!stroke || !stroke2 || stroke->Empty() || stroke2->Empty()) {
      EndRun(host);
      return;
    }
    // A stop asked while the table was built takes effect here, after it.
    if (!BuildPencilStrokeTable(*stroke, *stroke2, host) || host.AbortRendering()) {
      StopRun(host);
      return;
    }
  }
  if (w < 3 || h < 3) {
    EndRun(host);
    ShowInPreview(dst, host);
    return;
  }

  const int n = strokes + length / 2;
  const int64_t total = (area / 200) * n;
  const int64_t shrinkEvery = total / 20;
  const int64_t lineScale = (area * n) / 200;
  StampCache cache;
  StrokeLayer layer;
  // The kept storage, unless a run in the pump's events holds it already.
  const bool keeper = !KeptLayerInUse;
  if (keeper) {
    layer.Adopt(KeptLayer);
    KeptLayerInUse = true;
  }
  struct GiveBack {
    StrokeLayer& From;
    bool Keeper;
    ~GiveBack() {
      if (!Keeper) return;
      // A large picture's batch is let go rather than held for the previews.
      if (From.Capacity() <= StrokeLayer::MinBatch) KeptLayer.Adopt(From);
      KeptLayerInUse = false;
    }
  } giveBack{layer, keeper};
  layer.Reserve(area, total + 1);
  // Lays what waits; the sheet is then up to date for showing.
  auto flush = [&] {
    const bool drew = !layer.Empty();
    layer.Flush(dst);
    if (cache.Full()) cache.Clear();
    return drew;
  };
  bool previewStale = true;
  const uint8_t* src0 = source.Row(0);
  const ptrdiff_t stride = source.Stride();
  auto px = [&](int x, int y) { return src0 + y * stride + 3 * x; };

  // The next stroke's position follows from the seed and this stroke's
  // number of draws: 5 (an edge stroke), 6 or 9 (a shading stroke skipped
  // or laid), 4 (no shading strokes at all). The source around each
  // candidate is asked for while this stroke is worked out, which hides
  // most of a large picture's random reads.
  struct Ahead {
    uint32_t Mul, Add;
  };
  std::array<Ahead, 3> ahead{};
  const std::array<int, 3> aheadSteps = abstraction < 255 ? std::array<int, 3>{4, 5, 8} : std::array<int, 3>{4, 3, 0};
  const int candidates = abstraction < 255 ? 3 : 2;
  auto affine = [](uint64_t steps) {
    const uint32_t add = RandomSeedAfter(0, steps);
    return Ahead{RandomSeedAfter(1, steps) - add, add};
  };
  for (size_t c = 0; c < ahead.size(); ++c) ahead[c] = affine(static_cast<uint64_t>(aheadSteps[c]));
  const Ahead step = affine(1);
  // Inlined by force: left to itself the compiler finds a function that
  // only prefetches free of effects and drops the call altogether.
  auto prefetchNext = [&](uint32_t seed) __attribute__((always_inline)) {
    for (int c = 0; c < candidates; ++c) {
      const uint32_t sx = ahead[static_cast<size_t>(c)].Mul * seed + ahead[static_cast<size_t>(c)].Add;
      const uint32_t sy = step.Mul * sx + step.Add;
      const int nx = static_cast<int>((uint64_t{sx} * static_cast<uint32_t>(w - 2)) >> 32) + 1;
      const int ny = static_cast<int>((uint64_t{sy} * static_cast<uint32_t>(h - 2)) >> 32) + 1;
      __builtin_prefetch(px(nx - 1, ny - 1));
      __builtin_prefetch(px(nx - 1, ny));
      __builtin_prefetch(px(nx - 1, ny + 1));
    }
  };

  for (int64_t k = 0; k <= total; ++k) {
    if (shrinkEvery > 0 && k % shrinkEvery == 0 && length > 10) length = length * 95 / 100;
    const int x = Random(w - 2) + 1;
    const int y = Random(h - 2) + 1;
    prefetchNext(RandSeed);
    const int g1 = Lum(px(x - 1, y - 1)) + TwoThirdsSum(px(x - 1, y)) + Lum(px(x - 1, y + 1)) -
                   Lum(px(x + 1, y - 1)) - TwoThirdsSum(px(x + 1, y)) - Lum(px(x + 1, y + 1));
    const int g2 = Lum(px(x - 1, y - 1)) + TwoThirdsSum(px(x, y - 1)) + Lum(px(x + 1, y - 1)) -
                   Lum(px(x - 1, y + 1)) - TwoThirdsSum(px(x, y + 1)) - Lum(px(x + 1, y + 1));
    const int strength = (std::abs(g1) + std::abs(g2)) / 8;
    // The direction's draw is taken from every stroke; its angle only an
    // edge stroke needs.
    const int turn = Random(2);
    const uint8_t* s = px(x, y);
    const int rgb[3] = {s[0], s[1], s[2]};
    int lum = (rgb[0] + rgb[1] + rgb[2]) / 3;

    if (strength >= threshold) {
      const double theta = g1 != 0 ? std::atan(static_cast<double>(g2) / g1) + 1.5708 : 0.0;
      const int dir = static_cast<int>(std::floor(57.0 * theta + turn));
      const int size = Random(length) / 2 + (length * strength) / 170 + 7;
      int tint[3];
      for (int c = 0; c < 3; ++c) tint[c] = ((colour * rgb[c] + (255 - colour) * lum) / 255 - 130) / 3;
      layer.Add(MakeStroke(cache.Get(dir, size), x, y, lum, tint, true), h - 2);
    } else if (abstraction < 255) {
      const int u = Random(256 - lum);
      const int v = Random(8 * abstraction);
      if (u >= v) {
        lum = lum * 108 / 100;
        const int size = Random(length) + 7;
        const int r = Random(100);
        int degree;
        if (r >= 15)
          degree = (y % 5 == 0 ? 38 : 325) + Random(2);
        else
          degree = Random(5) + (rgb[2] * 138) / 100;
        int tint[3];
        for (int c = 0; c < 3; ++c) tint[c] = ((colour * rgb[c] + (255 - colour) * lum) / 255 - 115) / 4;
        layer.Add(MakeStroke(cache.Get(degree, size), x, y, lum, tint, false), h - 2);
      }
    }
    if (layer.BatchFull() || cache.Full()) previewStale |= flush();

    if (host.AbortRendering()) {
      flush();
      StopRun(host);
      return;
    }
    if (Random(1000) >= 998) {
      if (!preview && k % 2 == 0) host.ShowProgress(static_cast<int>(k), static_cast<int>(total), 1, 1);
      // The display shows every stroke decided so far: what waits is laid
      // first. A display the host would not show before its next pump that
      // runs events is left out together with that pump, and the strokes
      // wait on.
      if (host.PumpDue()) {
        previewStale |= flush();
        if (!preview) {
          host.RepaintResultPane();
        } else {
          // An unchanged sheet would stretch into the same picture: the
          // progress line only grows over it.
          if (previewStale) ShowInPreview(dst, host);
          previewStale = false;
          if (lineScale > 0) PreviewProgressLine(host, static_cast<int>((k * 200) / lineScale));
        }
        host.ProcessMessages();
      }
    }
  }
  flush();
  EndRun(host);
  ShowInPreview(dst, host);
}

void RenderNewPencilSketch(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                           RenderHost& host) {
  const auto& v = params.SliderValues;
  ApplyNewPencilSketch(source, result, v[kPencil4Threshold], v[kPencil4Strokes] + 1, v[kPencil4StrokeLength],
                       v[kPencil4Abstraction], v[kPencil4Colour], host);
  const Bitmap24 sketch = result;
  ApplyFinishingOptions(sketch, result, params, host);
}

void PreviewNewPencilSketch(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                            RenderHost& host) {
  const auto& v = params.SliderValues;
  const Bitmap24 copy = source;
  crop.Canvas.Brush.Color = clWhite;
  ApplyNewPencilSketch(copy, crop, v[kPencil4Threshold], v[kPencil4Strokes] + 1, v[kPencil4StrokeLength],
                       v[kPencil4Abstraction], v[kPencil4Colour], host);
  ApplyFinishingOptions(crop, crop, params, host);
}

void PatchNewPencilSketch(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  q.Fill(clWhite);
  const auto& v = params.SliderValues;
  ApplyNewPencilSketch(p, q, v[kPencil4Threshold], v[kPencil4Strokes] + 1, v[kPencil4StrokeLength],
                       v[kPencil4Abstraction], v[kPencil4Colour], host);
}
