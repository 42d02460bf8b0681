#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QImage>

#include "gfx/Bitmap32.h"
#include "package/PackageFile.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/Records.h"
#include "slideshow/PictureSource.h"

namespace slideshow {

// Where the logo goes on every picture slide.
struct LogoPlacement {
  int32_t LogoAnchor = 0;
  int32_t LogoX = 0;
  int32_t LogoY = 0;
};

// The logo bitmap of a loaded picture: the picture drawn over a field of the transparent
// colour (white for "none", 0x1FFFFFFF), made opaque, and then every pixel of that colour
// made fully transparent unless the colour is "none". So areas the picture leaves
// transparent itself become transparent too.
gfx::Bitmap32 MakeLogoBitmap(const QImage& picture, int32_t transparent_color);

// Extracts the logo section (a zlib stream) of the package to the temporary folder as
// "SSLG" + its extension, loads it and makes the logo bitmap. No logo (nullopt) when the
// section is absent (stored size 0 or less); an error saying why when anything fails. Either
// way the slides simply go without. The extracted file stays until the run's folder goes.
// Main thread.
base::Result<std::optional<gfx::Bitmap32>> LoadLogo(const package::PackageFile& package,
                                                    const package::EmbeddedRange& logo_section,
                                                    int32_t transparent_color,
                                                    const PictureLoadFn& load);

// Draws the logo unscaled, blended, at its anchored place; nothing without a logo.
void DrawLogo(gfx::Bitmap32& frame, gfx::Bitmap32* logo, const LogoPlacement& placement);

}  // namespace slideshow
