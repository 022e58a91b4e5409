#include "imaging/core/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/core/hls.h"
#include "imaging/core/numeric.h"

namespace {

using i64 = int64_t;
using u64 = uint64_t;
using i128 = __int128;
using u128 = unsigned __int128;

struct Bgr3 {
  uint8_t B, G, R;
};

Bgr3 Split(TColor c) { return {GetBValue(c), GetGValue(c), GetRValue(c)}; }

void FillRun(uint8_t* p, i64 count, Bgr3 c) {
  if (c.B == c.G && c.G == c.R) {
    std::memset(p, c.B, static_cast<size_t>(count) * 3);
    return;
  }
  // Sixteen pixels at a time from a 48-byte pattern, the rest one by one.
  if (count >= 16) {
    uint8_t pattern[48];
    for (int i = 0; i < 48; i += 3) {
      pattern[i] = c.B;
      pattern[i + 1] = c.G;
      pattern[i + 2] = c.R;
    }
    for (; count >= 16; count -= 16, p += 48) std::memcpy(p, pattern, sizeof pattern);
  }
  for (i64 i = 0; i < count; ++i, p += 3) {
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
  }
}

// FillRun for many runs of one colour, its pattern made once.
class RunFiller {
 public:
  explicit RunFiller(Bgr3 c) : c_(c), grey_(c.B == c.G && c.G == c.R) {
    for (int i = 0; i < 48; i += 3) {
      pattern_[i] = c.B;
      pattern_[i + 1] = c.G;
      pattern_[i + 2] = c.R;
    }
  }
  void operator()(uint8_t* p, i64 count) const {
    if (grey_) {
      std::memset(p, c_.B, static_cast<size_t>(count) * 3);
      return;
    }
    for (; count >= 16; count -= 16, p += 48) std::memcpy(p, pattern_, sizeof pattern_);
    for (i64 i = 0; i < count; ++i, p += 3) {
      p[0] = c_.B;
      p[1] = c_.G;
      p[2] = c_.R;
    }
  }

 private:
  Bgr3 c_;
  bool grey_;
  uint8_t pattern_[48];
};

// Fills [l, r) x [t, b), clipped to the bitmap.
void FillBox(Bitmap24& bmp, i64 l, i64 t, i64 r, i64 b, TColor colour) {
  l = std::max<i64>(l, 0);
  t = std::max<i64>(t, 0);
  r = std::min<i64>(r, bmp.Width());
  b = std::min<i64>(b, bmp.Height());
  if (l >= r || t >= b) return;
  const Bgr3 c = Split(colour);
  for (i64 y = t; y < b; ++y) FillRun(bmp.Row(static_cast<int>(y)) + 3 * l, r - l, c);
}

struct PenShape {
  TColor Colour;
  int Width;
  int Lo, Hi;  // a stamp covers p - Lo .. p + Hi
  bool Dotted;
};

PenShape ShapeOf(const TPen& pen) {
  const int w = std::clamp(pen.Width, 1, MaxPenWidth);
  return {pen.Color, w, w / 2, (w - 1) / 2, pen.Style == TPenStyle::psDot};
}

void Stamp(Bitmap24& bmp, i64 x, i64 y, const PenShape& pen) {
  FillBox(bmp, x - pen.Lo, y - pen.Lo, x + pen.Hi + 1, y + pen.Hi + 1, pen.Colour);
}

// Bresenham line from (x0, y0) towards (x1, y1), end point excluded. Only
// the steps whose stamps can reach the bitmap are visited.
void Segment(Bitmap24& bmp, i64 x0, i64 y0, i64 x1, i64 y1, const PenShape& pen) {
  if (bmp.Empty()) return;
  const TLineSteps line(x1 - x0, y1 - y0);
  const i64 n = line.Steps;
  if (n == 0) return;
  const bool xMajor = line.XMajor;
  const i64 major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const i64 majorStep = line.MajorStep, minorStep = line.MinorStep, dMinor = line.MinorDelta;
  const i64 majorExtent = xMajor ? bmp.Width() : bmp.Height();
  const i64 minorExtent = xMajor ? bmp.Height() : bmp.Width();
  const i64 visLo = -pen.Hi, visMajorHi = majorExtent - 1 + pen.Lo, visMinorHi = minorExtent - 1 + pen.Lo;

  i64 first, last;
  if (majorStep > 0) {
    first = std::max<i64>(0, visLo - major0);
    last = std::min<i64>(n - 1, visMajorHi - major0);
  } else {
    first = std::max<i64>(0, major0 - visMajorHi);
    last = std::min<i64>(n - 1, major0 - visLo);
  }
  if (first > last) return;

  // Minor offset of step i: floor((2 i dMinor + n) / 2n), i.e. i dMinor / n
  // rounded, halves away from the start; carried as quotient and remainder.
  const i64 twoN = 2 * n;
  const u128 num = static_cast<u128>(2) * static_cast<u128>(first) * static_cast<u128>(dMinor) + static_cast<u128>(n);
  i64 offset = static_cast<i64>(num / static_cast<u128>(twoN));
  i64 rem = static_cast<i64>(num % static_cast<u128>(twoN));
  const bool single = pen.Width == 1;
  const Bgr3 c = Split(pen.Colour);
  for (i64 i = first; i <= last; ++i) {
    if (!pen.Dotted || ((i / pen.Width) & 1) == 0) {
      const i64 major = major0 + majorStep * i;
      const i64 minor = minor0 + minorStep * offset;
      if (minor >= visLo && minor <= visMinorHi) {
        const i64 x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (single) {
          uint8_t* p = bmp.Row(static_cast<int>(y)) + 3 * x;
          p[0] = c.B;
          p[1] = c.G;
          p[2] = c.R;
        } else {
          Stamp(bmp, x, y, pen);
        }
      }
    }
    rem += 2 * dMinor;
    if (rem >= twoN) {
      rem -= twoN;
      ++offset;
    }
  }
}

struct Span {
  i64 L, R;  // inclusive
};

// The rows of an ellipse inscribed in [l, r) x [t, b): each quadrant is the
// ellipse with semi-axes k + 1/2 around the centre pixel(s), so the extreme
// pixels of every row and column are always present.
class EllipseRows {
 public:
  EllipseRows(i64 l, i64 t, i64 r, i64 b) : t_(t), b_(b) {
    const i64 kx = (r - l - 1) / 2, ky = (b - t - 1) / 2;
    kx_ = kx;
    left_ = l + kx;
    right_ = r - 1 - kx;
    top_ = t + ky;
    bottom_ = b - 1 - ky;
    a_ = static_cast<u128>(2 * kx + 1);
    bb_ = static_cast<u128>(2 * ky + 1) * static_cast<u128>(2 * ky + 1);
  }

