/*
 * Builds a readable label for an embedded item from its kind, its zero-based index shown
 * one-based, and its extension.
 */
#include "package/ItemLabel.h"

#include "package/format/PackageText.h"

namespace package {

std::string ItemLabel(const EmbeddedRange& range) {
  std::string name;
  switch (range.kind) {
    case EmbeddedKind::SlideItem:
      name = "slide";
      break;
    case EmbeddedKind::Mask:
      name = "mask";
      break;
    case EmbeddedKind::EnterSound:
      name = "enter sound";
      break;
    case EmbeddedKind::Melody:
      name = "melody";
      break;
    default:
      name = DescribeRange(range);
      break;
  }
  // Example: a SlideItem with index 2 and extension ".jpg" gives "slide 3 (.jpg)". A negative
  // index adds no number.
  if (range.index >= 0) name += " " + std::to_string(range.index + 1);
  const std::string ext = PackageTextToUtf8(range.ext);
  if (!ext.empty()) name += " (" + ext + ")";
  return name;
}

}  // namespace package
