#pragma once

#include "gfx/Bitmap32.h"

namespace config {

// The two pictures the effect preview alternates between, painted here rather than
// shipped as files: a blue sky with white clouds, and an orange sunset over water with a
// wooded shore. Both are opaque and kPreviewWidth x kPreviewHeight. Main thread (they
// are painted with QPainter).
inline constexpr int kPreviewWidth = 119;
inline constexpr int kPreviewHeight = 95;

gfx::Bitmap32 PaintCloudySky();
gfx::Bitmap32 PaintSunsetOverWater();

}  // namespace config
