#include "imaging/effects/brush3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "imaging/core/drawing.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/brush3d_rows.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

namespace {

using i64 = int64_t;
using brush3d_rows::LanePadding;
using brush3d_rows::TFadeRule;

constexpr int HalfW = Brush3DWidth / 2;
constexpr int HalfH = Brush3DHeight / 2;

inline const uint8_t* PixelAt(const Bitmap24& b, int x, int y) { return b.Row(y) + 3 * static_cast<size_t>(x); }

// A dab's brush offsets, a row at a time: row r holds the lanes
// First..First+Count-1 for the offsets Di0, Di0 + 1, ... of row Dj. A lane
// outside the stroke's disc or where the brush is almost transparent is
// not Valid: it counts no conflict and its fade is always 0.
struct LaneRow {
  int Dj, Di0;
  uint32_t First, Count;
};

// The lanes of every dab of one width, with what they take from the brush
// alone: each row's lanes from its first to its last offset inside the disc
// where the brush lays anything, the alpha of each (0 where it lays
// nothing) and the brush's inverse red three times, once per byte.
struct LaneShape {
  int RX = 0, RY = 0;
  uint32_t Lanes = 0;
  std::vector<LaneRow> Rows;
  std::vector<uint8_t> Alpha;
  std::vector<int16_t> Valid;
  std::vector<uint16_t> Inv3;
};

LaneShape MakeLaneShape(const Bitmap32& brush, int wid) {
  LaneShape s;
  s.RX = std::min(HalfW, wid * 143 / 100);
  s.RY = std::min(HalfH, wid * 143 / 100);
  const i64 wid2 = i64{wid} * wid;
  for (int dj = -s.RY; dj <= s.RY - 1; ++dj) {
    const uint8_t* brushRow = brush.Row(HalfH + dj);
    auto lays = [&](int di) { return i64{di} * di + i64{dj} * dj <= wid2 && brushRow[4 * (HalfW + di) + 3] > 14; };
    int di0 = -s.RX, di1 = s.RX - 1;
    while (di0 <= di1 && !lays(di0)) ++di0;
    while (di1 >= di0 && !lays(di1)) --di1;
    if (di0 > di1) continue;
    s.Rows.push_back({dj, di0, s.Lanes, static_cast<uint32_t>(di1 - di0 + 1)});
    s.Lanes += static_cast<uint32_t>(di1 - di0 + 1);
  }
  const size_t room = s.Lanes + LanePadding;
  s.Alpha.assign(room, 0);
  s.Valid.assign(room, 0);
  s.Inv3.assign(3 * room, 0);
  for (const LaneRow& row : s.Rows) {
    const uint8_t* bp = brush.Row(HalfH + row.Dj) + 4 * (HalfW + row.Di0);
    for (uint32_t m = 0; m < row.Count; ++m, bp += 4) {
      const int di = row.Di0 + static_cast<int>(m);
      if (i64{di} * di + i64{row.Dj} * row.Dj > wid2 || bp[3] <= 14) continue;
      const uint32_t l = row.First + m;
      s.Alpha[l] = bp[3];
      s.Valid[l] = 1;
      for (int c = 0; c < 3; ++c) s.Inv3[3 * l + c] = static_cast<uint16_t>(255 - bp[2]);
    }
  }
  return s;
}

// Where the serial walk stands: the level, the sweep, the dab and what a
// dab carries to the next.
struct Cursor {
  enum Step : uint8_t { LevelTop, SweepTop, Dabs, ShowTest, Done };
  Step At = LevelTop;
  int Level = 0, M = 0, Sweep = 0, D = 0, DabCount = 0, Completed = 0;
  int PrevWid = 0, PrevLen = 0;
  // What the dabs may have changed since the preview last showed dst
  // (empty: Left and Top past Right and Bottom).
  TRect Changed;
};

// One dab decided by the walk and not yet laid. Its paint per lane and
// where it stops are worked out on a worker, or by the walk when it must
// know (whether the stroke ends its sweep, or paints a pixel a position
// search tries); it is laid, in its order among the others, band by band.
struct DabPlan {
  int Level = 0;
  i64 X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Steps = 0, Limit = 0;
  int Wid = 0, T = 1;
  const LaneShape* Shape = nullptr;
  int Sc[3] = {}, Pc[3] = {};
  TFadeRule Rule{};
  // The block it may touch, inclusive, rows inside the picture.
  int Top = 0, Bottom = -1;
  i64 Left = 0, Right = -1;
  // Whether any pixel under it strays far enough from its paint to count
  // a conflict (by the source's bounds over the tiles it covers).
  bool MayConflict = true;

  bool Prepared = false;
  std::vector<int16_t> MixB, MixG, MixR, Weight;
  std::vector<uint16_t> Mix3;
  bool Ended = false;
  // When Ended: the last step, lane row and the lanes of that row laid.
  i64 StopK = 0;
  size_t StopRow = 0;
  int StopLanes = 0;

