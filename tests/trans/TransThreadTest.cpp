#include "trans/TransThread.h"

#include <gtest/gtest.h>

#include "trans/Catalogue.h"
#include "trans/EffectHarness.h"

namespace trans {
namespace {

using effect_harness::EffectRun;
using effect_harness::RunEffect;

// A worker takes over the frames of the one before it. Whatever that one left in them
// (pixels, a blend mode, another size), every effect must play as on fresh frames: here
// once after a transition of another size, which needs new frames, and once right after
// Fade Unfold From Left, which leaves Scratch blending and OldFrame's alpha changed.
TEST(TTransThread, FramesKeptFromTheLastTransitionChangeNoEffect) {
  constexpr int kW = 24, kH = 16, kSteps = 8;
  Engine engine(effect_harness::DirectSync());
  effect_harness::Options on_engine;
  on_engine.engine = &engine;
  for (int effect = 1; effect <= kEffectCount; ++effect) {
    SCOPED_TRACE(::testing::Message() << "effect " << effect);
    RunEffect(115, 2 * kW + 1, kH - 3, kSteps, on_engine);
    const EffectRun fresh = RunEffect(effect, kW, kH, kSteps);
    RunEffect(117, kW, kH, kSteps, on_engine);
    const EffectRun reused = RunEffect(effect, kW, kH, kSteps, on_engine);
    ASSERT_EQ(reused.frames, fresh.frames);
    ASSERT_EQ(effect_harness::DifferingPixels(reused.image_before_final, fresh.image_before_final),
              0);
  }
}

}  // namespace
}  // namespace trans
