#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"
#include "slideshow/PictureSource.h"

namespace slideshow {

// A decoded picture and the size it has in its file. image may be smaller than
// original_size (decoded reduced): place the picture by original_size and
// stretch image into the placed rectangle, so the viewer sees the same picture.
struct LoadedPicture {
  QImage image;
  QSize original_size;
  // The slide loader hands a JPEG over as an opaque bitmap here instead, image null:
  // decoded straight into the layout slides are drawn from, nothing left to convert.
  gfx::Bitmap32 pixels;
};

// The reduction 1, 2, 4 or 8 for a w x h picture that is never shown larger than
// max_w x max_h: the largest one whose decode, ceil(w / d) x ceil(h / d), still keeps each
// side at least min(own side, box side). That covers every way a picture is scaled down
// into the box: fitted (aspect kept) and stretched. A box side <= 0 asks for full size.
int ReductionFor(int w, int h, int max_w, int max_h);

// The same rule in eighths, for decoders that scale by M/8 (libjpeg-turbo): the smallest M
// in 1..8 whose decode, ceil(w * M / 8) x ceil(h * M / 8), keeps each side at least
// min(own side, box side). Finer than the halvings: a 24 MP photo for a 3840x2160 box is
// decoded at 6/8 (54 MB) instead of whole (96 MB).
int EighthsFor(int w, int h, int max_w, int max_h);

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

// A slide loader bound to the window's size: decodes as small as the mode allows. JPEG
// files come out in LoadedPicture::pixels, turned by their EXIF orientation, with the
// pixels LoadPicture gives; other formats as from LoadPicture.
SlidePictureLoadFn MakeSlidePictureLoader(int window_w, int window_h);

// Part of a picture decoded at its own scale: what the unscaled sizing modes need when a
// large photo is mostly off screen.
struct PicturePart {
  QSize own_size;        // the whole picture's size
  gfx::Rect rect;        // where pixels lie within the whole picture
  gfx::Bitmap32 pixels;  // rect's size, opaque
};

// Given a picture's own size, the rectangle of it (in its own pixels) that is needed.
using PartChooser = std::function<gfx::Rect(QSize own_size)>;

// Decodes the chosen part of the picture at path (clipped to it) into *out. False when
// the file cannot be decoded in parts, or not at all; the caller then loads it whole.
using PicturePartLoadFn =
    std::function<bool(const std::string& path, const PartChooser& choose, PicturePart* out)>;

// The part loader for slides: JPEG files stored upright only (other formats, and JPEGs
// that their EXIF orientation turns, are loaded whole).
PicturePartLoadFn MakeSlidePartLoader();

// The same decoders at full size, as a PictureLoadFn (masks, logo, background).
std::optional<QImage> LoadFullPicture(const std::string& path);

}  // namespace slideshow