  i64 Px(i64 k) const { return (X2 * k + (Steps - k) * X1) / Steps; }
  i64 Py(i64 k) const { return (Y2 * k + (Steps - k) * Y1) / Steps; }
};

// Each channel's least and greatest value of the source over tiles of
// 16 x 16 pixels: a dab whose paint lies between its colour c and min(2c,
// 255) cannot differ by 500 from any pixel of a block whose bounds say so.
class SourceBounds {
 public:
  static constexpr int Shift = 4;
  SourceBounds(int w, int h)
      : tw_((w + 15) >> Shift), th_((h + 15) >> Shift), lo_(static_cast<size_t>(tw_) * th_ * 3, 255),
        hi_(static_cast<size_t>(tw_) * th_ * 3, 0) {}
  int TileRows() const { return th_; }
  // The bounds of tile rows [first, last) of src.
  void AddTileRows(const Bitmap24& src, int first, int last) {
    const int w = src.Width(), h = src.Height();
    for (int ty = first; ty < last; ++ty)
      for (int y = ty << Shift; y < std::min(h, (ty + 1) << Shift); ++y) {
        const uint8_t* row = src.Row(y);
        for (int x = 0; x < w; ++x) {
          const size_t t = 3 * (static_cast<size_t>(ty) * tw_ + (x >> Shift));
          for (int c = 0; c < 3; ++c) {
            lo_[t + c] = std::min(lo_[t + c], row[3 * x + c]);
            hi_[t + c] = std::max(hi_[t + c], row[3 * x + c]);
          }
        }
      }
  }
  // Whether some pixel of columns left..right, rows top..bottom (clipped to
  // the picture) may lie 500 or more from a paint between sc and pc.
  bool MayStray(int left, int top, int right, int bottom, const int* sc, const int* pc) const {
    const int tx0 = std::max(left, 0) >> Shift, ty0 = std::max(top, 0) >> Shift;
    const int tx1 = std::min(right >> Shift, tw_ - 1), ty1 = std::min(bottom >> Shift, th_ - 1);
    if (tx0 > tx1 || ty0 > ty1) return false;
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        const size_t t = 3 * (static_cast<size_t>(ty) * tw_ + tx);
        for (int c = 0; c < 3; ++c) {
          lo[c] = std::min<int>(lo[c], lo_[t + c]);
          hi[c] = std::max<int>(hi[c], hi_[t + c]);
        }
      }
    int reach = 1;
    for (int c = 0; c < 3; ++c) reach += std::max(hi[c] - sc[c], pc[c] - lo[c]);
    return reach >= 500;
  }

 private:
  int tw_, th_;
  std::vector<uint8_t> lo_, hi_;
};

// The edge at (x, y), per channel: vertical gv = 3 10 3 over the row above
// less the row below, horizontal gh the same over the columns; each the
// largest of its three channels' values, signs kept.
inline void Gradient(const Bitmap24& src, int x, int y, int& gv, int& gh) {
  const uint8_t* up = PixelAt(src, x - 1, y - 1);
  const uint8_t* mid = PixelAt(src, x - 1, y);
  const uint8_t* down = PixelAt(src, x - 1, y + 1);
  for (int c = 0; c < 3; ++c) {
    const int v = 3 * up[c] + 10 * up[3 + c] + 3 * up[6 + c] - 3 * down[c] - 10 * down[3 + c] - 3 * down[6 + c];
    const int hz = 3 * up[c] + 10 * mid[c] + 3 * down[c] - 3 * up[6 + c] - 10 * mid[6 + c] - 3 * down[6 + c];
    gv = c == 0 ? v : std::max(gv, v);
    gh = c == 0 ? hz : std::max(gh, hz);
  }
}

// |gh| + |gv| (at most 8160) at the pixels of rows [first, last) with
// neighbours on all sides, worked out ahead: most dabs of the fine levels
// are turned down by the edge gate on it alone.
void EdgeStrengthRows(const Bitmap24& src, int first, int last, uint16_t* s) {
  const int w = src.Width();
  for (int y = first; y < last; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      int gv = 0, gh = 0;
      Gradient(src, x, y, gv, gh);
      s[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(std::abs(gh) + std::abs(gv));
    }
}

// Whether the edge gate of the fine levels may let a dab at each pixel
// through, a bit a pixel in rows of whole words: a strength of at least
// 10 x S2 less the largest draw of Random(S2). Most dabs are turned down on
// this bit alone, read from a table a sixteenth the size of the strengths.
class GateMask {
 public:
  GateMask(int w, int h, int s2)
      : words_((static_cast<size_t>(w) + 63) / 64), floor_(s2 >= 1 ? 9 * s2 + 1 : 0),
        bits_(words_ * static_cast<size_t>(std::max(h, 0)), 0) {}
  // Rows [first, last) from their strengths; rows of distinct calls share no word.
  void AddRows(const uint16_t* strength, int w, int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint16_t* row = strength + static_cast<size_t>(y) * w;
      uint64_t* bits = &bits_[static_cast<size_t>(y) * words_];
      for (int x = 1; x + 1 < w; ++x)
        if (row[x] >= floor_) bits[x >> 6] |= uint64_t{1} << (x & 63);
    }
  }
  bool MayPass(int x, int y) const { return (*Word(x, y) >> (x & 63)) & 1; }
  const uint64_t* Word(int x, int y) const { return &bits_[static_cast<size_t>(y) * words_ + (x >> 6)]; }

 private:
  size_t words_;
  int floor_;
  std::vector<uint64_t> bits_;
};

// The seed n draws on, as an affine map of the seed now, so the walk can
// look at where later draws will fall without drawing.
struct SeedJump {
  uint32_t Mul, Add;
  explicit SeedJump(uint64_t n) : Mul(RandomSeedAfter(1, n) - RandomSeedAfter(0, n)), Add(RandomSeedAfter(0, n)) {}
  uint32_t From(uint32_t seed) const { return seed * Mul + Add; }
};

inline int DrawOf(uint32_t seed, int n) {
  return static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
}

struct Brush3DRun {
  bool Final;
  int S1, S2, Q, B;
  int Factor;  // 1, or the "X 2" multiple of the variant
  const Bitmap24& Src;
  Bitmap24& Dst;
  const Bitmap32& Brush;
  const TBrush3DStats* Stats;
  const SourceBounds& Bounds;
  const uint16_t* Strength;
  const GateMask& Gate;
  Cursor Cur = {};
  // The preview shows dst but for Changed once drawn whole; what runs in a
  // pump may draw on the preview too, which the host's count of pumps that
  // ran events tells.
  bool PreviewShown = false;
  int64_t PreviewShownAtPasses = -1;

