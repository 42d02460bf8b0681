#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>

#include "slideshow/PictureSource.h"

namespace slideshow {

// A decoded picture and the size it has in its file. image may be smaller than
// original_size (decoded at 1/2, 1/4 or 1/8): place the picture by original_size and
// stretch image into the placed rectangle, so the viewer sees the same picture.
struct LoadedPicture {
  QImage image;
  QSize original_size;
};

// The reduction 1, 2, 4 or 8 for a w x h picture that is never shown larger than
// max_w x max_h: the largest one whose decode, ceil(w / d) x ceil(h / d), still keeps each
// side at least min(own side, box side). That covers every way a picture is scaled down
// into the box: fitted (aspect kept) and stretched. A box side <= 0 asks for full size.
int ReductionFor(int w, int h, int max_w, int max_h);

// Loads a picture file. JPEG streams (recognised by their content, whatever the
// extension) go through libjpeg-turbo, which reduces while decoding; every other format
// through Qt's image readers, format by the extension first and by the content after.
// max_w x max_h as for ReductionFor (<= 0: full size). A JPEG comes out turned as its EXIF
// orientation says (original_size too), at full and at reduced size. nullopt when the file
// is missing, truncated, corrupt, of an unknown format or too large to hold in memory.
std::optional<LoadedPicture> LoadPicture(const std::string& path, int max_w, int max_h);

// The box a slide picture in sizing mode `mode` can be shown within on a
// window_w x window_h frame: the window for the modes that scale pictures down (0, 1, 4,
// 5 and unknown codes, which fit), and an empty size, full size, for the unscaled modes 2
// and 3, where a reduced decode would show up blurred.
QSize DisplayBoxForMode(int mode, int window_w, int window_h);

// Loads a slide picture shown in sizing mode `mode` on the window the loader is bound to.
using SlidePictureLoadFn =
    std::function<std::optional<LoadedPicture>(const std::string& path, int mode)>;

// A slide loader bound to the window's size: decodes as small as the mode allows.
SlidePictureLoadFn MakeSlidePictureLoader(int window_w, int window_h);

// The same decoders at full size, as a PictureLoadFn (masks, logo, background).
std::optional<QImage> LoadFullPicture(const std::string& path);

}  // namespace slideshow