  std::optional<Span> At(i64 y) const {
    if (y < t_ || y >= b_) return std::nullopt;
    const i64 v = y < top_ ? top_ - y : (y > bottom_ ? y - bottom_ : 0);
    const u128 twoV = static_cast<u128>(2 * v);
    const u128 rhs = a_ * a_ * (bb_ - twoV * twoV);  // largest u with (2u)^2 bb <= rhs
    const double ratio = static_cast<double>(2 * v) / std::sqrt(static_cast<double>(bb_));
    const double guess = static_cast<double>(a_) / 2 * std::sqrt(std::max(0.0, 1 - ratio * ratio));
    i64 u = std::clamp<i64>(static_cast<i64>(guess), 0, kx_);
    auto fits = [&](i64 k) {
      const u128 twoK = static_cast<u128>(2 * k);
      return twoK * twoK * bb_ <= rhs;
    };
    while (u > 0 && !fits(u)) --u;
    while (u < kx_ && fits(u + 1)) ++u;
    return Span{left_ - u, right_ + u};
  }

 private:
  i64 t_, b_, kx_, left_, right_, top_, bottom_;
  u128 a_, bb_;
};

// Without branches: the fill meets its edge at unpredictable places.
inline bool Matches(const uint8_t* p, Bgr3 c) { return (p[0] == c.B) & (p[1] == c.G) & (p[2] == c.R); }

// Copies the block [sl, sl+sw) x [st, st+sh) of src into [dl, dl+dw) x
// [dt, dt+dh) of dst, nearest pixel when the sizes differ.
void CopyBlock(Bitmap24& dst, i64 dl, i64 dt, i64 dw, i64 dh, const Bitmap24& src, i64 sl, i64 st, i64 sw,
               i64 sh) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dst.Empty() || src.Empty()) return;
  i64 x0 = std::max<i64>(dl, 0), x1 = std::min<i64>(dl + dw, dst.Width());
  i64 y0 = std::max<i64>(dt, 0), y1 = std::min<i64>(dt + dh, dst.Height());
  if (x0 >= x1 || y0 >= y1) return;

  if (sw == dw && sh == dh) {
    const i64 ox = sl - dl, oy = st - dt;
    x0 = std::max<i64>(x0, -ox);
    x1 = std::min<i64>(x1, src.Width() - ox);
    y0 = std::max<i64>(y0, -oy);
    y1 = std::min<i64>(y1, src.Height() - oy);
    if (x0 >= x1 || y0 >= y1) return;
    const size_t bytes = static_cast<size_t>(x1 - x0) * 3;
    // Within one bitmap, a block moving down is copied bottom-up.
    const bool upward = &dst == &src && oy < 0;
    for (i64 k = 0; k < y1 - y0; ++k) {
      const i64 y = upward ? y1 - 1 - k : y0 + k;
      std::memmove(dst.Row(static_cast<int>(y)) + 3 * x0, src.Row(static_cast<int>(y + oy)) + 3 * (x0 + ox), bytes);
    }
    return;
  }

  if (&dst == &src) {
    const Bitmap24 copy(src);
    CopyBlock(dst, dl, dt, dw, dh, copy, sl, st, sw, sh);
    return;
  }
  // d * size < 2^64 as both are below 2^32.
  auto sourceOf = [](i64 d, i64 size, i64 span, i64 start) {
    return start + static_cast<i64>(static_cast<u64>(d) * static_cast<u64>(size) / static_cast<u64>(span));
  };
  std::vector<i64> columns;
  columns.reserve(static_cast<size_t>(x1 - x0));
  i64 runCount = 0;  // runs of neighbours taken from neighbours
  for (i64 x = x0; x < x1; ++x) {
    const i64 sx = sourceOf(x - dl, sw, dw, sl);
    const i64 offset = sx >= 0 && sx < src.Width() ? 3 * sx : -1;
    if (offset >= 0 && (columns.empty() || columns.back() < 0 || columns.back() + 3 != offset)) ++runCount;
    columns.push_back(offset);
  }
  // An enlargement by a little, as the stroke painters' patches are, copies
  // its few runs whole; a shrink goes pixel by pixel.
  if (4 * runCount <= x1 - x0) {
    struct Run {
      i64 To, From, Bytes;
    };
    std::vector<Run> runs;
    runs.reserve(static_cast<size_t>(runCount));
    for (size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] < 0) continue;
      const i64 to = 3 * static_cast<i64>(i);
      if (!runs.empty() && runs.back().To + runs.back().Bytes == to && runs.back().From + runs.back().Bytes == columns[i])
        runs.back().Bytes += 3;
      else
        runs.push_back({to, columns[i], 3});
    }
    for (i64 y = y0; y < y1; ++y) {
      const i64 sy = sourceOf(y - dt, sh, dh, st);
      if (sy < 0 || sy >= src.Height()) continue;
      const uint8_t* s = src.Row(static_cast<int>(sy));
      uint8_t* d = dst.Row(static_cast<int>(y)) + 3 * x0;
      for (const Run& r : runs) std::memcpy(d + r.To, s + r.From, static_cast<size_t>(r.Bytes));
    }
    return;
  }
  for (i64 y = y0; y < y1; ++y) {
    const i64 sy = sourceOf(y - dt, sh, dh, st);
    if (sy < 0 || sy >= src.Height()) continue;
    const uint8_t* s = src.Row(static_cast<int>(sy));
    uint8_t* d = dst.Row(static_cast<int>(y)) + 3 * x0;
    for (const i64 offset : columns) {
      if (offset >= 0) {
        d[0] = s[offset];
        d[1] = s[offset + 1];
        d[2] = s[offset + 2];
      }
      d += 3;
    }
  }
}

}  // namespace