  // Dabs decided ahead of the canvas.
  std::vector<DabPlan> Plans = {};
  size_t Pending = 0;
  // The batch the workers prepare and lay while the walk decides the next
  // one, which reads no canvas: whatever reads or shows the canvas waits
  // for it.
  std::vector<DabPlan> Laying = {};
  tbb::task_group LayTask = {};
  bool LayInFlight = false;
  // The task oneTBB runs, handed to it by reference and set up before the
  // fork mark, so the worker reads nothing of it before the mark's acquire.
  // oneTBB hands the task over unseen by the thread sanitizer: the marks
  // say that what came before happens before it, and it before the wait.
  struct LayJob {
    Brush3DRun* Run = nullptr;
    size_t Count = 0;
    int Top = 0, Bottom = 0, Grain = 1;
    char Fork = 0, Join = 0;
    void operator()() const {
      parallel_detail::MarkAcquire(&Fork);
      Run->PrepareAndLay(Count, Top, Bottom, Grain);
      parallel_detail::MarkRelease(&Join);
    }
  };
  LayJob Job = {};
  // A lane's weight by its alpha: alpha div t (t = 1 .. 5) at the fine
  // levels, alpha x 10 div 15 above; far below any fade's reach where the
  // brush lays nothing, so such a lane always fades to 0.
  const std::array<std::array<int16_t, 256>, 6> Weights = [] {
    std::array<std::array<int16_t, 256>, 6> w{};
    for (int t = 1; t <= 6; ++t)
      for (int a = 0; a < 256; ++a)
        w[static_cast<size_t>(t - 1)][static_cast<size_t>(a)] =
            a <= 14 ? int16_t{-30000} : static_cast<int16_t>(t <= 5 ? a / t : a * 10 / 15);
    return w;
  }();
  // The lanes of each stroke width met so far, by width.
  std::vector<std::unique_ptr<LaneShape>> Shapes = std::vector<std::unique_ptr<LaneShape>>(Brush3DHeight);
  const brush3d_rows::FadeRowFn FadeRow = brush3d_rows::WidestFadeRow();
  const brush3d_rows::BlendRowFn BlendRow = brush3d_rows::WidestBlendRow();
  const brush3d_rows::ConflictRowFn ConflictRow = brush3d_rows::WidestConflictRow();

  // The work since the last pump, in lane steps (a lane's fade, or its fade
  // and blend, at one step of a stroke) and their like.
  int64_t Work = 0;
  const int64_t PumpWork = Stats && Stats->PumpWork > 0 ? Stats->PumpWork : Brush3DPumpWork;
  // The pixels later decisions read are fetched ahead: a fine level's
  // position of the dab Ahead decisions on if all between are turned down
  // by the gate (three draws each), and a coarse level's try Ahead tries on.
  static constexpr int Ahead = 8;
  const SeedJump GateX{3 * Ahead + 1}, GateY{3 * Ahead + 2}, TryX{2 * Ahead + 1}, TryY{2 * Ahead + 2};
  // A dab turned down by the gate, one try of a coarse level's position
  // search (and a little more for each dab not yet laid it looks at).
  static constexpr int64_t DecisionWork = 24, TryWork = 4;
  // Dabs waiting at most, whatever their work.
  static constexpr size_t BatchDabs = 4096;

  ~Brush3DRun() {
    try {
      WaitLay();
    } catch (...) {
    }
  }

  void ShowChange(RenderHost& host) {
    const int64_t passes = host.EventPasses();
    if (!PreviewShown || passes < 0 || passes != PreviewShownAtPasses)
      ShowInPreview(Dst, host);
    else
      ShowChangeInPreview(Dst, Cur.Changed, host);
    PreviewShown = true;
    PreviewShownAtPasses = passes;
    Cur.Changed = {Src.Width(), Src.Height(), 0, 0};
  }

  const LaneShape& ShapeFor(int wid) {
    std::unique_ptr<LaneShape>& s = Shapes[static_cast<size_t>(wid)];
    if (!s) s = std::make_unique<LaneShape>(MakeLaneShape(Brush, wid));
    return *s;
  }

  // Whether dab p lays paint on (x, y): a fade of 5 or more at some step
  // before its stroke stops. Only the source and the dab decide it, and a
  // pixel it lays paint on is white no more (every channel comes out below
  // 255), while one that is not white never turns white.
  bool Paints(DabPlan& p, int x, int y) {
    const LaneShape& s = *p.Shape;
    const uint8_t* sp = PixelAt(Src, x, y);
    const i64 wid2 = i64{p.Wid} * p.Wid;
    const bool fine = p.Level <= 1700;
    const int calm = p.Rule.CalmAlways ? 1000 : p.Rule.Calm;
    for (i64 k = 1; k <= p.Steps; ++k) {
      ++Work;
      const i64 dj = y - p.Py(k);
      if (dj < -s.RY || dj > s.RY - 1) continue;
      const i64 di = x - p.Px(k);
      if (di < -s.RX || di > s.RX - 1 || di * di + dj * dj > wid2) continue;
      const int a = Brush.Row(static_cast<int>(HalfH + dj))[4 * (HalfW + di) + 3];
      if (a <= 14) continue;
      const int weight = fine ? a / p.T : a * 10 / 15;
      int delta = 1;
      for (int c = 0; c < 3; ++c) delta += std::abs(sp[c] - (((256 - a) * p.Pc[c] + a * p.Sc[c]) >> 8));
      const int q = p.Rule.Small ? delta * 10 / 22 : delta < calm ? delta * 10 / 18 : delta * 10 / 12;
      if (std::min(std::max(weight - q, 0), 255) < 5) continue;
      if (!p.MayConflict) return true;
      Prepare(p);
      if (!p.Ended || k < p.StopK) return true;
      if (k > p.StopK) return false;
      size_t r = 0;
      while (s.Rows[r].Dj != dj) ++r;
      if (r != p.StopRow) return r < p.StopRow;
      const i64 lo = std::max<i64>(0, -(p.Px(k) + s.Rows[r].Di0));
      return di - s.Rows[r].Di0 < lo + p.StopLanes;
    }
    return false;
  }

