#include "slideshow/PreviewPicture.h"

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
  if (!head.ok() || head->trailer.PreviewPictureSize <= 0) return std::nullopt;
  const package::EmbeddedRange range =
      package::SectionRange(head.value(), package::EmbeddedKind::PreviewPicture);
  const std::string file = package::TempFilePath(platform::GetTempFolder(), package::kPreviewFile);
  const base::Status extracted = head->Extract(range, file);
  std::string error = extracted.error();
  std::optional<QImage> picture;
  if (extracted.ok()) {
    // The picture loader refuses a picture its decoder could not finish.
    picture = LoadFullPicture(file);
    if (!picture || picture->isNull()) {
      picture.reset();
      error = kUnreadablePicture;
    }
  }
  package::DeleteTempFile(file);
  if (!picture) platform::ReportSkipped(package::ItemLabel(range), "not shown", error);
  return picture;
}

}  // namespace slideshow
