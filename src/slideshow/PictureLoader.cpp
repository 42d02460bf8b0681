#include "slideshow/PictureLoader.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include <QFileInfo>
#include <QImageReader>

#include "gfx/WholePictureReader.h"
#include "slideshow/ExifOrientation.h"
#include "slideshow/JpegDecoder.h"
#include "slideshow/OrientImage.h"

namespace slideshow {
namespace {

int CeilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }

// Qt's readers: format by the extension first, by the content when that fails. Large
// pictures are read at the reduced size under the same rule as JPEG; the handlers that
// cannot scale while decoding scale smoothly after.
std::optional<LoadedPicture> LoadWithQt(const std::string& path, int max_w, int max_h) {
  const QString file = QString::fromStdString(path);
  gfx::WholePictureReader whole(file, QFileInfo(file).suffix().toLatin1());
  QImageReader& reader = whole.Reader();
  const QSize own = reader.size();
  bool scaled = false;
  if (own.isValid() && !own.isEmpty()) {
    const int d = ReductionFor(own.width(), own.height(), max_w, max_h);
    if (d > 1) {
      reader.setScaledSize(QSize(CeilDiv(own.width(), d), CeilDiv(own.height(), d)));
      scaled = true;
    }
  }
  base::Result<QImage> image = whole.Read();
  if (!image.ok()) return std::nullopt;
  const QSize original = scaled ? own : image->size();
  return LoadedPicture{std::move(image.value()), original, {}};
}

// A JPEG shown the way its EXIF orientation says. A picture turned on its side fills the
// box with its sides swapped, so the reduction is chosen against the swapped box.
std::optional<LoadedPicture> DecodeOrientedJpeg(const std::string& path, int max_w, int max_h) {
  const int orientation = ReadExifOrientation(path);
  const bool swap = SwapsSides(orientation);
  base::Result<LoadedPicture> picture =
      swap ? DecodeJpegFile(path, max_h, max_w) : DecodeJpegFile(path, max_w, max_h);
  if (!picture.ok()) return std::nullopt;
  if (orientation == 1) return std::move(picture.value());
  picture->image = OrientImage(picture->image, orientation);
  if (swap) picture->original_size.transpose();
  return std::move(picture.value());
}

// The same straight into a bitmap, for slides.
std::optional<LoadedPicture> DecodeOrientedJpegBitmap(const std::string& path, int max_w,
                                                      int max_h) {
  const int orientation = ReadExifOrientation(path);
  const bool swap = SwapsSides(orientation);
  LoadedPicture picture;
  const base::Status decoded =
      swap ? DecodeJpegBitmap(path, max_h, max_w, &picture.original_size, &picture.pixels)
           : DecodeJpegBitmap(path, max_w, max_h, &picture.original_size, &picture.pixels);
  if (!decoded.ok()) return std::nullopt;
  if (orientation == 1) return picture;
  try {
    OrientBitmap(picture.pixels, orientation);
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // no room for the turned copy
  }
  if (swap) picture.original_size.transpose();
  return picture;
}

// Whether the file's content is a JPEG stream: a renamed file still reaches the decoder
// that can read it.
bool HoldsJpeg(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) return false;
  unsigned char head[2] = {0, 0};
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return LooksLikeJpeg(head, got);
}

}  // namespace

int ReductionFor(int w, int h, int max_w, int max_h) {
  if (w <= 0 || h <= 0 || max_w <= 0 || max_h <= 0) return 1;
  const int need_w = std::min(w, max_w);
  const int need_h = std::min(h, max_h);
  for (int d : {8, 4, 2}) {
    if (CeilDiv(w, d) >= need_w && CeilDiv(h, d) >= need_h) return d;
  }
  return 1;
}

int EighthsFor(int w, int h, int max_w, int max_h) {
  if (w <= 0 || h <= 0 || max_w <= 0 || max_h <= 0) return 8;
  const int need_w = std::min(w, max_w);
  const int need_h = std::min(h, max_h);
  for (int m = 1; m < 8; ++m) {
    // JPEG sides are below 65536, so w * m stays far inside an int.
    if (CeilDiv(w * m, 8) >= need_w && CeilDiv(h * m, 8) >= need_h) return m;
  }
  return 8;
}

std::optional<LoadedPicture> LoadPicture(const std::string& path, int max_w, int max_h) {
  if (HoldsJpeg(path)) return DecodeOrientedJpeg(path, max_w, max_h);
  return LoadWithQt(path, max_w, max_h);
}

QSize DisplayBoxForMode(int mode, int window_w, int window_h) {
  if (mode == 2 || mode == 3) return QSize();
  return QSize(window_w, window_h);
}

SlidePictureLoadFn MakeSlidePictureLoader(int window_w, int window_h) {
  return [window_w, window_h](const std::string& path, int mode) {
    const QSize box = DisplayBoxForMode(mode, window_w, window_h);
    if (HoldsJpeg(path)) return DecodeOrientedJpegBitmap(path, box.width(), box.height());
    return LoadWithQt(path, box.width(), box.height());
  };
}

PicturePartLoadFn MakeSlidePartLoader() {
  return [](const std::string& path, const PartChooser& choose, PicturePart* out) {
    // A picture turned by its EXIF orientation is decoded whole and turned after: the part
    // on screen is then not the part the stored rows hold.
    if (ReadExifOrientation(path) != 1) return false;
    return DecodeJpegPart(path, choose, out).ok();
  };
}

std::optional<QImage> LoadFullPicture(const std::string& path) {
  std::optional<LoadedPicture> picture = LoadPicture(path, 0, 0);
  if (!picture) return std::nullopt;
  return std::move(picture->image);
}

}  // namespace slideshow