  // Whether the next dab of a level below 1500 is turned down by the edge
  // gate whatever its draw of r, told by the gate mask alone: when it is,
  // its three draws are made and its work counted, as Decide would.
  bool TurnedDownAtOnce() {
    const int w = Src.Width(), h = Src.Height();
    uint32_t seed = RandSeed;
    const int x = RandomFrom(seed, w - 2) + 1, y = RandomFrom(seed, h - 2) + 1;
    if (Gate.MayPass(x, y)) return false;
    RandomFrom(seed, S2);
    RandSeed = seed;
    Work += DecisionWork;
    __builtin_prefetch(Gate.Word(DrawOf(GateX.From(seed), w - 2) + 1, DrawOf(GateY.From(seed), h - 2) + 1));
    return true;
  }

  // Whether (x, y) is white once the pending dabs are laid.
  bool WhiteAfterPending(int x, int y) {
    const uint8_t* d = PixelAt(Dst, x, y);
    if (d[0] + d[1] + d[2] != 765) return false;
    for (size_t i = 0; i < Pending; ++i) {
      DabPlan& p = Plans[i];
      if (y < p.Top || y > p.Bottom || x < p.Left || x > p.Right) continue;
      if (Paints(p, x, y)) return false;
    }
    return true;
  }

  // Decides one dab at level L from the source and the seed, as the painting
  // would: its draws, its shape and the block it may change. The canvas is
  // read only by the position search of the coarse levels, through the dabs
  // not yet laid. Returns whether a dab is planned.
  bool Decide(int level) {
    const int w = Src.Width(), h = Src.Height();
    Work += DecisionWork;
    if (level < 1500) {
      const int ax = DrawOf(GateX.From(RandSeed), w - 2) + 1, ay = DrawOf(GateY.From(RandSeed), h - 2) + 1;
      __builtin_prefetch(&Strength[static_cast<size_t>(ay) * w + ax]);
    }
    int x = Random(w - 2) + 1, y = Random(h - 2) + 1;
    if (level >= 1500) {
      WaitLay();
      for (int tries = 1; tries < 250; ++tries) {
        Work += TryWork + static_cast<int64_t>(Pending) / 2;
        __builtin_prefetch(PixelAt(Dst, DrawOf(TryX.From(RandSeed), w - 2) + 1, DrawOf(TryY.From(RandSeed), h - 2) + 1));
        if (WhiteAfterPending(x, y)) break;
        x = Random(w - 2) + 1;
        y = Random(h - 2) + 1;
      }
    }
    int strength = Strength[static_cast<size_t>(y) * w + x];
    const int r = Random(S2);
    if (level < 1700 && 10 * S2 - r > strength) return false;
    int gv = 0, gh = 0;
    Gradient(Src, x, y, gv, gh);
    strength = (strength >> 7) + 1;
    if (Stats && Stats->OnDab) Stats->OnDab(level);

    const int t = std::min(Random(std::max((Cur.PrevWid + Cur.PrevLen) / 6 - strength / 4, 0)) + 1, 5);
    const uint8_t* s = PixelAt(Src, x, y);
    const int sc[3] = {s[0], s[1], s[2]};
    const double angle = strength > 1
                             ? std::atan2(static_cast<double>(static_cast<float>(gv)),
                                          static_cast<double>(static_cast<float>(gh))) +
                                   1.5707
                             : Random(628) / 100.0;
    int len = Random(level / 80 + strength / 2) + 2;
    int wid = Random(level / 65) + 1;
    if (level >= 1700) {
      len = std::max(std::min(Brush3DWidth, len * 180 / 100), 20);
      wid = std::max(std::min(Brush3DHeight, wid * 220 / 100), 20);
    }
    len *= Factor;
    wid *= Factor;
    const int ox = static_cast<int>(std::floor(std::cos(angle) * len));
    const int oy = static_cast<int>(std::floor(std::sin(angle) * len));
    i64 x1 = x - ox, y1 = y - oy;
    const i64 x2 = x + ox, y2 = y + oy;
    if (Final) {
      x1 = std::clamp<i64>(x1, 0, w - 1);
      y1 = std::clamp<i64>(y1, 0, h - 1);
    }
    if (wid >= Brush3DHeight) wid = Brush3DHeight - 1;
    const LaneShape& shape = ShapeFor(wid);
    const int rX = shape.RX, rY = shape.RY;
    Cur.PrevWid = wid;
    Cur.PrevLen = len;

    const i64 ddx = x2 - x1, ddy = y2 - y1;
    const i64 steps = static_cast<i64>(std::floor(std::sqrt(static_cast<double>(ddx * ddx + ddy * ddy))));
    if (steps < 1) return false;
    // The block this dab may change: the disc's square around every point
    // of the line.
    TRect& changed = Cur.Changed;
    changed.Left = static_cast<int>(std::clamp<i64>(std::min({i64{changed.Left}, x1 - rX, x2 - rX}), 0, w));
    changed.Top = static_cast<int>(std::clamp<i64>(std::min({i64{changed.Top}, y1 - rY, y2 - rY}), 0, h));
    changed.Right = static_cast<int>(std::clamp<i64>(std::max({i64{changed.Right}, x1 + rX, x2 + rX}), 0, w));
    changed.Bottom = static_cast<int>(std::clamp<i64>(std::max({i64{changed.Bottom}, y1 + rY, y2 + rY}), 0, h));

    if (Pending == Plans.size()) Plans.emplace_back();
    DabPlan& p = Plans[Pending];
    p.Level = level;
    p.X1 = x1, p.Y1 = y1, p.X2 = x2, p.Y2 = y2, p.Steps = steps;
    p.Limit = level <= 1700 ? i64{wid} * len : 3 * i64{wid} * len;
    p.Wid = wid, p.T = t;
    p.Shape = &shape;
    for (int c = 0; c < 3; ++c) {
      p.Sc[c] = sc[c];
      p.Pc[c] = std::min(2 * sc[c], 255);
    }
    const int fadeFirst = B / 3 + Q + 50;
    const bool smallStroke = level <= fadeFirst && wid <= 25 && len <= 25 && strength >= 10;
    const bool tinyStroke = wid < 5 && len < 5 && strength > 16;
    p.Rule = TFadeRule{static_cast<int16_t>(B / 3 + 1), tinyStroke, smallStroke};
    p.Top = static_cast<int>(std::max<i64>(std::min(y1, y2) - rY, 0));
    p.Bottom = static_cast<int>(std::min<i64>(std::max(y1, y2) + rY - 1, h - 1));
    p.Left = std::min(x1, x2) - rX;
    p.Right = std::max(x1, x2) + rX - 1;
    p.MayConflict = Bounds.MayStray(static_cast<int>(p.Left), p.Top, static_cast<int>(p.Right), p.Bottom, p.Sc, p.Pc);
    p.Prepared = false;
    ++Pending;
    Work += steps * static_cast<i64>(shape.Lanes) * (p.MayConflict ? 2 : 1) + static_cast<i64>(shape.Lanes);
    return true;
  }

