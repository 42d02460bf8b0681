#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "slideshow/PictureLoader.h"

namespace slideshow {

// True when head, the first bytes of a file, opens a JPEG stream (the start-of-image
// marker, which libjpeg requires at the very start).
bool LooksLikeJpeg(const unsigned char* head, size_t size);

// Decodes a JPEG file with libjpeg-turbo, reduced while decoding by
// ReductionFor(w, h, max_w, max_h). Colour, greyscale and CMYK/YCCK pictures (stored
// inverted, as Adobe's programs write them) come out as QImage::Format_RGB32.
// nullopt, with the reason in *error, for a missing, truncated or corrupt file and for a
// decode larger than Qt's image allocation limit. Any thread.
std::optional<LoadedPicture> DecodeJpegFile(const std::string& path, int max_w, int max_h,
                                            std::string* error = nullptr);

}  // namespace slideshow