void FillRect(Bitmap24& bmp, const TRect& r) {
  if (bmp.Canvas.Brush.Style == TBrushStyle::bsClear) return;
  FillBox(bmp, r.Left, r.Top, r.Right, r.Bottom, bmp.Canvas.Brush.Color);
}

void MoveTo(Bitmap24& bmp, int x, int y) { bmp.Canvas.PenPos = {x, y}; }

void LineTo(Bitmap24& bmp, int x, int y) {
  const TPen& pen = bmp.Canvas.Pen;
  if (pen.Style != TPenStyle::psClear)
    Segment(bmp, bmp.Canvas.PenPos.X, bmp.Canvas.PenPos.Y, x, y, ShapeOf(pen));
  bmp.Canvas.PenPos = {x, y};
}

void Rectangle(Bitmap24& bmp, int x1, int y1, int x2, int y2) {
  const i64 l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  if (l == r || t == b) return;
  if (bmp.Canvas.Brush.Style != TBrushStyle::bsClear) FillBox(bmp, l, t, r, b, bmp.Canvas.Brush.Color);
  if (bmp.Canvas.Pen.Style == TPenStyle::psClear) return;
  const PenShape pen = ShapeOf(bmp.Canvas.Pen);
  if (b - t == 1) {
    Segment(bmp, l, t, r, t, pen);
  } else if (r - l == 1) {
    Segment(bmp, l, t, l, b, pen);
  } else {
    Segment(bmp, l, t, r - 1, t, pen);
    Segment(bmp, r - 1, t, r - 1, b - 1, pen);
    Segment(bmp, r - 1, b - 1, l, b - 1, pen);
    Segment(bmp, l, b - 1, l, t, pen);
  }
}