  // A planned dab's paint per lane, worked out once from the brush's alpha.
  void BuildLanes(DabPlan& p) const {
    const LaneShape& s = *p.Shape;
    const size_t room = s.Lanes + LanePadding;
    for (auto* v : {&p.MixB, &p.MixG, &p.MixR, &p.Weight})
      if (v->size() < room) v->resize(room);
    if (p.Mix3.size() < 3 * room) p.Mix3.resize(3 * room);
    const int16_t* weight = Weights[p.Level <= 1700 ? p.T - 1 : 5].data();
    const int pb = p.Pc[0], pg = p.Pc[1], pr = p.Pc[2], sb = p.Sc[0], sg = p.Sc[1], sr = p.Sc[2];
    const uint8_t* __restrict alpha = s.Alpha.data();
    int16_t* __restrict mixB = p.MixB.data();
    int16_t* __restrict mixG = p.MixG.data();
    int16_t* __restrict mixR = p.MixR.data();
    int16_t* __restrict lw = p.Weight.data();
    uint16_t* __restrict mix3 = p.Mix3.data();
    const uint32_t lanes = s.Lanes;
    for (uint32_t l = 0; l < lanes; ++l) {
      const int a = alpha[l];
      const int b = ((256 - a) * pb + a * sb) >> 8, g = ((256 - a) * pg + a * sg) >> 8,
                r = ((256 - a) * pr + a * sr) >> 8;
      mixB[l] = static_cast<int16_t>(b);
      mixG[l] = static_cast<int16_t>(g);
      mixR[l] = static_cast<int16_t>(r);
      mix3[3 * l] = static_cast<uint16_t>(b << 8);
      mix3[3 * l + 1] = static_cast<uint16_t>(g << 8);
      mix3[3 * l + 2] = static_cast<uint16_t>(r << 8);
    }
    for (uint32_t l = 0; l < lanes; ++l) lw[l] = weight[alpha[l]];
  }

  // Where the stroke ends on its conflict limit, if it does: the conflicts
  // depend on the source and the paint alone, so this needs no canvas.
  void FindStop(DabPlan& p) const {
    const LaneShape& s = *p.Shape;
    const int w = Src.Width(), h = Src.Height();
    i64 z = 0;
    p.Ended = false;
    for (i64 k = 1; k <= p.Steps; ++k) {
      const i64 px = p.Px(k), py = p.Py(k);
      for (size_t r = 0; r < s.Rows.size(); ++r) {
        const LaneRow& row = s.Rows[r];
        const i64 j = py + row.Dj;
        if (j < 0 || j > h - 1) continue;
        const i64 i0 = px + row.Di0;
        const i64 lo = std::max<i64>(0, -i0), hi = std::min<i64>(row.Count, w - i0);
        // A row with nothing to lay counts nothing: z stays as the last check saw it.
        if (lo >= hi) continue;
        const size_t at = row.First + static_cast<size_t>(lo);
        const int n = static_cast<int>(hi - lo);
        const uint8_t* ps = Src.Row(static_cast<int>(j)) + 3 * (i0 + lo);
        const int conflicts = ConflictRow(ps, &p.MixB[at], &p.MixG[at], &p.MixR[at], &s.Valid[at], n);
        if (p.Level < 1700 && z + conflicts > p.Limit) {
          // The limit falls inside this row: the lanes before the conflict
          // that passes it are laid.
          for (int m = 0; m < n; ++m) {
            const size_t l = at + static_cast<size_t>(m);
            if (!s.Valid[l]) continue;
            const uint8_t* q = ps + 3 * m;
            const int delta = std::abs(q[0] - p.MixB[l]) + std::abs(q[1] - p.MixG[l]) + std::abs(q[2] - p.MixR[l]) + 1;
            if (delta >= 500 && ++z > p.Limit) {
              p.Ended = true, p.StopK = k, p.StopRow = r, p.StopLanes = m;
              return;
            }
          }
        }
        z += conflicts;
        if (z > p.Limit) {
          p.Ended = true, p.StopK = k, p.StopRow = r, p.StopLanes = n;
          return;
        }
      }
    }
  }

