#pragma once

#include <cstddef>
#include <string>

#include <QSize>

#include "base/Result.h"
#include "slideshow/PictureLoader.h"

namespace slideshow {

// True when head, the first bytes of a file, opens a JPEG stream (the start-of-image
// marker, which libjpeg requires at the very start).
bool LooksLikeJpeg(const unsigned char* head, size_t size);

// Decodes a JPEG file with libjpeg-turbo, reduced while decoding to
// EighthsFor(w, h, max_w, max_h) eighths. Colour, greyscale and CMYK/YCCK pictures (stored
// inverted, as Adobe's programs write them) come out as QImage::Format_RGB32.
// An error for a missing, truncated or corrupt file and for a decode larger than Qt's image
// allocation limit. Any thread.
base::Result<LoadedPicture> DecodeJpegFile(const std::string& path, int max_w, int max_h);

// The same decode straight into *out, opaque (alpha 255), in the layout slides are drawn
// from: no image to convert. *own gets the picture's own size. An error as for
// DecodeJpegFile, with *out left empty. Any thread.
base::Status DecodeJpegBitmap(const std::string& path, int max_w, int max_h, QSize* own,
                              gfx::Bitmap32* out);

// Decodes only the part of a JPEG file that choose(own size) asks for (clipped to the
// picture), at full size, straight into out->pixels: the rows above it are skipped without
// being made into pixels, and libjpeg leaves out the block columns beside it. The pixels
// are exactly those of the whole decode. The rows below are read too, so a file damaged
// anywhere fails as its whole decode does. An error for a file that is not a readable
// JPEG, an empty part, or one beyond Qt's image allocation limit. Any thread.
base::Status DecodeJpegPart(const std::string& path, const PartChooser& choose, PicturePart* out);

}  // namespace slideshow