void Ellipse(Bitmap24& bmp, int x1, int y1, int x2, int y2) {
  const i64 l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  if (l == r || t == b || bmp.Empty()) return;
  const EllipseRows rows(l, t, r, b);
  const TCanvasState& canvas = bmp.Canvas;

  if (canvas.Brush.Style != TBrushStyle::bsClear) {
    const Bgr3 c = Split(canvas.Brush.Color);
    const i64 from = std::max<i64>(t, 0), to = std::min<i64>(b, bmp.Height());
    for (i64 y = from; y < to; ++y) {
      const Span s = *rows.At(y);
      const i64 sl = std::max<i64>(s.L, 0), sr = std::min<i64>(s.R, bmp.Width() - 1);
      if (sl <= sr) FillRun(bmp.Row(static_cast<int>(y)) + 3 * sl, sr - sl + 1, c);
    }
  }
  if (canvas.Pen.Style == TPenStyle::psClear) return;

  // The outline: pixels of the region with a 4-neighbour outside it, each
  // stamped with the pen.
  const PenShape pen = ShapeOf(canvas.Pen);
  const i64 from = std::max<i64>(t, -pen.Hi), to = std::min<i64>(b, bmp.Height() + pen.Lo);
  auto run = [&](i64 a, i64 z, i64 y) { FillBox(bmp, a - pen.Lo, y - pen.Lo, z + pen.Hi + 1, y + pen.Hi + 1, pen.Colour); };
  for (i64 y = from; y < to; ++y) {
    const Span s = *rows.At(y);
    const auto above = rows.At(y - 1), below = rows.At(y + 1);
    if (!above || !below) {
      run(s.L, s.R, y);
      continue;
    }
    const i64 il = std::max({s.L + 1, above->L, below->L}), ir = std::min({s.R - 1, above->R, below->R});
    if (il > ir) {
      run(s.L, s.R, y);
    } else {
      run(s.L, il - 1, y);
      run(ir + 1, s.R, y);
    }
  }
}

namespace {

struct PolygonEdge {
  i64 X0, Y0, X1, Y1;  // Y0 < Y1
};

// The non-horizontal edges of the closed polygon and its row range.
void PolygonEdges(std::span<const TPoint> points, std::vector<PolygonEdge>& edges, i64& minY, i64& maxY) {
  edges.clear();
  const size_t n = points.size();
  minY = points[0].Y;
  maxY = points[0].Y;
  for (size_t i = 0; i < n; ++i) {
    const TPoint a = points[i], b = points[i + 1 == n ? 0 : i + 1];
    minY = std::min<i64>(minY, a.Y);
    maxY = std::max<i64>(maxY, a.Y);
    if (a.Y < b.Y) edges.push_back({a.X, a.Y, b.X, b.Y});
    else if (a.Y > b.Y) edges.push_back({b.X, b.Y, a.X, a.Y});
  }
}

// The sorted crossings of successive rows with the edges, clamped to
// 0..width: pairs of them bound the filled runs (alternate rule). Rows are
// scanned at their pixel centres y + 1/2; a crossing at xc starts or ends the
// run at the first pixel whose centre is at or right of xc, that is
// ceil(num / den) with num = (2 X0 - 1) dy + (2 (y - Y0) + 1)(X1 - X0) and
// den = 2 dy. Each edge keeps that ceiling as quotient and remainder, so a
// next row costs additions only; the first row of an edge takes one
// division, in 128 bits when the polygon reaches far enough for its terms
// to pass 64. Only the edges that cross the row are visited: they join in
// the order of their first rows and leave after their last.
class RowCrossings {
 public:
  // Starts over on the edges, at row firstRow; rows from endRow on are
  // never asked for.
  void Start(const std::vector<PolygonEdge>& edges, i64 firstRow, i64 endRow) {
    next_ = firstRow;
    waiting_.clear();
    bool near = true;  // every term below 2^62
    constexpr i64 Near = i64{1} << 29;
    for (const PolygonEdge& e : edges)
      near = near && std::abs(e.X0) < Near && std::abs(e.X1) < Near && std::abs(e.Y0) < Near && std::abs(e.Y1) < Near;
    near = near && std::abs(firstRow) < Near;
    for (const PolygonEdge& e : edges) {
      const i64 start = std::max(e.Y0, firstRow);
      if (start >= e.Y1 || start >= endRow) continue;
      const i64 dy = e.Y1 - e.Y0, den = 2 * dy;
      i64 q, r;
      if (near) {
        const i64 num = (2 * e.X0 - 1) * dy + (2 * (start - e.Y0) + 1) * (e.X1 - e.X0);
        q = num / den;
        if (num % den != 0 && num > 0) ++q;  // ceiling (division truncates)
        r = q * den - num;
      } else {
        const i128 num =
            static_cast<i128>(2 * e.X0 - 1) * dy + static_cast<i128>(2 * (start - e.Y0) + 1) * (e.X1 - e.X0);
        i128 q128 = num / den;
        if (num % den != 0 && num > 0) ++q128;
        // |dx|, dy < 2^33 with int coordinates: den, the step and the
        // quotients all fit 64 bits.
        q = static_cast<i64>(q128);
        r = static_cast<i64>(q128 * den - num);
      }
      Walk w;
      w.Y0 = start;
      w.Y1 = e.Y1;
      w.Den = den;
      w.Q = q;
      w.R = r;                                // 0 <= R < den
      const i64 step = 2 * (e.X1 - e.X0);     // num's growth per row
      w.StepQ = step / w.Den;
      w.StepR = step % w.Den;
      if (w.StepR < 0) {  // floor division: 0 <= StepR < den
        w.StepR += w.Den;
        --w.StepQ;
      }
      waiting_.push_back(w);
    }
    auto byFirstRow = [](const Walk& p, const Walk& q) { return p.Y0 < q.Y0; };
    if (waiting_.size() <= 8) {
      for (size_t i = 1; i < waiting_.size(); ++i)
        for (size_t k = i; k > 0 && byFirstRow(waiting_[k], waiting_[k - 1]); --k) std::swap(waiting_[k], waiting_[k - 1]);
    } else {
      std::sort(waiting_.begin(), waiting_.end(), byFirstRow);
    }
    joined_ = 0;
    activeCount_ = 0;
    if (crossings_.size() < waiting_.size()) crossings_.resize(waiting_.size());
    if (active_.size() < waiting_.size()) active_.resize(waiting_.size());
  }

