#pragma once

#include <cstdint>

#include "gfx/Bitmap32.h"

namespace slideshow::testing {

// The gradient drawn the slow, obvious way: every band of every style painted in order,
// one shape over the other, each shape tested pixel by pixel. The fast renderer must give
// exactly this picture.
gfx::Bitmap32 ReferenceGradient(uint8_t style, int32_t start_color, int32_t end_color, int width,
                                int height);

}  // namespace slideshow::testing