  // The paint of a planned dab and where its stroke stops, once.
  void Prepare(DabPlan& p) const {
    if (p.Prepared) return;
    BuildLanes(p);
    p.Ended = false;
    if (p.MayConflict) FindStop(p);
    p.Prepared = true;
  }

  // Lays dabs 0..count-1 of plans on rows [r0, r1) of dst, each in its order.
  void LayRows(const std::vector<DabPlan>& plans, size_t count, int r0, int r1) const {
    const int w = Src.Width();
    std::array<int16_t, Brush3DWidth + LanePadding> fade;
    for (size_t d = 0; d < count; ++d) {
      const DabPlan& p = plans[d];
      const LaneShape& s = *p.Shape;
      if (p.Bottom < r0 || p.Top >= r1 || s.Rows.empty()) continue;
      const int djFirst = s.Rows.front().Dj, djLast = s.Rows.back().Dj;
      const i64 kEnd = p.Ended ? p.StopK : p.Steps;
      for (i64 k = 1; k <= kEnd; ++k) {
        const i64 py = p.Py(k);
        if (py + djLast < r0 || py + djFirst >= r1) continue;
        const i64 px = p.Px(k);
        const size_t rowEnd = p.Ended && k == kEnd ? p.StopRow + 1 : s.Rows.size();
        for (size_t r = 0; r < rowEnd; ++r) {
          const LaneRow& row = s.Rows[r];
          const i64 j = py + row.Dj;
          if (j < r0) continue;
          if (j >= r1) break;
          const i64 i0 = px + row.Di0;
          const i64 lo = std::max<i64>(0, -i0), hi = std::min<i64>(row.Count, w - i0);
          if (lo >= hi) continue;
          const size_t at = row.First + static_cast<size_t>(lo);
          int n = static_cast<int>(hi - lo);
          if (p.Ended && k == kEnd && r == p.StopRow) n = p.StopLanes;
          if (n <= 0) continue;
          const uint8_t* ps = Src.Row(static_cast<int>(j)) + 3 * (i0 + lo);
          uint8_t* pd = Dst.Row(static_cast<int>(j)) + 3 * (i0 + lo);
          int painting = 0;
          FadeRow(ps, &p.MixB[at], &p.MixG[at], &p.MixR[at], &p.Weight[at], &s.Valid[at], fade.data(), n, p.Rule,
                  painting);
          if (painting) BlendRow(pd, fade.data(), &s.Inv3[3 * at], &p.Mix3[3 * at], n);
        }
      }
    }
  }

  // Prepares dabs 0..count-1 of Laying and lays them on rows [top, bottom)
  // band by band: on the workers while the calling thread goes on, when
  // there are any.
  void StartLay(size_t count, int top, int bottom) {
    const int bands = std::max(1, 4 * PictureThreadCount());
    const int grain = std::max(4, (bottom - top + bands - 1) / bands);
    if (PictureThreadCount() == 1) {
      PrepareAndLay(count, top, bottom, grain);
      return;
    }
    Job.Run = this;
    Job.Count = count, Job.Top = top, Job.Bottom = bottom, Job.Grain = grain;
    LayInFlight = true;
    // The arena first: making it anew is a write the workers' own loops
    // read, so it comes before the fork mark.
    tbb::task_arena& arena = parallel_detail::PictureArena();
    parallel_detail::MarkRelease(&Job.Fork);
    arena.execute([&] { LayTask.run(std::cref(Job)); });
  }

  // The dabs of a batch are its own (the walk decides into the other
  // vector meanwhile), so their paint and stops may be worked out here.
  void PrepareAndLay(size_t count, int top, int bottom, int grain) {
    ParallelFor(0, static_cast<int>(count), 1, [&](int first, int last) {
      for (int d = first; d < last; ++d) Prepare(Laying[static_cast<size_t>(d)]);
    });
    ParallelFor(top, bottom, grain, [&](int r0, int r1) { LayRows(Laying, count, r0, r1); });
  }

  // Waits for the batch being laid; an exception in it arrives here.
  void WaitLay() {
    if (!LayInFlight) return;
    LayInFlight = false;
    parallel_detail::PictureArena().execute([&] { LayTask.wait(); });
    parallel_detail::MarkAcquire(&Job.Join);
  }

  // Lays the pending dabs, after the batch before them: their paint and
  // stops dab by dab, then the canvas band by band, every pixel taking the
  // dabs in their order.
  void Flush() {
    if (Pending == 0) return;
    int top = Src.Height(), bottom = 0;
    for (size_t d = 0; d < Pending; ++d) {
      top = std::min(top, Plans[d].Top);
      bottom = std::max(bottom, Plans[d].Bottom + 1);
    }
    WaitLay();
    std::swap(Plans, Laying);
    StartLay(Pending, top, bottom);
    Pending = 0;
  }
};

// Rows [begin, end) of a picture-wide pass in batches of about 20 ms on one
// thread, the host pumped after each.
template <class Body>
void PumpedRows(int begin, int end, int batchRows, int grain, RenderHost& host, Body&& body) {
  ParallelRowBatches(begin, end, batchRows, grain, body, [&host](int) {
    host.ProcessMessages();
    return true;
  });
}