  // The crossings of the next row (the first call gives firstRow's), sorted;
  // the number of them.
  size_t Next(i64 width) {
    const i64 y = next_++;
    Walk* const active = active_.data();
    const size_t waiting = waiting_.size();
    while (joined_ < waiting && waiting_[joined_].Y0 <= y) active[activeCount_++] = waiting_[joined_++];
    i64* const xs = crossings_.data();
    size_t count = 0;
    Walk* w = active;
    Walk* end = w + activeCount_;
    while (w != end) {
      // Kept sorted as they come: a row holds a few.
      const i64 x = std::clamp<i64>(w->Q, 0, width);
      size_t k = count++;
      for (; k > 0 && xs[k - 1] > x; --k) xs[k] = xs[k - 1];
      xs[k] = x;
      if (y + 1 >= w->Y1) {
        *w = *--end;
        continue;
      }
      // num + step = (Q + StepQ) den - (R - StepR); the carry without a
      // branch, as it comes at no pattern.
      w->R -= w->StepR;
      const i64 carry = w->R < 0 ? 1 : 0;
      w->R += w->Den & -carry;
      w->Q += w->StepQ + carry;
      ++w;
    }
    activeCount_ = static_cast<size_t>(end - active);
    return count;
  }
  // The crossings Next found.
  const i64* Crossings() const { return crossings_.data(); }

 private:
  struct Walk {
    i64 Y0, Y1;  // rows left to walk: Y0 .. Y1 - 1
    i64 Q, R, Den, StepQ, StepR;
  };
  std::vector<Walk> waiting_, active_;
  std::vector<i64> crossings_;
  size_t joined_ = 0, activeCount_ = 0;
  i64 next_ = 0;
};

}  // namespace

void Polygon(Bitmap24& bmp, std::span<const TPoint> points) {
  if (points.empty() || bmp.Empty()) return;
  const size_t n = points.size();
  if (bmp.Canvas.Brush.Style != TBrushStyle::bsClear && n >= 3) {
    thread_local std::vector<PolygonEdge> edges;
    thread_local RowCrossings rows;
    i64 minY = 0, maxY = 0;
    PolygonEdges(points, edges, minY, maxY);
    const i64 from = std::max<i64>(minY, 0), to = std::min<i64>(maxY, bmp.Height());
    rows.Start(edges, from, to);
    const RunFiller fill(Split(bmp.Canvas.Brush.Color));
    for (i64 y = from; y < to; ++y) {
      const size_t count = rows.Next(bmp.Width());
      const i64* crossings = rows.Crossings();
      // The crossings lie in 0..width and the row on the bitmap.
      uint8_t* row = bmp.Row(static_cast<int>(y));
      for (size_t k = 0; k + 1 < count; k += 2)
        if (crossings[k] < crossings[k + 1]) fill(row + 3 * crossings[k], crossings[k + 1] - crossings[k]);
    }
  }
  if (bmp.Canvas.Pen.Style == TPenStyle::psClear || n < 2) return;
  const PenShape pen = ShapeOf(bmp.Canvas.Pen);
  for (size_t i = 0; i < n; ++i) {
    const TPoint a = points[i], b = points[(i + 1) % n];
    Segment(bmp, a.X, a.Y, b.X, b.Y, pen);
  }
}

