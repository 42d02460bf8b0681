/*
 * Builds and refreshes the picture behind every slide. BuildBackdrop resets the state and applies
 * the random colour and style choices to a run-time copy of the settings. It fills an image of the
 * client size with the first colour, then copies the desktop or paints a gradient over it, draws
 * the extracted background picture and loads the logo. RefreshBackdrop later repaints gradient and
 * picture from that same state with fresh random choices. DrawBackgroundPicture handles the tile,
 * fit and centre placements. Only a background picture that cannot be extracted or loaded makes
 * the build fail.
 */
#include "slideshow/Backdrop.h"

#include <array>
#include <exception>

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "gfx/Color.h"
#include "package/ItemLabel.h"
#include "package/TempFiles.h"
#include "platform/SkipReport.h"
#include "platform/TempFolder.h"
#include "slideshow/BitmapHelpers.h"
#include "slideshow/Gradient.h"

namespace slideshow {

namespace {

// Indexed by the stored style index. Entries 0 and 2 are both horizontal, and the random choice
// only reaches indexes 1 to 8.
constexpr std::array<uint8_t, 9> kStyleTable = {
    kGradientHorizontal,         kGradientVertical,    kGradientHorizontal,
    kGradientElliptic,           kGradientRectangular, kGradientMirroredVertical,
    kGradientMirroredHorizontal, kGradientPinwheel,    kGradientDiagonalBow,
};

// Packs the channels with red in the low byte: r 0x12, g 0x34 and b 0x56 give 0x563412.
int32_t RandomColor(const RandomFn& random) {
  const int r = random(256);
  const int g = random(256);
  const int b = random(256);
  return r | (g << 8) | (b << 16);
}

void ChooseRandomly(BackdropSettings& s, const RandomFn& random) {
  if (s.RandomColors) {
    s.BackColor1 = RandomColor(random);
    s.BackColor2 = RandomColor(random);
  }
  // random(8) yields 0 to 7, so the chosen index runs from 1 to 8.
  if (s.RandomGradient) s.GradientStyleIndex = random(8) + 1;
}

void PaintGradient(BackdropState& state) {
  const BackdropSettings& s = state.Settings;
  FillGradient(state.Backdrop, GradientStyleCode(s.GradientStyleIndex), s.BackColor1, s.BackColor2,
               gfx::Rect{0, 0, state.Backdrop.width(), state.Backdrop.height()});
}

void PaintBackgroundPicture(BackdropState& state) {
  if (!state.BackgroundPicture) return;
  DrawBackgroundPicture(state.Backdrop, state.Backdrop.width(), state.Backdrop.height(),
                        state.Settings.BackPictureMode, *state.BackgroundPicture);
}

}  // namespace

uint8_t GradientStyleCode(int32_t index) {
  // A negative index or one past the end, such as 9, falls back to horizontal instead of reading
  // outside the table.
  if (index < 0 || index >= static_cast<int32_t>(kStyleTable.size())) return kGradientHorizontal;
  return kStyleTable[index];
}

BackdropSettings BackdropSettingsFromTrailer(const package::PackageTrailer& t) {
  BackdropSettings s;
  s.BackColor1 = t.BackColor1;
  s.BackColor2 = t.BackColor2;
  s.GradientStyleIndex = t.GradientStyleIndex;
  s.BackPictureMode = t.BackPictureMode;
  s.DesktopBackground = t.DesktopBackground;
  s.RandomColors = t.RandomColors;
  s.RandomGradient = t.RandomGradient;
  s.RedrawBackground = t.RedrawBackground;
  return s;
}

base::Status BuildBackdrop(BackdropState& state, const BackdropSettings& settings,
                           const BackdropSources& sources, int width, int height,
                           const RandomFn& random, const PictureLoadFn& load) {
  // A fresh state drops any picture or logo from an earlier build. On an error return, the state
  // keeps whatever was painted up to that point.
  state = BackdropState{};
  state.Settings = settings;
  ChooseRandomly(state.Settings, random);
  // Taken after the random choice, so random colours also change the window colour.
  state.WindowColor = state.Settings.BackColor1;
  state.Logo = sources.Placement;

  // A width or height of 0 or less becomes 1, so the backdrop is never a null image.
  state.Backdrop = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  state.Backdrop.fill(QColor::fromRgb(gfx::ColorToPixel(state.WindowColor)));
  if (state.Settings.DesktopBackground) {
    // Without a screen to copy, the window colour stands in for the desktop.
    CopyDesktopTo(state.Backdrop);
  } else {
    PaintGradient(state);
  }

  if (sources.Background) {
    const package::EmbeddedRange& range = *sources.Background;
    const std::string file =
        package::TempFilePath(platform::GetTempFolder(), package::kBackgroundTag, range.ext);
    package::EmbeddedRange compressed = range;  // always a zlib stream
    compressed.compressed = true;
    const base::Status extracted =
        sources.Package ? sources.Package->Extract(compressed, file) : base::Status::Error("");
    if (!extracted.ok()) {
      return base::Status::Error("background picture cannot be extracted to " + file + ": " +
                                 extracted.error());
    }
    state.BackgroundPicture = load(file);
    // A missing result and a null image both count as a failed load. The optional is cleared so
    // that later refreshes skip the picture.
    if (!state.BackgroundPicture || state.BackgroundPicture->isNull()) {
      state.BackgroundPicture.reset();
      return base::Status::Error("background picture cannot be loaded: " + file);
    }
    PaintBackgroundPicture(state);
  }

  // A logo needs the package to read from. A failure is only reported, and the build still
  // succeeds.
  if (sources.Logo && sources.Package) {
    base::Result<std::optional<gfx::Bitmap32>> logo =
        LoadLogo(*sources.Package, *sources.Logo, sources.LogoTransparentColor, load);
    if (logo.ok()) {
      state.LogoBitmap = std::move(logo.value());
    } else {
      platform::ReportSkipped(package::ItemLabel(*sources.Logo), "not shown", logo.error());
    }
  }
  return base::Status::Ok();
}

void RefreshBackdrop(BackdropState& state, const RandomFn& random) {
  BackdropSettings& s = state.Settings;
  // A desktop snapshot cannot be retaken here, so it stays as it was. The gradient covers the
  // whole image, which is why the picture is painted again after it.
  if (!s.RedrawBackground || s.DesktopBackground) return;
  ChooseRandomly(s, random);
  PaintGradient(state);
  PaintBackgroundPicture(state);
}

void DrawBackgroundPicture(QImage& canvas, int w, int h, int32_t placement, const QImage& picture) {
  const int pw = picture.width();
  const int ph = picture.height();
  auto fit = [&] {
    DrawGraphicOnCanvas(picture, canvas, FitRect(w, h, pw, ph), w, h, nullptr, true);
  };
  if (placement == 0) {
    // With a zero-sized picture, the loops below would never advance.
    if (pw <= 0 || ph <= 0) return;
    QPainter painter(&canvas);
    for (int y = 0; y < h; y += ph) {
      for (int x = 0; x < w; x += pw) painter.drawImage(x, y, picture);
    }
    return;
  }
  if (placement == 1) {
    fit();
    return;
  }
  // Centred by truncating division: a width of 1920 and an 800-wide picture give x 560. A picture
  // wider or taller than the area gives a negative offset and is fitted instead.
  const int x = (w - pw) / 2;
  const int y = (h - ph) / 2;
  if (x >= 0 && y >= 0) {
    QPainter painter(&canvas);
    painter.drawImage(x, y, picture);
  } else {
    fit();
  }
}

bool CopyDesktopTo(QImage& canvas) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || canvas.isNull()) return false;
  QPixmap shot = screen->grabWindow(0);
  if (shot.isNull()) return false;
  // The grab holds device pixels, as the canvas does: draw it one to one, not scaled down.
  shot.setDevicePixelRatio(1.0);
  QPainter painter(&canvas);
  // Source mode copies the grabbed pixels as they are instead of blending them. A grab larger than
  // the canvas is clipped at its edges.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawPixmap(0, 0, shot);
  return true;
}

}  // namespace slideshow