// Sharpen3x3 three times, a band of rows at a time with a pump after each:
// each band is sharpened on a copy that holds the rows around it as the
// pass found them.
void SharpenThriceInBands(Bitmap24& b, RenderHost& host) {
  const int w = b.Width(), h = b.Height();
  if (w < 3 || h < 3) {
    for (int i = 0; i < 3; ++i) Sharpen3x3(b);
    return;
  }
  const size_t bytes = 3 * static_cast<size_t>(w);
  const int bandRows = RowsPerBatch(w, 8.0);
  std::vector<uint8_t> above(bytes);
  Bitmap24 band;
  for (int pass = 0; pass < 3; ++pass) {
    std::memcpy(above.data(), b.Row(0), bytes);
    for (int y0 = 1; y0 < h - 1; y0 += bandRows) {
      const int y1 = std::min(h - 1, y0 + bandRows);
      band.SetSize(w, y1 - y0 + 2);
      std::memcpy(band.Row(0), above.data(), bytes);
      ParallelFor(y0, y1 + 1, GrainRows(w), [&](int first, int last) {
        for (int y = first; y < last; ++y) std::memcpy(band.Row(y - y0 + 1), b.Row(y), bytes);
      });
      std::memcpy(above.data(), b.Row(y1 - 1), bytes);
      Sharpen3x3(band);
      ParallelFor(y0, y1, GrainRows(w), [&](int first, int last) {
        for (int y = first; y < last; ++y) std::memcpy(b.Row(y), band.Row(y - y0 + 1), bytes);
      });
      host.ProcessMessages();
    }
  }
}

void RunBrush3D(bool final, Bitmap24& src, Bitmap24& dst, int s0, int s1, int s2, int s3, int s4, bool doubleSize,
                RenderHost& host, const TBrush3DStats* stats) {
  const bool preview = IsPreviewRender(host);
  RandSeed = 69006;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(src.Width(), src.Height());
  // A 12 MP canvas takes a while to whiten: in batches, pumped.
  const size_t rowBytes = 3 * static_cast<size_t>(src.Width());
  PumpedRows(0, dst.Height(), RowsPerBatch(dst.Width(), 2.0), GrainRows(dst.Width()), host, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) std::memset(dst.Row(y), 255, rowBytes);
  });
  StartPreviewProgress(host);
  if (preview) {
    Bitmap24& image = host.PreviewImage();
    image.Canvas.Brush.Color = clWhite;
    image.Canvas.Brush.Style = TBrushStyle::bsSolid;
    FillRect(image, {1, 1, 199, 199});
    host.RepaintPreview();
    host.ProcessMessages();
  }
  host.ShowProgress(0, 100, 1, 1);
  AdjustSaturation(src, (s4 - 128) * 100 / 128, host);
  const int b = Brush3DStrength(s3);
  const Bitmap32 brush = PrepareBrush3D(host.PaintBrush3D(), b);

  const int w = src.Width(), h = src.Height();
  const int q = 4 * s0;
  const int first = 1800 + std::min(s1 / 2, 50);
  const int sweeps = Brush3DSweeps(w, h);
  // What the walk reads of the source, worked out ahead.
  SourceBounds bounds(w, h);
  PumpedRows(0, bounds.TileRows(), std::max(1, RowsPerBatch(w, 8.0) >> SourceBounds::Shift), 1, host,
             [&](int t0, int t1) { bounds.AddTileRows(src, t0, t1); });
  // Only the pixels with neighbours on all sides are ever read, and the
  // table's pages are first touched in the batches.
  const std::unique_ptr<uint16_t[]> strength(new uint16_t[static_cast<size_t>(w) * static_cast<size_t>(h)]);
  GateMask gate(w, h, s2);
  if (w >= 3 && h >= 3)
    PumpedRows(1, h - 1, RowsPerBatch(w, 30.0), 16, host, [&](int y0, int y1) {
      EdgeStrengthRows(src, y0, y1, strength.get());
      gate.AddRows(strength.get(), w, y0, y1);
    });
  Brush3DRun run{final, s1, s2, q, b, doubleSize ? (final ? 3 : 2) : 1, src, dst, brush, stats, bounds,
                 strength.get(), gate};
  // The walk over levels, sweeps and dabs, as a painting dab after dab
  // would run it; the dabs are decided ahead of the canvas and laid in
  // batches of about 20 ms of work on one thread, and whatever shows the
  // canvas (the preview, the result pane, the end) lays them first. The
  // calling thread pumps after each batch, where the dab-by-dab painting
  // pumped after the batch's last dab.
  Cursor& cur = run.Cur;
  cur.Level = first;
  cur.Changed = {w, h, 0, 0};
  cur.At = w >= 3 && h >= 3 ? Cursor::LevelTop : Cursor::Done;
  while (cur.At != Cursor::Done) {
    switch (cur.At) {
      case Cursor::LevelTop:
        if (cur.Level < q) {
          run.Flush();
          run.WaitLay();
          // The last batch is laid: a pump before the sharpening.
          host.ProcessMessages();
          cur.At = Cursor::Done;
          break;
        }
        if (cur.Level <= 1570) {
          cur.M = (1600 - cur.Level) / 40;
          if (q + 500 >= cur.Level) cur.M *= 3;
        }
        cur.Sweep = 0;
        cur.At = Cursor::SweepTop;
        break;
      case Cursor::SweepTop:
        if (cur.Sweep == sweeps) {
          --cur.Level;
          cur.At = Cursor::LevelTop;
          break;
        }
        if (cur.Level % 2 == 0) {
          if (host.AbortRendering()) {
            run.Flush();
            run.WaitLay();
            host.ShowProgress(101, 100, 1, 1);
            return;
          }
          cur.Completed = 0;
          cur.D = 0;
          cur.DabCount = std::max(s1 * cur.M / 40, 0);
          cur.At = Cursor::Dabs;
        } else {
          cur.At = Cursor::ShowTest;
        }
        break;
      case Cursor::Dabs: {
        if (cur.D > cur.DabCount) {
          cur.At = Cursor::ShowTest;
          break;
        }
        const int64_t workBefore = run.Work;
        const bool planned = !(cur.Level < 1500 && run.TurnedDownAtOnce()) && run.Decide(cur.Level);
        ++cur.D;
        ++cur.Completed;
        // A stroke that ends on its conflict limit ends its sweep, which
        // the walk must know before it goes on; the stop needs only the
        // source and the dab.
        if (planned && cur.D <= cur.DabCount) {
          DabPlan& p = run.Plans[run.Pending - 1];
          if (p.MayConflict) {
            run.Prepare(p);
            if (p.Ended) cur.At = Cursor::ShowTest;
          }
        }
        if (stats && stats->OnWork) stats->OnWork(run.Work - workBefore);
        if (run.Work >= run.PumpWork || run.Pending >= Brush3DRun::BatchDabs) {
          run.Flush();
          // A pump that would run no events is left out, and the batch is
          // laid on while the walk goes on; one that runs events may show
          // the canvas, so the batch is laid first.
          if (host.PumpDue()) {
            run.WaitLay();
            host.ProcessMessages();
          }
          run.Work = 0;
        }
        break;
      }
      case Cursor::ShowTest:
        if ((cur.Level + cur.Completed) % (35 - cur.Level / 120) == 0) {
          if (!preview && !host.PumpDue()) {
            // The result pane would not show before the next pump that
            // runs events, so its repaint is left out together with this
            // pump and the dabs wait on.
            host.ShowProgress(1850 - cur.Level, 1850 - q, 1, 1);
            ++cur.Sweep;
            cur.At = Cursor::SweepTop;
            break;
          }
          run.Flush();
          run.WaitLay();
          if (preview) {
            // The pump after the sweep's last dab, before the picture shows.
            host.ProcessMessages();
            run.ShowChange(host);
            PreviewProgressLine(host, (1850 - cur.Level) * 200 / 1850);
          } else {
            host.RepaintResultPane();
            host.ProcessMessages();
            host.ShowProgress(1850 - cur.Level, 1850 - q, 1, 1);
          }
          run.Work = 0;
        }
        ++cur.Sweep;
        cur.At = Cursor::SweepTop;
        break;
      case Cursor::Done:
        break;
    }
  }
  run.WaitLay();
  SharpenThriceInBands(dst, host);
  host.ShowProgress(101, 100, 1, 1);
}

}  // namespace

