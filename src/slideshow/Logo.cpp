/*
 * Builds the slideshow's logo from a package section. LoadLogo extracts the section to a temporary
 * file and loads it through the supplied function. It then hands the picture to MakeLogoBitmap,
 * which flattens it over a field of the key colour and makes the key's pixels transparent.
 * DrawLogo places the result on a frame. Failures, including thrown exceptions, become error
 * results.
 */
#include "slideshow/Logo.h"

#include <exception>

#include <QPainter>

#include "gfx/BitmapImage.h"
#include "gfx/Color.h"
#include "package/TempFiles.h"
#include "platform/TempFolder.h"
#include "slideshow/BitmapHelpers.h"

namespace slideshow {

gfx::Bitmap32 MakeLogoBitmap(const QImage& picture, int32_t transparent_color) {
  gfx::Bitmap32 logo(picture.width(), picture.height());
  if (logo.Empty()) return logo;
  const gfx::Pixel key = gfx::ColorToPixel(transparent_color);
  // Filling with the key first makes areas that the picture leaves transparent show the key, so
  // they are cleared later.
  logo.Clear(key);
  {
    QImage canvas = gfx::ImageView(logo);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
  }
  logo.ResetAlpha();
  // Without a transparent colour, the logo stays wholly opaque over the key field.
  if (transparent_color != package::kNoTransparentColor) {
    gfx::Pixel* p = logo.Bits();
    const size_t count = static_cast<size_t>(logo.Width()) * logo.Height();
    for (size_t i = 0; i < count; ++i) {
      // The match is exact, so near-key colours stay; matches become 0, fully transparent.
      if (p[i] == key) p[i] = 0;
    }
  }
  return logo;
}

base::Result<std::optional<gfx::Bitmap32>> LoadLogo(const package::PackageFile& package,
                                                    const package::EmbeddedRange& logo_section,
                                                    int32_t transparent_color,
                                                    const PictureLoadFn& load) {
  using Loaded = base::Result<std::optional<gfx::Bitmap32>>;
  // A stored size of zero or less means no logo, not an error.
  if (logo_section.stored_size <= 0) return Loaded(std::nullopt);
  try {
    const std::string file =
        package::TempFilePath(platform::GetTempFolder(), package::kLogoTag, logo_section.ext);
    // Always a zlib stream, whatever the range says.
    package::EmbeddedRange range = logo_section;
    // A copy is changed, so the caller's section is left untouched.
    range.compressed = true;
    if (const base::Status extracted = package.Extract(range, file); !extracted.ok())
      return Loaded::Error(extracted.error());
    const std::optional<QImage> picture = load(file);
    // Both a failed load (nullopt) and a null image count as unreadable.
    if (!picture || picture->isNull()) return Loaded::Error(kUnreadablePicture);
    gfx::Bitmap32 logo = MakeLogoBitmap(*picture, transparent_color);
    if (logo.Empty()) return Loaded::Error("the picture is empty");
    return Loaded(std::move(logo));
  } catch (const std::exception& e) {
    return Loaded::Error(e.what());
  }
}

void DrawLogo(gfx::Bitmap32& frame, gfx::Bitmap32* logo, const LogoPlacement& placement) {
  // A null or empty logo draws nothing.
  if (logo == nullptr || logo->Empty()) return;
  DrawAnchored(frame, *logo, placement.LogoAnchor, placement.LogoX, placement.LogoY);
}

}  // namespace slideshow
