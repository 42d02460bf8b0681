#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include "base/Result.h"
#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

class QPainter;
class QPixmap;

namespace gfx {

// The bridge between Bitmap32 and Qt's painting: a bitmap lends its pixels to a QPainter
// (loaded pictures, rectangles, text), takes pixels from pictures and other paint
// devices, and gives them back. Main thread for anything that touches fonts or pixmaps;
// the pure pixel calls work on any thread.

// A QImage (Format_ARGB32) over the bitmap's own memory: painting on it changes the
// bitmap. Valid until the bitmap is resized or destroyed; null for an empty bitmap.
QImage ImageView(Bitmap32& bitmap);
// Read-only view; writing to the returned image detaches it instead of changing bitmap.
QImage ConstImageView(const Bitmap32& bitmap);
// A deep copy of the pixels as a QImage (Format_ARGB32).
QImage ToImage(const Bitmap32& bitmap);

// Takes size and pixels from a picture. Pictures with an alpha channel keep it; all
// others become opaque (alpha 255). A null image gives an empty bitmap.
void AssignFromImage(Bitmap32& bitmap, const QImage& image);
void AssignFromPixmap(Bitmap32& bitmap, const QPixmap& pixmap);
// The picture drawn onto a transparent bitmap of its size: each colour weighted by its
// pixel's opacity (rounded), the alpha kept. A fully transparent pixel becomes black
// whatever colour the file stores under it. Pictures without alpha come out opaque.
void AssignDrawnOnTransparent(Bitmap32& bitmap, const QImage& image);

// Loads a picture file (bitmap files and every format Qt reads), keeping a 32-bit alpha
// channel. On failure says why and leaves bitmap unchanged.
base::Status LoadBitmapFile(Bitmap32& bitmap, const QString& path);

// Anti-aliased text with its top-left at (x, y) in a 32-bit colour whose alpha sets the
// text's opacity. Draws over what is there; the bitmap's draw settings do not apply.
void RenderText(Bitmap32& bitmap, int x, int y, const QString& text, Pixel color,
                const QFont& font);
// Width and height the text takes in that font (several lines when it holds line breaks).
QSize TextExtent(const QFont& font, const QString& text);

// Block copy of src_rect of a picture into the bitmap with its top-left at (x, y), the
// pixels taken as they are (a copy from a device context). Clipped on both sides.
void CopyFromImage(Bitmap32& bitmap, int x, int y, const QImage& image, const Rect& src_rect);
// Copies the bitmap into the image at (0, 0), clipped to the image, replacing what is there:
// a plain pixel copy for images in the bitmap's layout (RGB32 gets alpha 255).
void CopyToImage(const Bitmap32& bitmap, QImage& image);
// Copies the whole bitmap onto a paint device at (x, y), replacing what is there.
void CopyToPainter(const Bitmap32& bitmap, QPainter& painter, int x, int y);

}  // namespace gfx