Bitmap32 PrepareBrush3D(const Bitmap32* picture, int strength) {
  Bitmap32 brush(Brush3DWidth, Brush3DHeight);
  if (!picture) return brush;
  const int w = std::min(picture->Width(), Brush3DWidth), h = std::min(picture->Height(), Brush3DHeight);
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = picture->Row(y);
    uint8_t* to = brush.Row(y);
    for (int x = 0; x < w; ++x, from += 4, to += 4) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = static_cast<uint8_t>(std::min(from[3] * strength / 255, 255));
    }
  }
  return brush;
}

int Brush3DSweeps(int width, int height) {
  return static_cast<int>(std::max<i64>(static_cast<i64>(width / 20) * (height / 20) / 100, 1));
}

void ApplyBrush3DPainting(Bitmap24& src, Bitmap24& dst, int s0, int s1, int s2, int s3, int s4, bool doubleSize,
                          RenderHost& host, const TBrush3DStats* stats) {
  RunBrush3D(false, src, dst, s0, s1, s2, s3, s4, doubleSize, host, stats);
}

void ApplyPainting10(Bitmap24& src, Bitmap24& dst, int s0, int s1, int s2, int s3, int s4, bool doubleSize,
                     RenderHost& host, const TBrush3DStats* stats) {
  RunBrush3D(true, src, dst, s0, s1, s2, s3, s4, doubleSize, host, stats);
}

void RenderPainting10(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  // The copy of a 12 MP source, with the new picture's first touch of its
  // pages, in batches with a pump after each.
  Bitmap24 in(source.Width(), source.Height(), kEveryPixelWritten);
  in.Canvas = source.Canvas;
  const size_t rowBytes = 3 * static_cast<size_t>(source.Width());
  PumpedRows(0, source.Height(), RowsPerBatch(source.Width(), 8.0), GrainRows(source.Width()), host,
             [&](int y0, int y1) {
               for (int y = y0; y < y1; ++y) std::memcpy(in.Row(y), source.Row(y), rowBytes);
             });
  const auto& s = params.SliderValues;
  host.ShowProgress(0, 100, 1, 1);
  ApplyPainting10(in, result, s[kPainting10BrushSize], s[kPainting10Iterations], s[kPainting10Abstraction],
                  s[kPainting10Strength], s[kPainting10Saturation], params.DoubleBrushSize3D, host);
  ApplyFinishingOptions(result, result, params, host);
  host.ShowProgress(101, 100, 1, 1);
}

void PreviewBrush3DPainting(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                            RenderHost& host) {
  Bitmap24 t(source);
  Bitmap24 e(source);
  const auto& s = params.SliderValues;
  ApplyBrush3DPainting(t, e, s[kPainting10BrushSize], s[kPainting10Iterations], s[kPainting10Abstraction],
                       s[kPainting10Strength], s[kPainting10Saturation], params.DoubleBrushSize3D, host);
  ApplyFinishingOptions(e, crop, params, host);
}

void PatchBrush3DPainting(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 p(patch);
  const auto& s = params.SliderValues;
  ApplyBrush3DPainting(p, out, s[kPainting10BrushSize], s[kPainting10Iterations], s[kPainting10Abstraction],
                       s[kPainting10Strength], s[kPainting10Saturation], params.DoubleBrushSize3D, host);
  ApplyFinishingOptions(out, out, params, host);
}
