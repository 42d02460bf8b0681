#pragma once

#include <string>
#include <vector>

#include <QString>

#include "gfx/Bitmap32.h"
#include "package/format/Records.h"

namespace slideshow {

// Package text as shown on screen: UTF-8 when it is valid UTF-8, otherwise Latin-1, so
// captions written by older tools in an 8-bit code page still show their accents.
QString PackageText(const std::string& bytes);

// Draws slide item `index`'s caption onto frame with its font, colours, box, anchor,
// offsets, line mode and shadow. Nothing for a negative or unknown index or an empty
// caption text.
void DrawSlideCaption(int index, const std::vector<package::SlideItemRecord>& items,
                      gfx::Bitmap32& frame);

}  // namespace slideshow
