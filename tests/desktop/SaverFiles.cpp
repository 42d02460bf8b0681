/*
 * Builds test savers: each picture becomes a BMP slide in a package description, WriteSaverFile
 * joins that description to the built run-time, and FilesIn lists what a run leaves in a folder.
 */
#include "SaverFiles.h"

#include <QBuffer>
#include <QDir>

namespace desktop {

std::vector<uint8_t> BmpBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return {bytes.begin(), bytes.end()};
}

QImage Plain(QColor color, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

package::PackageDescription SlidesPackage(const std::vector<QImage>& pictures, int seconds,
                                          int effect) {
  package::PackageDescription d;
  d.strings.Title = "Desktop Test";
  d.trailer.Seconds = seconds;
  d.trailer.AllowPresentation = true;
  // EffectList holds one character whose code is the effect number, so effect 1 gives "\x01"; zero
  // or below leaves it empty, meaning no transitions.
  d.strings.EffectList = effect > 0 ? std::string(1, static_cast<char>(effect)) : std::string();
  for (const QImage& picture : pictures) {
    package::SlideEntry slide;
    // The extension must match the BMP bytes encoded below.
    slide.record.FileExt = ".BMP";
    slide.media.bytes = BmpBytes(picture);
    d.slides.push_back(slide);
  }
  return d;
}

bool WriteSaverFile(const QString& path, const package::PackageDescription& description) {
  // Only the status's success survives; its details are dropped.
  return package::WriteSaver(RuntimePath(), path.toStdString(), description).ok();
}

QStringList FilesIn(const QString& folder) {
  // Hidden and system entries count too, so a leftover dotfile still shows.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

}  // namespace desktop
