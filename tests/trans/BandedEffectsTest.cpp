// The whole-frame effects split their blends and stretches over the row-band pool; every
// frame must come out exactly as one thread draws it.
#include <gtest/gtest.h>

#include <random>

#include "gfx/RowBands.h"
#include "trans/EffectHarness.h"

namespace trans {
namespace {

using effect_harness::EffectRun;
using effect_harness::Options;
using effect_harness::RunEffect;

gfx::Bitmap32 Noise(int w, int h, uint32_t seed) {
  gfx::Bitmap32 b(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, rng());
  return b;
}

// Restores the pool's settings; splits even a one-row frame.
class BandedEffects : public ::testing::Test {
 protected:
  BandedEffects() { gfx::SetMinBandPixels(0); }
  ~BandedEffects() override {
    gfx::SetRowBands(saved_bands_);
    gfx::SetMinBandPixels(saved_min_);
  }
  const int saved_bands_ = gfx::RowBands();
  const size_t saved_min_ = gfx::MinBandPixels();
};

TEST_F(BandedEffects, FramesEqualWhatOneThreadDraws) {
  const struct { int w, h; } kSizes[] = {{1, 9}, {9, 1}, {7, 5}, {13, 11}, {2, 2}};
  // Crossfade, fade to black, zoom in, zoom door, quattro zoom.
  const int kEffects[] = {115, 116, 103, 112, 114};
  for (const auto& size : kSizes) {
    const gfx::Bitmap32 from = Noise(size.w, size.h, 1);
    gfx::Bitmap32 to = Noise(size.w, size.h, 2);
    for (const bool linear : {false, true}) {
      to.SetFilter(linear ? gfx::StretchFilter::kLinear : gfx::StretchFilter::kNearest);
      for (const int effect : kEffects) {
        for (const int last : {1, 4, 9}) {
          SCOPED_TRACE(::testing::Message()
                       << size.w << "x" << size.h << ", effect " << effect
                       << (linear ? ", linear" : ", nearest") << ", stopped at frame " << last);
          Options opt;
          opt.from = &from;
          opt.to = &to;
          opt.abort_at_frame = last;
          opt.no_final_copy = true;
          gfx::SetRowBands(1);
          const EffectRun one = RunEffect(effect, size.w, size.h, 40, opt);
          for (const int bands : {2, 3, 4}) {
            gfx::SetRowBands(bands);
            const EffectRun banded = RunEffect(effect, size.w, size.h, 40, opt);
            ASSERT_EQ(banded.frames, one.frames) << bands << " bands";
            ASSERT_EQ(effect_harness::DifferingPixels(banded.image, one.image), 0)
                << bands << " bands";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace trans
