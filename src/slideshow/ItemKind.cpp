#include "slideshow/ItemKind.h"

#include <QString>

#include "package/PackageText.h"

namespace slideshow {

ItemKind KindOfExtension(const std::string& ext) {
  const QString up = package::PackageText(ext).toUpper();
  if (up == ".SWF" || up == ".FLA") return ItemKind::kFlash;
  if (up == ".ASF" || up == ".WMV" || up == ".AVI" || up == ".MPEG" || up == ".MPG") {
    return ItemKind::kVideo;
  }
  // Today's clip files: no picture reader takes them, so a slide of one was always lost.
  if (up == ".MP4" || up == ".M4V" || up == ".MOV" || up == ".WEBM" || up == ".MKV" ||
      up == ".OGV") {
    return ItemKind::kVideo;
  }
  if (up == ".GIF") return ItemKind::kGif;
  return ItemKind::kPicture;
}

}  // namespace slideshow
