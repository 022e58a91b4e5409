#include "imaging/effects/brush3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "imaging/core/drawing.h"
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

struct Brush3DRun {
  bool Final;
  int S1, S2, Q, B;
  int Factor;  // 1, or the "X 2" multiple of the variant
  const Bitmap24& Src;
  Bitmap24& Dst;
  const Bitmap32& Brush;
  const TBrush3DStats* Stats;
  int PrevWid = 0, PrevLen = 0;
  // What the dabs may have changed since the preview last showed dst
  // (empty: Left and Top past Right and Bottom).
  TRect Changed = {Src.Width(), Src.Height(), 0, 0};
  // The preview shows dst but for Changed once drawn whole; what runs in a
  // pump may draw on the preview too, which the host's count of pumps that
  // ran events tells.
  bool PreviewShown = false;
  int64_t PreviewShownAtPasses = -1;

  void ShowChange(RenderHost& host) {
    const int64_t passes = host.EventPasses();
    if (!PreviewShown || passes < 0 || passes != PreviewShownAtPasses)
      ShowInPreview(Dst, host);
    else
      ShowChangeInPreview(Dst, Changed, host);
    PreviewShown = true;
    PreviewShownAtPasses = passes;
    Changed = {Src.Width(), Src.Height(), 0, 0};
  }

  // A dab's brush offsets, a row at a time: row r holds the lanes
  // First..First+Count-1 for the offsets Di0, Di0 + 1, ... of row Dj. A lane
  // outside the stroke's disc or where the brush is almost transparent is
  // not Valid: it counts no conflict and its fade is always 0.
  struct LaneRow {
    int Dj, Di0;
    uint32_t First, Count;
  };
  std::vector<LaneRow> LaneRows = {};
  // Room for every offset of the brush, and the vector builds' spare lanes.
  static constexpr size_t MaxLanes = size_t{Brush3DWidth} * Brush3DHeight + LanePadding;
  std::vector<int16_t> MixB = std::vector<int16_t>(MaxLanes), MixG = std::vector<int16_t>(MaxLanes),
                       MixR = std::vector<int16_t>(MaxLanes), Weight = std::vector<int16_t>(MaxLanes),
                       Valid = std::vector<int16_t>(MaxLanes);
  // Per byte (each lane's three): 255 - the brush's red, and the paint << 8.
  std::vector<uint16_t> Inv3 = std::vector<uint16_t>(3 * MaxLanes), Mix3 = std::vector<uint16_t>(3 * MaxLanes);
  std::array<int16_t, Brush3DWidth + LanePadding> Fade = {};
  const brush3d_rows::FadeRowFn FadeRow = brush3d_rows::WidestFadeRow();
  const brush3d_rows::BlendRowFn BlendRow = brush3d_rows::WidestBlendRow();

