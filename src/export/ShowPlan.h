#pragma once

// What an export plays, decided before the first frame: the slides in show order with the
// effect, step count and interval of each, so the length is known for the progress line
// and a seed repeats a run exactly.

#include <cstdint>
#include <string>
#include <vector>

#include "package/Settings.h"
#include "package/format/Records.h"

namespace showexport {

// Milliseconds a transition step lasts on screen (the engine's frame delay).
inline constexpr int kStepMs = 9;

struct PlannedSlide {
  int item = 0;         // index into the package's slide table
  int effect = 0;       // 0: shown at once
  int steps = 0;        // the engine's step count for the frame width and speed
  int interval_ms = 0;  // the slide timer after the transition
};

struct PlanOptions {
  int width = 0;             // the frame width, which sets the step count
  int loops = 1;             // passes through the slides
  bool skip_movies = false;  // leave Flash movies out
};

// The slides of `loops` passes: the sequencer's order (with the opening slide and the
// effect list's clearing), each slide's effect drawn from its list, steps from its speed.
// Flash movies are left out with skip_movies (otherwise they stay in and the caller refuses
// them). Draws from trans::Random, so seed it first.
std::vector<PlannedSlide> PlanShow(const package::PackageData& data,
                                   const package::SaverSettings& settings,
                                   const PlanOptions& options);

// The planned length in milliseconds: each transition's steps and each interval.
int64_t PlannedLengthMs(const std::vector<PlannedSlide>& plan);

}  // namespace showexport
