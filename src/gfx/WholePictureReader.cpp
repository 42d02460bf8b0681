#include "gfx/WholePictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>

namespace gfx {

// A read-only view of a file or of bytes in memory that remembers whether the decoder
// asked for bytes the data does not hold. Unbuffered, so every request is the decoder's
// own and not a read-ahead of Qt's device layer.
class WholePictureReader::WatchedDevice : public QIODevice {
 public:
  explicit WatchedDevice(std::unique_ptr<QIODevice> inner) : inner_(std::move(inner)) {}

  bool OpenForReading() {
    if (!inner_->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  QString InnerError() const { return inner_->errorString(); }
  QByteArray Head(qint64 length) { return inner_->peek(length); }

  void ResetWatch() {
    short_read_ = false;
    read_at_end_ = false;
  }
  bool ShortRead() const { return short_read_; }
  bool ReadAtEnd() const { return read_at_end_; }

  bool isSequential() const override { return false; }
  qint64 size() const override { return inner_->size(); }
  bool seek(qint64 position) override {
    return QIODevice::seek(position) && inner_->seek(position);
  }

 protected:
  qint64 readData(char* data, qint64 max_length) override {
    const qint64 got = inner_->read(data, max_length);
    if (got < max_length) short_read_ = true;
    if (got <= 0 && max_length > 0) read_at_end_ = true;
    return got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::unique_ptr<QIODevice> inner_;
  bool short_read_ = false;
  bool read_at_end_ = false;
};

WholePictureReader::WholePictureReader(const QString& path, const QByteArray& format)
    : device_(std::make_unique<WatchedDevice>(std::make_unique<QFile>(path))) {
  Start(format);
}

WholePictureReader::WholePictureReader(const QByteArray* bytes, const QByteArray& format)
    : device_(std::make_unique<WatchedDevice>(
          std::make_unique<QBuffer>(const_cast<QByteArray*>(bytes)))) {
  Start(format);
}

WholePictureReader::~WholePictureReader() { reader_.setDevice(nullptr); }

void WholePictureReader::Start(const QByteArray& format) {
  if (!device_->OpenForReading()) return;  // the reader then reports the device's error
  const QByteArray head = device_->Head(6);
  if (head.startsWith("BM")) {
    watch_ = Watch::kShortRead;
    bitmap_ = true;
  } else if (head.startsWith("GIF8") || head.startsWith("\xFF\xD8\xFF")) {
    watch_ = Watch::kReadAtEnd;
  }
  reader_.setDevice(device_.get());
  reader_.setFormat(format);
  reader_.setDecideFormatFromContent(true);
}

base::Result<QImage> WholePictureReader::Read() {
  if (!device_->isOpen()) return base::Result<QImage>::Error(device_->InnerError().toStdString());
  QImage image;
  if (bitmap_) {
    // The BMP reader fills an image of its picture's size and format when given one; a
    // cleared one leaves the pixels a run-length picture skips at colour 0. The allocation
    // goes through Qt's check, so a forged size cannot take memory the reader would refuse.
    const QSize size = reader_.size();
    const QImage::Format format = reader_.imageFormat();
    if (size.isValid() && format != QImage::Format_Invalid &&
        QImageIOHandler::allocateImage(size, format, &image)) {
      image.fill(0);
    } else {
      image = QImage();
    }
  }
  device_->ResetWatch();
  if (!reader_.read(&image)) {
    return base::Result<QImage>::Error("the picture cannot be read: " +
                                       reader_.errorString().toStdString());
  }
  const bool unfinished = (watch_ == Watch::kShortRead && device_->ShortRead()) ||
                          (watch_ == Watch::kReadAtEnd && device_->ReadAtEnd());
  if (unfinished) return base::Result<QImage>::Error("the file ends before the picture does");
  return image;
}

base::Result<QImage> ReadWholePicture(const QString& path, const QByteArray& format) {
  WholePictureReader reader(path, format);
  return reader.Read();
}

base::Result<QImage> ReadWholePictureFile(const std::string& file) {
  return ReadWholePicture(QFile::decodeName(file.c_str()));
}

}  // namespace gfx