void PolygonSpans(std::span<const TPoint> points, int width, int height, std::vector<TSpan>& spans) {
  PolygonSpans(points, width, height, 0, height, spans);
}

void PolygonSpans(std::span<const TPoint> points, int width, int height, int firstRow, int lastRow,
                  std::vector<TSpan>& spans) {
  spans.clear();
  if (points.empty() || width <= 0 || height <= 0) return;
  const size_t n = points.size();
  // Kept from call to call on each thread: a fresh buffer of a large
  // polygon's rows costs its page faults every time, and a small polygon's
  // set-up is most of its cost.
  thread_local std::vector<PolygonEdge> edges;
  thread_local RowCrossings rows;
  thread_local std::vector<TSpan> runs;
  thread_local std::vector<uint32_t> counts;
  i64 minY = 0, maxY = 0;
  PolygonEdges(points, edges, minY, maxY);
  // Rows the outline can reach lie within the vertices' rows too.
  const i64 from = std::max<i64>({minY, 0, firstRow}), to = std::min<i64>({maxY + 1, height, lastRow});
  if (from >= to) return;
  // Each row holds at most n / 2 filled runs and one outline run per side.
  const size_t perRow = n + n / 2 + 1;
  const size_t rowCount = static_cast<size_t>(to - from);
  if (runs.size() < rowCount * perRow) runs.resize(rowCount * perRow);
  counts.assign(rowCount, 0);
  // [l, r) of a row in from .. to - 1, clipped to the columns.
  auto add = [&](i64 y, i64 l, i64 r) {
    l = std::max<i64>(l, 0);
    r = std::min<i64>(r, width);
    if (l >= r) return;
    const size_t row = static_cast<size_t>(y - from);
    runs[row * perRow + counts[row]++] = {static_cast<int>(y), static_cast<int>(l), static_cast<int>(r)};
  };
  if (n >= 3) {
    rows.Start(edges, from, to);
    for (i64 y = from; y < std::min<i64>(maxY, to); ++y) {
      const size_t count = rows.Next(width);
      const i64* crossings = rows.Crossings();
      for (size_t k = 0; k + 1 < count; k += 2) add(y, crossings[k], crossings[k + 1]);
    }
  }
  if (n >= 2) {
    // The 1-pixel outline, step by step as Segment draws it, over the steps
    // whose major coordinate lies on the rows asked for (y-major sides) or
    // on the columns (x-major sides); the steps of an x-major side within
    // a row are neighbours, so they make one run.
    for (size_t i = 0; i < n; ++i) {
      const TPoint a = points[i], b = points[i + 1 == n ? 0 : i + 1];
      if (std::max(a.Y, b.Y) < from || std::min(a.Y, b.Y) >= to) continue;
      const TLineSteps line(i64{b.X} - a.X, i64{b.Y} - a.Y);
      const i64 steps = line.Steps;
      if (steps == 0) continue;
      const bool xMajor = line.XMajor;
      const i64 dMinor = line.MinorDelta, majorStep = line.MajorStep, minorStep = line.MinorStep;
      const i64 major0 = xMajor ? a.X : a.Y, minor0 = xMajor ? a.Y : a.X;
      const i64 lo = xMajor ? 0 : from, hi = xMajor ? i64{width} - 1 : to - 1;
      const i64 first = std::max<i64>(0, majorStep > 0 ? lo - major0 : major0 - hi);
      const i64 last = std::min<i64>(steps - 1, majorStep > 0 ? hi - major0 : major0 - lo);
      if (first > last) continue;
      // Minor offset of step s: floor((2 s dMinor + steps) / 2 steps), as
      // quotient and remainder.
      const i64 twoN = 2 * steps;
      const u128 num = static_cast<u128>(2) * static_cast<u128>(first) * static_cast<u128>(dMinor) +
                       static_cast<u128>(steps);
      i64 offset = static_cast<i64>(num / static_cast<u128>(twoN));
      i64 rem = static_cast<i64>(num % static_cast<u128>(twoN));
      i64 major = major0 + majorStep * first;
      if (!xMajor) {
        for (i64 s = first; s <= last; ++s, major += majorStep) {
          const i64 x = minor0 + minorStep * offset;
          add(major, x, x + 1);
          rem += 2 * dMinor;
          if (rem >= twoN) {
            rem -= twoN;
            ++offset;
          }
        }
        continue;
      }
      i64 runY = minor0 + minorStep * offset, runL = major, runR = major + 1;
      for (i64 s = first; s <= last; ++s, major += majorStep) {
        const i64 y = minor0 + minorStep * offset;
        if (y != runY) {
          if (runY >= from && runY < to) add(runY, runL, runR);
          runY = y;
          runL = major;
          runR = major + 1;
        } else {
          runL = std::min(runL, major);
          runR = std::max(runR, major + 1);
        }
        rem += 2 * dMinor;
        if (rem >= twoN) {
          rem -= twoN;
          ++offset;
        }
      }
      if (runY >= from && runY < to) add(runY, runL, runR);
    }
  }
  size_t total = 0;
  for (size_t row = 0; row < rowCount; ++row) total += counts[row];
  spans.resize(total);
  TSpan* out = spans.data();
  for (size_t row = 0; row < rowCount; ++row) {
    TSpan* first = runs.data() + row * perRow;
    TSpan* last = first + counts[row];
    if (first == last) continue;
    // Mostly every run of a row meets the first (the fill's, with the
    // outline at its ends): then they make one run, with no sorting.
    {
      TSpan cur = *first;
      bool joined = true;
      for (const TSpan* r = first + 1; r != last && joined; ++r) {
        joined = r->Left <= first->Right && r->Right >= first->Left;
        cur.Left = std::min(cur.Left, r->Left);
        cur.Right = std::max(cur.Right, r->Right);
      }
      if (joined) {
        *out++ = cur;
        continue;
      }
    }
    if (last - first <= 8) {
      for (TSpan* p = first + 1; p != last; ++p) {
        const TSpan v = *p;
        TSpan* q = p;
        for (; q != first && v.Left < (q - 1)->Left; --q) *q = *(q - 1);
        *q = v;
      }
    } else {
      std::sort(first, last, [](const TSpan& p, const TSpan& q) { return p.Left < q.Left; });
    }
    TSpan cur = *first;
    for (const TSpan* r = first + 1; r != last; ++r) {
      if (r->Left <= cur.Right) {
        cur.Right = std::max(cur.Right, r->Right);
      } else {
        *out++ = cur;
        cur = *r;
      }
    }
    *out++ = cur;
  }
  spans.resize(static_cast<size_t>(out - spans.data()));
}

