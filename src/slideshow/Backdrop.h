#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QImage>

#include "gfx/Bitmap32.h"
#include "package/PackageFile.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/Records.h"
#include "slideshow/Logo.h"
#include "slideshow/PictureSource.h"

namespace slideshow {

// Style code FillGradient draws for a stored gradient style index 0..8; an index outside
// the table (no builder writes one) draws the horizontal gradient.
uint8_t GradientStyleCode(int32_t index);

// The package settings the backdrop is made from (the trailer's fields).
struct BackdropSettings {
  int32_t BackColor1 = 0;
  int32_t BackColor2 = 0;
  int32_t GradientStyleIndex = 1;
  int32_t BackPictureMode = 0;  // 0 tile, 1 fit, anything else centre
  bool DesktopBackground = false;
  bool RandomColors = false;
  bool RandomGradient = false;
  bool RedrawBackground = false;
};

BackdropSettings BackdropSettingsFromTrailer(const package::PackageTrailer& trailer);

// The embedded pictures the first build reads from the saver file.
struct BackdropSources {
  const package::PackageFile* Package = nullptr;  // the saver's package and its file
  // Present when the package has a background picture (any size but 0); always a zlib
  // stream, extracted as "SSBG" + its extension.
  std::optional<package::EmbeddedRange> Background;
  // The logo section; a stored size of 0 or less means no logo.
  std::optional<package::EmbeddedRange> Logo;
  int32_t LogoTransparentColor = package::kNoTransparentColor;
  LogoPlacement Placement;
};

// What the main window keeps for the whole run. Settings holds the run-time copies of
// the colours and the style index, which the random choices replace in memory only.
struct BackdropState {
  BackdropSettings Settings;
  int32_t WindowColor = 0;  // the window's colour: BackColor1 as chosen at start
  QImage Backdrop;          // Format_RGB32, the window's client size
  std::optional<QImage> BackgroundPicture;
  std::optional<gfx::Bitmap32> LogoBitmap;
  LogoPlacement Logo;
};

using RandomFn = std::function<int(int)>;  // 0 .. n - 1, 0 for n <= 0

// The first build, while the package is read: random colour and style choices, the window
// colour, the backdrop (desktop snapshot or gradient), the background picture drawn on it
// and the logo. An error when the background picture cannot be extracted or loaded: the
// package counts as damaged. A logo that fails only leaves the slides without one. Main
// thread.
base::Status BuildBackdrop(BackdropState& state, const BackdropSettings& settings,
                           const BackdropSources& sources, int width, int height,
                           const RandomFn& random, const PictureLoadFn& load);

// Before every slide: with RedrawBackground and without DesktopBackground, new random
// colours and style if asked, the gradient again and the background picture over it.
void RefreshBackdrop(BackdropState& state, const RandomFn& random);

// Draws picture on canvas (w x h): placement 0 tiles it from the top-left corner, 1 fits
// it (aspect kept, smooth scaling), anything else centres it unscaled, or fits it when it
// is larger than the area.
void DrawBackgroundPicture(QImage& canvas, int w, int h, int32_t placement, const QImage& picture);

// Copies the primary screen to canvas at (0, 0). False (canvas untouched) when there is no
// screen to grab, as on the offscreen platform. Main thread.
bool CopyDesktopTo(QImage& canvas);

}  // namespace slideshow
