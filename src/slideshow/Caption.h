#pragma once

#include <string>
#include <vector>

#include <QString>

#include "gfx/Bitmap32.h"
#include "package/format/Records.h"

namespace slideshow {

// Draws slide item `index`'s caption onto frame with its font, colours, box, anchor,
// offsets, line mode and shadow. Nothing for a negative or unknown index or an empty
// caption text.
void DrawSlideCaption(int index, const std::vector<package::SlideItemRecord>& items,
                      gfx::Bitmap32& frame);

}  // namespace slideshow