void FloodFill(Bitmap24& bmp, int x, int y, TColor colour) {
  if (bmp.Canvas.Brush.Style == TBrushStyle::bsClear) return;
  if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
  const Bgr3 target = Split(colour), fill = Split(bmp.Canvas.Brush.Color);
  // Filling with the surface colour itself would change nothing.
  if ((colour & 0xFFFFFF) == (bmp.Canvas.Brush.Color & 0xFFFFFF)) return;
  if (!Matches(bmp.Row(y) + 3 * x, target)) return;

  const int w = bmp.Width(), h = bmp.Height();
  std::vector<std::pair<int, int>> pending{{x, y}};
  while (!pending.empty()) {
    const auto [px, py] = pending.back();
    pending.pop_back();
    uint8_t* row = bmp.Row(py);
    if (!Matches(row + 3 * px, target)) continue;
    int l = px, r = px;
    while (l > 0 && Matches(row + 3 * (l - 1), target)) --l;
    while (r < w - 1 && Matches(row + 3 * (r + 1), target)) ++r;
    FillRun(row + 3 * l, r - l + 1, fill);
    // One seed per run of the surface colour in the rows above and below.
    for (const int ny : {py - 1, py + 1}) {
      if (ny < 0 || ny >= h) continue;
      const uint8_t* next = bmp.Row(ny);
      bool inRun = false;
      for (int i = l; i <= r; ++i) {
        const bool m = Matches(next + 3 * i, target);
        if (m && !inRun) pending.emplace_back(i, ny);
        inRun = m;
      }
    }
  }
}

TColor GetPixel(const Bitmap24& bmp, int x, int y) {
  if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return clInvalid;
  const uint8_t* p = bmp.Row(y) + 3 * static_cast<size_t>(x);
  return RGB(p[2], p[1], p[0]);
}