  // One dab at level L: returns true when its stroke ended on the conflict
  // limit (which ends the sweep).
  bool Dab(int level) {
    const int w = Src.Width(), h = Src.Height();
    int x = Random(w - 2) + 1, y = Random(h - 2) + 1;
    if (level >= 1500) {
      for (int tries = 1; tries < 250; ++tries) {
        const uint8_t* d = PixelAt(Dst, x, y);
        if (d[0] + d[1] + d[2] == 765) break;
        x = Random(w - 2) + 1;
        y = Random(h - 2) + 1;
      }
    }
    const uint8_t* up = PixelAt(Src, x - 1, y - 1);
    const uint8_t* mid = PixelAt(Src, x - 1, y);
    const uint8_t* down = PixelAt(Src, x - 1, y + 1);
    int gv = 0, gh = 0;
    for (int c = 0; c < 3; ++c) {
      const int v = 3 * up[c] + 10 * up[3 + c] + 3 * up[6 + c] - 3 * down[c] - 10 * down[3 + c] - 3 * down[6 + c];
      const int hz = 3 * up[c] + 10 * mid[c] + 3 * down[c] - 3 * up[6 + c] - 10 * mid[6 + c] - 3 * down[6 + c];
      gv = c == 0 ? v : std::max(gv, v);
      gh = c == 0 ? hz : std::max(gh, hz);
    }
    int strength = std::abs(gh) + std::abs(gv);
    const int r = Random(S2);
    if (level < 1700 && 10 * S2 - r > strength) return false;
    strength = (strength >> 7) + 1;
    if (Stats && Stats->OnDab) Stats->OnDab(level);

    const int t = std::min(Random(std::max((PrevWid + PrevLen) / 6 - strength / 4, 0)) + 1, 5);
    const uint8_t* s = PixelAt(Src, x, y);
    const int sc[3] = {s[0], s[1], s[2]};
    const int pc[3] = {std::min(2 * sc[0], 255), std::min(2 * sc[1], 255), std::min(2 * sc[2], 255)};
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
    const int rX = std::min(HalfW, wid * 143 / 100), rY = std::min(HalfH, wid * 143 / 100);
    const i64 limit = level <= 1700 ? i64{wid} * len : 3 * i64{wid} * len;
    PrevWid = wid;
    PrevLen = len;

    const bool fine = level <= 1700;
    const int fadeFirst = B / 3 + Q + 50;
    const bool smallStroke = level <= fadeFirst && wid <= 25 && len <= 25 && strength >= 10;
    const bool tinyStroke = wid < 5 && len < 5 && strength > 16;
    const int calm = B / 3 + 1;
    const i64 wid2 = i64{wid} * wid;
    i64 z = 0;
    const i64 ddx = x2 - x1, ddy = y2 - y1;
    const i64 steps = static_cast<i64>(std::floor(std::sqrt(static_cast<double>(ddx * ddx + ddy * ddy))));
    if (steps < 1) return false;
    // The block this dab may change: the disc's square around every point
    // of the line.
    Changed.Left = static_cast<int>(std::clamp<i64>(std::min({i64{Changed.Left}, x1 - rX, x2 - rX}), 0, w));
    Changed.Top = static_cast<int>(std::clamp<i64>(std::min({i64{Changed.Top}, y1 - rY, y2 - rY}), 0, h));
    Changed.Right = static_cast<int>(std::clamp<i64>(std::max({i64{Changed.Right}, x1 + rX, x2 + rX}), 0, w));
    Changed.Bottom = static_cast<int>(std::clamp<i64>(std::max({i64{Changed.Bottom}, y1 + rY, y2 + rY}), 0, h));
    // What the brush lays at each of its offsets is the same at every step:
    // each row's lanes, from its first to its last offset inside the disc
    // where the brush is not almost transparent, with their paint worked
    // out once.
    LaneRows.clear();
    uint32_t lanes = 0;
    for (int dj = -rY; dj <= rY - 1; ++dj) {
      const uint8_t* brushRow = Brush.Row(HalfH + dj);
      auto lays = [&](int di) {
        return i64{di} * di + i64{dj} * dj <= wid2 && brushRow[4 * (HalfW + di) + 3] > 14;
      };
      int di0 = -rX, di1 = rX - 1;
      while (di0 <= di1 && !lays(di0)) ++di0;
      while (di1 >= di0 && !lays(di1)) --di1;
      if (di0 > di1) continue;
      LaneRows.push_back({dj, di0, lanes, static_cast<uint32_t>(di1 - di0 + 1)});
      lanes += static_cast<uint32_t>(di1 - di0 + 1);
    }
    // A lane's weight by the brush's alpha there.
    std::array<int16_t, 256> weightOf;
    for (int a = 0; a < 256; ++a) weightOf[a] = static_cast<int16_t>(fine ? a / t : a * 10 / 15);
    for (const LaneRow& row : LaneRows) {
      const uint8_t* bp = Brush.Row(HalfH + row.Dj) + 4 * (HalfW + row.Di0);
      const int dj2 = row.Dj * row.Dj;
      for (uint32_t m = 0; m < row.Count; ++m, bp += 4) {
        const uint32_t l = row.First + m;
        const int di = row.Di0 + static_cast<int>(m), a = bp[3];
        const bool valid = di * di + dj2 <= wid2 && a > 14;
        int mix[3] = {0, 0, 0};
        if (valid)
          for (int c = 0; c < 3; ++c) mix[c] = ((256 - a) * pc[c] + a * sc[c]) >> 8;
        MixB[l] = static_cast<int16_t>(mix[0]);
        MixG[l] = static_cast<int16_t>(mix[1]);
        MixR[l] = static_cast<int16_t>(mix[2]);
        // Far below any fade's reach: an invalid lane always fades to 0.
        Weight[l] = valid ? weightOf[a] : int16_t{-30000};
        Valid[l] = valid ? 1 : 0;
        for (int c = 0; c < 3; ++c) {
          Inv3[3 * l + c] = static_cast<uint16_t>(valid ? 255 - bp[2] : 0);
          Mix3[3 * l + c] = static_cast<uint16_t>(mix[c] << 8);
        }
      }
    }
    const TFadeRule rule{static_cast<int16_t>(calm), tinyStroke, smallStroke};
    for (i64 k = 1; k <= steps; ++k) {
      const i64 px = (x2 * k + (steps - k) * x1) / steps, py = (y2 * k + (steps - k) * y1) / steps;
      for (const LaneRow& row : LaneRows) {
        const i64 j = py + row.Dj;
        if (j < 0 || j > h - 1) continue;
        const i64 i0 = px + row.Di0;
        const i64 lo = std::max<i64>(0, -i0), hi = std::min<i64>(row.Count, w - i0);
        // A row with nothing to lay counts nothing: z stays as the last check saw it.
        if (lo >= hi) continue;
        const size_t at = row.First + static_cast<size_t>(lo);
        const int n = static_cast<int>(hi - lo);
        const uint8_t* ps = Src.Row(static_cast<int>(j)) + 3 * (i0 + lo);
        uint8_t* pd = Dst.Row(static_cast<int>(j)) + 3 * (i0 + lo);
        int painting = 0;
        const int conflicts = FadeRow(ps, &MixB[at], &MixG[at], &MixR[at], &Weight[at], &Valid[at], Fade.data(), n,
                                      rule, painting);
        if (level < 1700 && z + conflicts > limit) {
          // The limit falls inside this row: lay it up to the conflict that
          // passes the limit, exactly.
          for (int m = 0; m < n; ++m) {
            const size_t l = at + static_cast<size_t>(m);
            if (!Valid[l]) continue;
            const uint8_t* p = ps + 3 * m;
            const int delta = std::abs(p[0] - MixB[l]) + std::abs(p[1] - MixG[l]) + std::abs(p[2] - MixR[l]) + 1;
            if (delta >= 500 && ++z > limit) return true;
            brush3d_rows::BlendRowPlain(pd + 3 * m, Fade.data() + m, &Inv3[3 * l], &Mix3[3 * l], 1);
          }
        }
        z += conflicts;
        if (painting) BlendRow(pd, Fade.data(), &Inv3[3 * at], &Mix3[3 * at], n);
        if (z > limit) return true;
      }
    }
    return false;
  }
};

