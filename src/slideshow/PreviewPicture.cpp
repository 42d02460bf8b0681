/*
 * Opens only the package's configuration, extracts the preview picture section to a fixed
 * temporary file name and decodes it at full size. Problems found after the size check are
 * reported through the skip reporter; earlier ones return nothing silently.
 */
#include "slideshow/PreviewPicture.h"

#include "package/ExtractedPicture.h"
#include "package/ItemLabel.h"
#include "package/PackageFile.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/SkipReport.h"
#include "platform/TempFolder.h"
#include "slideshow/PictureLoader.h"

namespace slideshow {

std::optional<QImage> LoadPreviewPicture(const std::string& package_path) {
  auto head = package::PackageFile::Open(package_path, package::ReadForm::ConfigOnly);
  // A trailer size of zero or less means there is no preview picture; like a package that cannot
  // be opened, this stays silent.
  if (!head.ok() || head->trailer.PreviewPictureSize <= 0) return std::nullopt;
  const package::EmbeddedRange range =
      package::SectionRange(head.value(), package::EmbeddedKind::PreviewPicture);
  // The picture loader refuses a picture its decoder could not finish.
  const auto read = [](const std::string& file) -> base::Result<QImage> {
    std::optional<QImage> picture = LoadFullPicture(file);
    // A null image is refused as well, so the report carries the shared unreadable-picture
    // message.
    if (picture && !picture->isNull()) return std::move(*picture);
    return base::Result<QImage>::Error(kUnreadablePicture);
  };
  base::Result<QImage> picture = package::ReadExtractedPicture(
      head.value(), range, package::TempFilePath(platform::GetTempFolder(), package::kPreviewFile),
      read);
  if (picture.ok()) return std::move(picture.value());
  platform::ReportSkipped(package::ItemLabel(range), "not shown", picture.error());
  return std::nullopt;
}

}  // namespace slideshow