void SetPixel(Bitmap24& bmp, int x, int y, TColor colour) {
  if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
  uint8_t* p = bmp.Row(y) + 3 * static_cast<size_t>(x);
  p[0] = GetBValue(colour);
  p[1] = GetGValue(colour);
  p[2] = GetRValue(colour);
}

void Draw(Bitmap24& dst, int x, int y, const Bitmap24& src) {
  CopyBlock(dst, x, y, src.Width(), src.Height(), src, 0, 0, src.Width(), src.Height());
}

void StretchDraw(Bitmap24& dst, const TRect& r, const Bitmap24& src) {
  CopyBlock(dst, r.Left, r.Top, i64{r.Right} - r.Left, i64{r.Bottom} - r.Top, src, 0, 0, src.Width(), src.Height());
}

void CopyRect(Bitmap24& dst, const TRect& dstRect, const Bitmap24& src, const TRect& srcRect) {
  CopyBlock(dst, dstRect.Left, dstRect.Top, i64{dstRect.Right} - dstRect.Left, i64{dstRect.Bottom} - dstRect.Top, src,
            srcRect.Left, srcRect.Top, i64{srcRect.Right} - srcRect.Left, i64{srcRect.Bottom} - srcRect.Top);
}

void ColorRGBToHLS(TColor colour, int& hue, int& luminance, int& saturation) {
  hls::FromRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour), hue, luminance, saturation);
}

TColor ColorHLSToRGB(int hue, int luminance, int saturation) {
  hue %= hls::HlsMax;
  if (hue < 0) hue += hls::HlsMax;
  uint8_t bgr[3];
  hls::ToBgr(hue, std::clamp(luminance, 0, hls::HlsMax), std::clamp(saturation, 0, hls::HlsMax), bgr);
  return RGB(bgr[2], bgr[1], bgr[0]);
}

void ShowInPreview(const Bitmap24& bmp, RenderHost& host) {
  if (!IsPreviewRender(host)) return;
  Bitmap24& preview = host.PreviewImage();
  StretchDraw(preview, {1, 1, preview.Width() - 1, preview.Height() - 1}, bmp);
  host.RepaintPreview();
}

void ShowChangeInPreview(const Bitmap24& bmp, const TRect& changed, RenderHost& host) {
  if (!IsPreviewRender(host)) return;
  Bitmap24& preview = host.PreviewImage();
  // StretchDraw's nearest pixel: preview pixel 1 + d shows bmp pixel
  // d * size div span, which steps by size div span and a carried remainder.
  const i64 dw = i64{preview.Width()} - 2, dh = i64{preview.Height()} - 2, sw = bmp.Width(), sh = bmp.Height();
  if (dw > 0 && dh > 0 && sw > 0 && sh > 0) {
    // The first d whose source is at least v: ceil(v * span / size).
    auto firstReaching = [](i64 v, i64 size, i64 span) {
      v = std::clamp<i64>(v, 0, size);
      return static_cast<i64>((static_cast<uint64_t>(v) * static_cast<uint64_t>(span) + static_cast<uint64_t>(size) - 1) /
                              static_cast<uint64_t>(size));
    };
    auto copyRun = [&](const uint8_t* s, uint8_t* row, i64 from, i64 to) {
      if (from >= to) return;
      const uint64_t n0 = static_cast<uint64_t>(from) * static_cast<uint64_t>(sw);
      i64 sx = static_cast<i64>(n0 / static_cast<uint64_t>(dw));
      i64 rem = static_cast<i64>(n0 % static_cast<uint64_t>(dw));
      const i64 whole = sw / dw, part = sw % dw;
      for (i64 d = from; d < to; ++d) {
        const uint8_t* p = s + 3 * sx;
        uint8_t* q = row + 3 * (d + 1);
        q[0] = p[0];
        q[1] = p[1];
        q[2] = p[2];
        sx += whole;
        rem += part;
        if (rem >= dw) {
          ++sx;
          rem -= dw;
        }
      }
    };
    const i64 first = firstReaching(changed.Left, sw, dw), end = std::min(firstReaching(changed.Right, sw, dw), dw);
    const i64 top = firstReaching(changed.Top, sh, dh), bottom = std::min(firstReaching(changed.Bottom, sh, dh), dh);
    auto sourceRow = [&](i64 e) {
      return bmp.Row(static_cast<int>(static_cast<uint64_t>(e) * static_cast<uint64_t>(sh) / static_cast<uint64_t>(dh)));
    };
    for (i64 e = top; e < std::min(bottom, dh - 1); ++e)
      copyRun(sourceRow(e), preview.Row(static_cast<int>(e + 1)), first, end);
    copyRun(sourceRow(dh - 1), preview.Row(static_cast<int>(dh)), 0, dw);
  }
  host.RepaintPreview();
}