void RunBrush3D(bool final, Bitmap24& src, Bitmap24& dst, int s0, int s1, int s2, int s3, int s4, bool doubleSize,
                RenderHost& host, const TBrush3DStats* stats) {
  const bool preview = IsPreviewRender(host);
  RandSeed = 69006;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(src.Width(), src.Height());
  dst.Fill(clWhite);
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
  Brush3DRun run{final, s1, s2, q, b, doubleSize ? (final ? 3 : 2) : 1, src, dst, brush, stats};
  if (w >= 3 && h >= 3) {
    int m = 0, completed = 0;
    for (int level = first; level >= q; --level) {
      if (level <= 1570) {
        m = (1600 - level) / 40;
        if (q + 500 >= level) m *= 3;
      }
      for (int sweep = 0; sweep < sweeps; ++sweep) {
        if (level % 2 == 0) {
          if (host.AbortRendering()) {
            host.ShowProgress(101, 100, 1, 1);
            return;
          }
          completed = 0;
          const int dabs = std::max(s1 * m / 40, 0);
          for (int d = 0; d <= dabs; ++d) {
            const bool ended = run.Dab(level);
            ++completed;
            host.ProcessMessages();
            if (ended) break;
          }
        }
        if ((level + completed) % (35 - level / 120) == 0) {
          if (preview) {
            run.ShowChange(host);
            PreviewProgressLine(host, (1850 - level) * 200 / 1850);
          } else {
            host.RepaintResultPane();
            host.ProcessMessages();
            host.ShowProgress(1850 - level, 1850 - q, 1, 1);
          }
        }
      }
    }
  }
  for (int i = 0; i < 3; ++i) Sharpen3x3(dst);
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
  Bitmap24 in(source);
  const auto& s = params.SliderValues;
  host.ShowProgress(0, 100, 1, 1);
  ApplyPainting10(in, result, s[0], s[1], s[2], s[3], s[4], params.DoubleBrushSize3D, host);
  ApplyFinishingOptions(result, result, params, host);
  host.ShowProgress(101, 100, 1, 1);
}

void PreviewBrush3DPainting(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                            RenderHost& host) {
  Bitmap24 t(source);
  Bitmap24 e(source);
  const auto& s = params.SliderValues;
  ApplyBrush3DPainting(t, e, s[0], s[1], s[2], s[3], s[4], params.DoubleBrushSize3D, host);
  ApplyFinishingOptions(e, crop, params, host);
}

void PatchBrush3DPainting(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 p(patch);
  const auto& s = params.SliderValues;
  ApplyBrush3DPainting(p, out, s[0], s[1], s[2], s[3], s[4], params.DoubleBrushSize3D, host);
  ApplyFinishingOptions(out, out, params, host);
}
