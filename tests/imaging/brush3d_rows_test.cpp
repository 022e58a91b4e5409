#include "imaging/effects/brush3d_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/core/resample_rows.h"

namespace {

using namespace brush3d_rows;

// Each build of the row arithmetic against the plain one; the vector build
// only where the processor runs it.
std::vector<std::pair<FadeRowFn, BlendRowFn>> VectorBuilds() {
  std::vector<std::pair<FadeRowFn, BlendRowFn>> builds;
#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
  if (resample_rows::HasAvx2()) builds.emplace_back(FadeRowAvx2, BlendRowAvx2);
#endif
  builds.emplace_back(WidestFadeRow(), WidestBlendRow());
  return builds;
}

uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// A row of lanes as a dab lays them, with the vector builds' spare room;
// the pixels under them sit in an exactly sized block, so a read or write
// past the row's end shows under the address sanitizer.
struct Lanes {
  explicit Lanes(int n) : N(n) {
    for (auto* v : {&MixB, &MixG, &MixR, &Weight, &Valid}) v->assign(n + LanePadding, 0);
    Inv3.assign(3 * (n + LanePadding), 0);
    Mix3.assign(3 * (n + LanePadding), 0);
  }
  void Set(int k, int b, int g, int r, int weight, bool valid, int inv) {
    MixB[k] = static_cast<int16_t>(b);
    MixG[k] = static_cast<int16_t>(g);
    MixR[k] = static_cast<int16_t>(r);
    Weight[k] = static_cast<int16_t>(valid ? weight : -30000);
    Valid[k] = valid ? 1 : 0;
    for (int c = 0; c < 3; ++c) {
      Inv3[3 * k + c] = static_cast<uint16_t>(inv);
      Mix3[3 * k + c] = static_cast<uint16_t>((c == 0 ? b : c == 1 ? g : r) << 8);
    }
  }
  int N;
  std::vector<int16_t> MixB, MixG, MixR, Weight, Valid;
  std::vector<uint16_t> Inv3, Mix3;
};

struct Outcome {
  int Conflicts, Painting;
  std::vector<int16_t> Fade;
  std::vector<uint8_t> Pixels;
};

Outcome LayRow(FadeRowFn fadeRow, BlendRowFn blendRow, const Lanes& lanes, const std::vector<uint8_t>& src,
               const std::vector<uint8_t>& canvas, TFadeRule rule) {
  Outcome o;
  o.Fade.assign(lanes.N + LanePadding, -1);
  std::vector<uint8_t> pixels(canvas);
  o.Conflicts = fadeRow(src.data(), lanes.MixB.data(), lanes.MixG.data(), lanes.MixR.data(), lanes.Weight.data(),
                        lanes.Valid.data(), o.Fade.data(), lanes.N, rule, o.Painting);
  o.Painting = o.Painting != 0;
  blendRow(pixels.data(), o.Fade.data(), lanes.Inv3.data(), lanes.Mix3.data(), lanes.N);
  o.Fade.resize(lanes.N);
  o.Pixels = pixels;
  return o;
}

void ExpectSame(const Outcome& fast, const Outcome& plain, const char* what, int n) {
  EXPECT_EQ(fast.Conflicts, plain.Conflicts) << what << " n " << n;
  EXPECT_EQ(fast.Painting, plain.Painting) << what << " n " << n;
  EXPECT_EQ(fast.Fade, plain.Fade) << what << " n " << n;
  EXPECT_EQ(fast.Pixels, plain.Pixels) << what << " n " << n;
}

const TFadeRule Rules[] = {{40, false, false}, {1, false, false}, {300, false, true}, {7, true, false}};

// Random rows of every length a dab lays (up to the brush's width) and
// past it: conflicts, fades, painting and the laid bytes all agree, also
// where no lane lays anything.
TEST(Brush3DRows, VectorBuildsLayTheSameAsThePlainOne) {
  uint32_t seed = 99;
  for (auto [fadeRow, blendRow] : VectorBuilds())
    for (int n = 0; n <= 100; ++n)
      for (const TFadeRule& rule : Rules)
        for (int round = 0; round < 4; ++round) {
          Lanes lanes(n);
          std::vector<uint8_t> src(3 * n), canvas(3 * n);
          for (auto& b : src) b = static_cast<uint8_t>(Next(seed));
          for (auto& b : canvas) b = static_cast<uint8_t>(Next(seed));
          for (int k = 0; k < n; ++k) {
            // Round 1 lays nothing (weights below every fade); round 2 has
            // paint far from the pixels, so many conflicts.
            const bool farOff = round == 2;
            const int b = farOff ? 255 - src[3 * k] / 8 : static_cast<int>(Next(seed) % 256);
            const int g = farOff ? 255 - src[3 * k + 1] / 8 : static_cast<int>(Next(seed) % 256);
            const int r = farOff ? 255 - src[3 * k + 2] / 8 : static_cast<int>(Next(seed) % 256);
            const int weight = round == 1 ? static_cast<int>(Next(seed) % 5) : static_cast<int>(Next(seed) % 700);
            lanes.Set(k, b, g, r, weight, Next(seed) % 5 != 0, static_cast<int>(Next(seed) % 256));
          }
          ExpectSame(LayRow(fadeRow, blendRow, lanes, src, canvas, rule),
                     LayRow(FadeRowPlain, BlendRowPlain, lanes, src, canvas, rule), "random", n);
        }
}

// The count of conflicts alone, in every build, is the fading row's count,
// on rows of every length with few conflicts and with many.
TEST(Brush3DRows, ConflictCountsAreTheFadingRowsCounts) {
  std::vector<ConflictRowFn> builds = {ConflictRowPlain, WidestConflictRow()};
#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
  if (resample_rows::HasAvx2()) builds.push_back(ConflictRowAvx2);
#endif
  uint32_t seed = 7;
  for (ConflictRowFn conflictRow : builds)
    for (int n = 0; n <= 100; ++n)
      for (int round = 0; round < 3; ++round) {
        // Round 1 has paint near the pixels, round 2 white paint on dark
        // pixels, every lane valid and in conflict.
        Lanes lanes(n);
        std::vector<uint8_t> src(3 * n);
        for (auto& b : src) b = static_cast<uint8_t>(round == 2 ? Next(seed) % 40 : Next(seed));
        for (int k = 0; k < n; ++k) {
          auto paint = [&](int c) {
            return round == 2 ? 255 : round == 1 ? src[3 * k + c] / 2 + 60 : static_cast<int>(Next(seed) % 256);
          };
          lanes.Set(k, paint(0), paint(1), paint(2), 100, round == 2 || Next(seed) % 5 != 0, 0);
        }
        std::vector<int16_t> fade(n + LanePadding);
        int painting = 0;
        const int expected = FadeRowPlain(src.data(), lanes.MixB.data(), lanes.MixG.data(), lanes.MixR.data(),
                                          lanes.Weight.data(), lanes.Valid.data(), fade.data(), n, Rules[0], painting);
        EXPECT_EQ(conflictRow(src.data(), lanes.MixB.data(), lanes.MixG.data(), lanes.MixR.data(), lanes.Valid.data(), n),
                  expected)
            << "n " << n << " round " << round;
        if (round == 2) {
          EXPECT_EQ(expected, n);
        }
      }
}

// Every delta a pixel can have (1 .. 766), with a weight that leaves each
// lane's fade inside 5 .. 255, so any slip in the division shows; and the
// extreme paints on the extreme bytes.
TEST(Brush3DRows, EveryDeltaFadesExactly) {
  for (auto [fadeRow, blendRow] : VectorBuilds())
    for (const TFadeRule& rule : Rules) {
      const int n = 94;
      for (int first = 1; first <= 766; first += n) {
        Lanes lanes(n);
        std::vector<uint8_t> src(3 * n, 255), canvas(3 * n);
        std::vector<int> expected(n);
        for (int k = 0; k < n; ++k) {
          const int delta = std::min(first + k, 766), off = delta - 1;
          const int b = 255 - std::min(off, 255), g = 255 - std::min(std::max(off - 255, 0), 255),
                    r = 255 - std::max(off - 510, 0);
          const int calm = rule.CalmAlways ? 1000 : rule.Calm;
          const int q = rule.Small ? delta * 10 / 22 : delta < calm ? delta * 10 / 18 : delta * 10 / 12;
          lanes.Set(k, b, g, r, q + 5 + k * 250 / n, true, k % 2 ? 255 : 0);
          expected[k] = 5 + k * 250 / n;
          canvas[3 * k] = 0;
          canvas[3 * k + 1] = 255;
          canvas[3 * k + 2] = static_cast<uint8_t>(k);
        }
        const Outcome fast = LayRow(fadeRow, blendRow, lanes, src, canvas, rule);
        ExpectSame(fast, LayRow(FadeRowPlain, BlendRowPlain, lanes, src, canvas, rule), "deltas", first);
        for (int k = 0; k < n; ++k) EXPECT_EQ(fast.Fade[k], expected[k]) << "delta " << first + k;
      }
    }
}

}  // namespace
