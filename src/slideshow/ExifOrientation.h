#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace slideshow {

// The EXIF orientation of a JPEG stream (1-8: how the stored pixels must be turned to show
// the picture as the camera meant), from the TIFF tag 0x0112 of the first IFD of its APP1
// "Exif" segment. 1 (as stored) when there is none or it is damaged.
int ExifOrientationOf(const uint8_t* data, size_t size);

// The same for a file; reads only the segments before the image data.
int ReadExifOrientation(const std::string& path);

// Orientations 5-8 swap width and height.
inline bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace slideshow
