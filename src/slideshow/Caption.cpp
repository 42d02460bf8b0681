/*
 * Looks up one slide item's caption and hands it to DrawTextBlock, converting the package's stored
 * strings with PackageText and its stored integer flags to booleans.
 */
#include "slideshow/Caption.h"

#include "package/PackageText.h"
#include "slideshow/TextBlock.h"

namespace slideshow {

using package::PackageText;

void DrawSlideCaption(int index, const std::vector<package::SlideItemRecord>& items,
                      gfx::Bitmap32& frame) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const package::SlideItemRecord& item = items[index];
  if (item.CaptionText.empty()) return;
  const TextBlockFont font{PackageText(item.CaptionFont), item.CaptionSize, item.CaptionStyle};
  // Only a nonzero flag counts as set, so any stored value other than 0 turns transparency,
  // multi-line or shadow on.
  DrawTextBlock(frame, PackageText(item.CaptionText), item.CaptionColor, item.CaptionBackColor,
                font, item.CaptionX, item.CaptionY, item.CaptionPosition,
                item.CaptionTransparent != 0, item.CaptionMultiLine != 0, item.CaptionShadow != 0);
}

}  // namespace slideshow
