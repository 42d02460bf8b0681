// saverpack thumbnail FILE OUTPUT.png [--size N] [--screen WxH]
//
// The file managers' thumbnailer for savers: composes the first slide as the show does (the
// backdrop, the picture in its sizing mode and mask, the logo and the caption) on a screen
// of WxH, scales it to fit N x N and writes it as PNG. The saver is only read, never run.

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "gfx/BitmapImage.h"
#include "gfx/Color.h"
#include "package/PackageFile.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/TempFolder.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "slideshow/Backdrop.h"
#include "slideshow/Logo.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/SlideComposer.h"

namespace saverpack {
namespace {

constexpr std::string_view kCommand = "thumbnail";

constexpr int kMaxSize = 4096;
constexpr int kMaxScreenSide = 8192;

std::optional<int> ParseNumber(const std::string& text, int low, int high) {
  try {
    size_t used = 0;
    const long value = std::stol(text, &used);
    if (used != text.size() || value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
  } catch (...) {
    return std::nullopt;
  }
}

// The backdrop the show builds at start, from the package's own settings: a thumbnail
// stands for the file, not for one user's changes to it.
base::Status BuildThumbnailBackdrop(const package::PackageFile& saver, int w, int h,
                                    const slideshow::RandomFn& random,
                                    slideshow::BackdropState* backdrop) {
  const package::PackageTrailer& t = saver.trailer;
  slideshow::BackdropSources sources;
  sources.Package = &saver;
  if (t.BackgroundPackedSize != 0) {
    sources.Background = package::SectionRange(saver, package::EmbeddedKind::Background);
  }
  if (t.LogoPackedSize > 0)
    sources.Logo = package::SectionRange(saver, package::EmbeddedKind::Logo);
  sources.LogoTransparentColor = t.LogoTransparentColor;
  sources.Placement = slideshow::LogoPlacement{t.LogoAnchor, t.LogoX, t.LogoY};
  return slideshow::BuildBackdrop(*backdrop, slideshow::BackdropSettingsFromTrailer(t), sources, w,
                                  h, random, &slideshow::LoadFullPicture);
}

}  // namespace

int RunThumbnail(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {"--size", "--screen"}, {});
  if (!args.error.empty()) return Fail(kCommand, args.error, kExitUsage);
  if (args.positional.size() != 2) return Fail(kCommand, "needs FILE and OUTPUT.png", kExitUsage);
  const std::string& file = args.positional[0];
  const std::string& output = args.positional[1];
  int size = 256;
  if (args.values.count("--size")) {
    const auto n = ParseNumber(args.values.at("--size"), 1, kMaxSize);
    if (!n)
      return Fail(kCommand, "--size needs a number from 1 to " + std::to_string(kMaxSize),
                  kExitUsage);
    size = *n;
  }
  int screen_w = 1280, screen_h = 720;
  if (args.values.count("--screen")) {
    const std::string& text = args.values.at("--screen");
    const size_t x = text.find_first_of("xX");
    const auto w =
        x == std::string::npos ? std::nullopt : ParseNumber(text.substr(0, x), 1, kMaxScreenSide);
    const auto h =
        x == std::string::npos ? std::nullopt : ParseNumber(text.substr(x + 1), 1, kMaxScreenSide);
    if (!w || !h) {
      return Fail(kCommand,
                  "--screen needs WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxScreenSide),
                  kExitUsage);
    }
    screen_w = *w;
    screen_h = *h;
  }

  auto opened = package::PackageFile::Open(file, package::ReadForm::Full);
  if (!opened.ok()) return Fail(kCommand, file + ": " + opened.error());
  const package::PackageFile& saver = opened.value();

  // Pictures and text need a GUI application, never a display: file managers run
  // thumbnailers in the background, often without one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The slides are extracted into a folder of this run's own, removed at the end.
  platform::RunTempFolder temp_folder;

  // Random colours and styles are drawn as the show would, from a fixed seed, so that the
  // same file always gets the same thumbnail.
  std::mt19937 engine(0);
  const slideshow::RandomFn random = [&engine](int n) {
    return n <= 0 ? 0 : static_cast<int>(engine() % static_cast<unsigned>(n));
  };
  slideshow::BackdropState backdrop;
  if (const base::Status built =
          BuildThumbnailBackdrop(saver, screen_w, screen_h, random, &backdrop);
      !built.ok()) {
    return Fail(kCommand, file + ": " + built.error());
  }

  slideshow::SlideSources sources;
  sources.package = &saver;
  sources.global_size_mode = saver.trailer.Stretch;
  sources.backdrop = &backdrop.Backdrop;
  sources.logo = backdrop.LogoBitmap ? &*backdrop.LogoBitmap : nullptr;
  sources.logo_placement = backdrop.Logo;
  sources.load_picture = &slideshow::LoadFullPicture;
  sources.load_slide_picture = slideshow::MakeSlidePictureLoader(screen_w, screen_h);
  sources.load_slide_part = slideshow::MakeSlidePartLoader();
  sources.random = random;
  sources.gif_key_color = gfx::ColorToPixel(backdrop.Settings.BackColor1);

  // The first slide that the show can put on screen: one it cannot load is skipped there
  // too. A video or Flash slide shows its backdrop and logo until it plays.
  slideshow::SlideComposer composer;
  std::optional<gfx::Bitmap32> frame;
  std::string first_error;
  const int items = static_cast<int>(saver.items.size());
  for (int index = 0; index < items && !frame; ++index) {
    slideshow::ComposedSlide slide = composer.Compose(sources, index, false, screen_w, screen_h);
    package::DeleteTempFile(slide.temp_file);
    using Status = slideshow::ComposedSlide::Status;
    if (slide.status == Status::kPicture || slide.status == Status::kMedia) {
      if (slide.status == Status::kMedia) {
        slideshow::DrawLogo(slide.frame, sources.logo, sources.logo_placement);
      }
      frame = std::move(slide.frame);
    } else if (first_error.empty()) {
      first_error = slide.error;
    }
  }
  if (!frame) {
    return Fail(kCommand, file + ": no slide can be shown" +
                              (first_error.empty() ? std::string() : ": " + first_error));
  }

  const QImage image = gfx::ToImage(*frame)
                           .convertToFormat(QImage::Format_RGB32)
                           .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (!image.save(QString::fromStdString(output), "PNG")) {
    return Fail(kCommand, "cannot write " + output);
  }
  return 0;
}

}  // namespace saverpack
