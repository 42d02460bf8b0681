#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <memory>
#include <string>

#include "base/Result.h"

namespace gfx {

// Qt's image readers hand back pictures they could not finish. The BMP reader stops at the
// end of a short file and reports success with the remaining rows never written (memory
// that was never the file's, different on every run); the GIF and JPEG readers report
// success for a picture cut short; the others say they failed but still return the
// half-filled image. This reader accepts a picture only when its decoder finished it.
//
// How it knows: the file is read through a device that notes what the decoder asked for.
// The BMP reader asks for exactly the bytes a row needs, so any short read means rows are
// missing; the GIF and JPEG readers read ahead in blocks, and ask again at the end of the
// data only when the picture is not complete. Every other reader's own verdict counts.
// A bitmap's pixels that a run-length picture skips come out as colour 0, the same on
// every run, instead of whatever the memory held. Main thread, or any thread for pictures
// without fonts.
class WholePictureReader {
 public:
  // Reads the file at path; `format` is the reader's first guess (the file's extension),
  // the content decides.
  explicit WholePictureReader(const QString& path, const QByteArray& format = {});
  // Reads pictures from bytes in memory, which must outlive the reader.
  WholePictureReader(const QByteArray* bytes, const QByteArray& format);
  ~WholePictureReader();
  WholePictureReader(const WholePictureReader&) = delete;
  WholePictureReader& operator=(const WholePictureReader&) = delete;

  // For size, scaled size, frame count, delays and the like before and between reads.
  QImageReader& Reader() { return reader_; }

  // The next picture (never a null image), or why not: the file cannot be read or its
  // decoder did not finish the picture.
  base::Result<QImage> Read();

 private:
  class WatchedDevice;
  enum class Watch { kVerdict, kShortRead, kReadAtEnd };
  void Start(const QByteArray& format);

  std::unique_ptr<WatchedDevice> device_;
  QImageReader reader_;
  Watch watch_ = Watch::kVerdict;
  bool bitmap_ = false;
};

// One picture file read whole, or why not.
base::Result<QImage> ReadWholePicture(const QString& path, const QByteArray& format = {});
// The same for a file name in the file system's encoding, the content deciding the format.
base::Result<QImage> ReadWholePictureFile(const std::string& file);

}  // namespace gfx
