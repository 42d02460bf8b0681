/*
 * Tests how DrawBackgroundPicture tiles, centres or fits a picture, and how BuildBackdrop and
 * RefreshBackdrop choose colours and gradient styles through an injected random function. It also
 * covers reading background and logo sections from a package file, and drawing logos and captions
 * onto a frame. BackdropTest appends zlib sections to a scratch saver.scr and keeps one
 * PackageFile open over it, so any section written later loads through Saver(). Colours in
 * settings use 0x00BBGGRR order, while Backdrop pixels are Qt ARGB.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <limits>

#include "gfx/Color.h"
#include "package/PackageText.h"
#include "package/TempFiles.h"
#include "platform/TempFolder.h"
#include "slideshow/Backdrop.h"
#include "slideshow/BitmapHelpers.h"
#include "slideshow/Caption.h"
#include "slideshow/Gradient.h"
#include "slideshow/Logo.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/TextBlock.h"
#include "support/Application.h"
#include "support/EnvGuard.h"
#include "support/Images.h"
#include "support/StderrCapture.h"
#include "support/UserDirsTest.h"

namespace slideshow {
namespace {

// Red marks a picture's top-left pixel, green fills the rest, and black is the untouched canvas,
// so counting each colour locates every copy drawn.
constexpr QRgb kMarker = 0xFFFF0000;
constexpr QRgb kFill = 0xFF00C000;
constexpr QRgb kCanvas = 0xFF000000;

QImage Picture(int w, int h, bool marker = true) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kFill);
  if (marker) image.setPixel(0, 0, kMarker);
  return image;
}

// 1024 x 768, the size every drawing case below assumes.
QImage BlankCanvas() {
  QImage canvas(1024, 768, QImage::Format_RGB32);
  canvas.fill(kCanvas);
  return canvas;
}

int CountPixels(const QImage& image, QRgb color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == color;
  }
  return n;
}

// Random(n) answers taken from a script, recording the n asked for.
struct ScriptedRandom {
  std::deque<int> answers;
  std::vector<int> asked;
  // The lambda captures this, so the ScriptedRandom must outlive every call; a temporary's Fn()
  // works only within one full expression. An exhausted script answers 0.
  RandomFn Fn() {
    return [this](int n) {
      asked.push_back(n);
      const int v = answers.empty() ? 0 : answers.front();
      if (!answers.empty()) answers.pop_front();
      return v;
    };
  }
};

class BackdropTest : public testsupport::UserDirsTest {
 protected:
  // A stand-in saver: some leading bytes, then one zlib stream per picture given.
  package::EmbeddedRange WriteSection(const QByteArray& data, const std::string& ext,
                                      bool damage = false) {
    QByteArray stream = qCompress(data).mid(4);  // drop Qt's length prefix: a plain zlib stream
    // Halving the stream leaves a section whose inflation ends early.
    if (damage) stream.truncate(stream.size() / 2);
    QFile file(QString::fromStdString(ExePath()));
    EXPECT_TRUE(file.open(QIODevice::Append));
    package::EmbeddedRange range;
    // The section starts after the seven bytes of prefix!, so offset points at the stream itself.
    range.offset = file.size() + 7;
    file.write("prefix!");
    file.write(stream);
    range.stored_size = stream.size();
    // size is the inflated length and stored_size the bytes on disk; a stored_size of 0 is how a
    // later test marks a section absent.
    range.size = data.size();
    range.compressed = true;
    range.ext = ext;
    return range;
  }
  static QByteArray Png(const QImage& image) { return testsupport::Encode(image, "png"); }
  std::string ExePath() const { return dir_.filePath("saver.scr").toStdString(); }
  // The stand-in saver, open: sections written later are read from it all the same.
  const package::PackageFile* Saver() {
    // The file is opened once and cached in saver_, so every section in a test is read through one
    // PackageFile.
    if (!saver_) {
      QFile create(QString::fromStdString(ExePath()));
      EXPECT_TRUE(create.open(QIODevice::Append));
      // Its body spans the whole file, so every section written to it lies inside.
      package::PackageData whole_file;
      whole_file.trailer.PackageSize = std::numeric_limits<int32_t>::max();
      auto opened = package::PackageFile::OpenWith(ExePath(), std::move(whole_file));
      EXPECT_TRUE(opened.ok()) << opened.error();
      if (opened.ok()) saver_ = std::move(opened.value());
    }
    return &*saver_;
  }

  std::optional<package::PackageFile> saver_;
};

TEST(GradientStyleCodeTest, MapsTheStoredIndex) {
  // Stored indices 0 and 2 both give code 0, and anything outside 0..8 falls back to
  // kGradientHorizontal.
  const int expected[9] = {0, 1, 0, 2, 3, 4, 5, 10, 12};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(GradientStyleCode(i), expected[i]) << i;
  EXPECT_EQ(GradientStyleCode(-1), kGradientHorizontal);
  EXPECT_EQ(GradientStyleCode(9), kGradientHorizontal);
}

TEST_F(BackdropTest, TilesFromTheCornerAndCutsTheLastRowAndColumn) {
  QImage canvas = BlankCanvas();
  // Mode 0 tiles from (0, 0). Columns at 0, 300, 600, 900 and rows at 0, 200, 400, 600 give 16
  // markers. The last column is cut to 124 pixels and the last row to 168, so no canvas shows.
  DrawBackgroundPicture(canvas, 1024, 768, 0, Picture(300, 200));
  EXPECT_EQ(CountPixels(canvas, kMarker), 16);
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.pixel(300 * i, 200 * j), kMarker);
  }
  EXPECT_EQ(CountPixels(canvas, kCanvas), 0);
  // A picture without pixels draws nothing.
  QImage untouched = BlankCanvas();
  DrawBackgroundPicture(untouched, 1024, 768, 0, QImage());
  EXPECT_EQ(untouched, BlankCanvas());
}

TEST_F(BackdropTest, CentresOnceOrFitsWhenTooLarge) {
  QImage canvas = BlankCanvas();
  // Mode 2 centres the picture: (1024 - 300) / 2 = 362 and (768 - 200) / 2 = 284, so it covers x
  // 362..661 and y 284..483.
  DrawBackgroundPicture(canvas, 1024, 768, 2, Picture(300, 200));
  EXPECT_EQ(canvas.pixel(362, 284), kMarker);
  EXPECT_EQ(CountPixels(canvas, kMarker), 1);
  EXPECT_EQ(CountPixels(canvas, kFill) + 1, 300 * 200);
  EXPECT_EQ(canvas.pixel(361, 284), kCanvas);
  EXPECT_EQ(canvas.pixel(661, 483), kFill);
  EXPECT_EQ(canvas.pixel(662, 483), kCanvas);

  QImage big = BlankCanvas();
  // 1200 x 900 is larger than the screen, so mode 7 fits it, and its 4:3 aspect matches 1024 x
  // 768, filling all of it.
  DrawBackgroundPicture(big, 1024, 768, 7, Picture(1200, 900, false));
  EXPECT_EQ(CountPixels(big, kFill), 1024 * 768);  // fitted to (0, 0, 1024, 768)
}

TEST_F(BackdropTest, FitKeepsTheAspect) {
  QImage canvas = BlankCanvas();
  DrawBackgroundPicture(canvas, 1024, 768, 1, Picture(300, 200, false));
  // 1024 x round(682.67) = 683 rows, from row (768 - 683) div 2 = 42.
  EXPECT_EQ(canvas.pixel(500, 41), kCanvas);
  EXPECT_EQ(canvas.pixel(500, 42), kFill);
  EXPECT_EQ(canvas.pixel(500, 724), kFill);
  EXPECT_EQ(canvas.pixel(500, 725), kCanvas);
}

TEST_F(BackdropTest, FirstBuildMakesRandomChoicesAndTheGradient) {
  BackdropSettings settings;
  settings.BackColor1 = 0x00112233;
  settings.BackColor2 = 0x00445566;
  settings.GradientStyleIndex = 1;
  settings.RandomColors = true;
  settings.RandomGradient = true;
  ScriptedRandom random;
  random.answers = {1, 2, 3, 4, 5, 6, 6};  // r, g, b twice, then the style
  BackdropState state;
  ASSERT_TRUE(
      BuildBackdrop(state, settings, BackdropSources{}, 200, 120, random.Fn(), LoadPictureWithQt)
          .ok());
  // Six Random(256) calls pick both colours, then one Random(8) picks the style. The answer 6
  // becomes stored index 7, whose gradient is compared below.
  EXPECT_EQ(random.asked, (std::vector<int>{256, 256, 256, 256, 256, 256, 8}));
  // Answers 1, 2, 3 for r, g, b give 0x00030201 in 0x00BBGGRR order, and the window colour takes
  // the first colour.
  EXPECT_EQ(state.Settings.BackColor1, 0x00030201);
  EXPECT_EQ(state.Settings.BackColor2, 0x00060504);
  EXPECT_EQ(state.Settings.GradientStyleIndex, 7);
  EXPECT_EQ(state.WindowColor, 0x00030201);
  EXPECT_FALSE(state.LogoBitmap.has_value());

  // The backdrop must match FillGradient over the whole 200 x 120 rectangle, pixel for pixel.
  gfx::Bitmap32 expected(200, 120);
  FillGradient(expected, kGradientPinwheel, 0x00030201, 0x00060504, gfx::Rect{0, 0, 200, 120});
  ASSERT_EQ(state.Backdrop.size(), QSize(200, 120));
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(state.Backdrop.pixel(x, y), expected.GetPixel(x, y));
  }
}

TEST_F(BackdropTest, RefreshRedrawsOnlyWhenAskedAndKeepsTheWindowColour) {
  BackdropSettings settings;
  settings.BackColor1 = 0x000000FF;
  settings.BackColor2 = 0x00FF0000;
  settings.GradientStyleIndex = 0;
  settings.RandomColors = true;
  ScriptedRandom random;
  BackdropState state;
  // r = 255 for the first colour, then b = 255 for the second, giving 0x000000FF and 0x00FF0000.
  // RandomGradient is off, so only six answers are used.
  random.answers = {255, 0, 0, 0, 0, 255};
  ASSERT_TRUE(BuildBackdrop(state, settings, {}, 64, 32, random.Fn(), LoadPictureWithQt).ok());
  const QImage first = state.Backdrop.copy();

  // Without RedrawBackground the start choice stays.
  random.asked.clear();
  RefreshBackdrop(state, random.Fn());
  // With RedrawBackground off, no random number is asked for at all.
  EXPECT_TRUE(random.asked.empty());
  EXPECT_EQ(state.Backdrop, first);

  // With it, new colours and a new gradient each time; the window colour stays.
  state.Settings.RedrawBackground = true;
  random.answers = {0, 255, 0, 0, 255, 0};
  RefreshBackdrop(state, random.Fn());
  EXPECT_EQ(state.Settings.BackColor1, 0x0000FF00);
  EXPECT_EQ(state.WindowColor, 0x000000FF);
  // The new first colour, green, shows at (0, 0) in Qt's 0xAARRGGBB order, while WindowColor keeps
  // the red chosen at build.
  EXPECT_EQ(state.Backdrop.pixel(0, 0), 0xFF00FF00);

  // A desktop backdrop is never redrawn.
  const QImage now = state.Backdrop.copy();
  state.Settings.DesktopBackground = true;
  random.asked.clear();
  RefreshBackdrop(state, random.Fn());
  EXPECT_TRUE(random.asked.empty());
  EXPECT_EQ(state.Backdrop, now);
}

TEST_F(BackdropTest, BackgroundPictureIsExtractedKeptAndRedrawn) {
  BackdropSettings settings;
  settings.BackPictureMode = 0;
  settings.RedrawBackground = true;
  BackdropSources sources;
  // The background section is extracted into the run's temporary folder, named by the background
  // tag and its extension.
  sources.Package = Saver();
  sources.Background = WriteSection(Png(Picture(30, 20)), ".PNG");
  BackdropState state;
  const base::Status built =
      BuildBackdrop(state, settings, sources, 100, 50, ScriptedRandom{}.Fn(), LoadPictureWithQt);
  ASSERT_TRUE(built.ok()) << built.error();
  ASSERT_TRUE(state.BackgroundPicture.has_value());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(
      package::TempFilePath(platform::GetTempFolder(), package::kBackgroundTag, ".PNG"))));
  // 30 x 20 tiles on 100 x 50 give columns at 0, 30, 60, 90 and rows at 0, 20, 40, so 4 * 3
  // markers. The refresh redraws the kept picture the same way.
  EXPECT_EQ(CountPixels(state.Backdrop, kMarker), 4 * 3);
  RefreshBackdrop(state, ScriptedRandom{}.Fn());
  EXPECT_EQ(CountPixels(state.Backdrop, kMarker), 4 * 3);
}

TEST_F(BackdropTest, UnreadableBackgroundFailsTheBuild) {
  BackdropSources damaged;
  damaged.Package = Saver();
  // A section cut in half, and one that inflates but isn't a picture, each fail the whole build
  // with a message, unlike the bad logo below.
  damaged.Background = WriteSection(Png(Picture(30, 20)), ".PNG", true);
  BackdropState state;
  const base::Status built_damaged =
      BuildBackdrop(state, {}, damaged, 100, 50, ScriptedRandom{}.Fn(), LoadPictureWithQt);
  EXPECT_FALSE(built_damaged.ok());
  EXPECT_FALSE(built_damaged.error().empty());

  BackdropSources not_a_picture;
  not_a_picture.Package = Saver();
  not_a_picture.Background = WriteSection("this is no picture", ".BMP");
  const base::Status built_unreadable =
      BuildBackdrop(state, {}, not_a_picture, 100, 50, ScriptedRandom{}.Fn(), LoadPictureWithQt);
  EXPECT_FALSE(built_unreadable.ok());
  EXPECT_FALSE(built_unreadable.error().empty());
}

TEST_F(BackdropTest, DesktopBackdropSurvivesAMissingScreen) {
  BackdropSettings settings;
  settings.DesktopBackground = true;
  settings.BackColor1 = 0x00808080;
  BackdropState state;
  ASSERT_TRUE(
      BuildBackdrop(state, settings, {}, 40, 30, ScriptedRandom{}.Fn(), LoadPictureWithQt).ok());
  EXPECT_EQ(state.Backdrop.size(), QSize(40, 30));
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(kFill);
  // Without a screen CopyDesktopTo reports false and must leave the canvas as it was; with a
  // screen, the copy isn't checked.
  if (!CopyDesktopTo(canvas)) {
    EXPECT_EQ(CountPixels(canvas, kFill), 100);
  }
}

TEST_F(BackdropTest, LogoTransparentColourRule) {
  QImage picture(4, 2, QImage::Format_ARGB32);
  picture.fill(0xFF102030);
  picture.setPixel(1, 0, 0xFF00FF00);  // the key colour, 0x0000FF00 as a Windows colour
  picture.setPixel(2, 1, 0x00000000);  // transparent in the picture itself
  // Pixels of the key colour come out as 0, fully transparent.
  const gfx::Bitmap32 keyed = MakeLogoBitmap(picture, 0x0000FF00);
  EXPECT_EQ(keyed.GetPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(keyed.GetPixel(1, 0), 0u);
  EXPECT_EQ(keyed.GetPixel(2, 1), 0u);  // showed the clearing colour, so it went too

  // With kNoTransparentColor every pixel comes out opaque, with alpha 255.
  const gfx::Bitmap32 opaque = MakeLogoBitmap(picture, package::kNoTransparentColor);
  EXPECT_EQ(opaque.GetPixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(opaque.GetPixel(2, 1), 0xFFFFFFFFu);  // white shows where nothing was drawn
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(gfx::AlphaOf(opaque.GetPixel(x, y)), 255);
  }
}

TEST_F(BackdropTest, LogoLoadsFromItsSectionOrNotAtAll) {
  int loads = 0;
  // Counts loader calls, to show that an absent section never reaches the loader.
  const PictureLoadFn counting = [&](const std::string& path) {
    ++loads;
    return LoadPictureWithQt(path);
  };
  const package::EmbeddedRange good = WriteSection(Png(Picture(20, 10)), ".png");
  base::Result<std::optional<gfx::Bitmap32>> loaded =
      LoadLogo(*Saver(), good, 0x0000FF00, counting);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  std::optional<gfx::Bitmap32>& logo = loaded.value();
  ASSERT_TRUE(logo.has_value());
  EXPECT_EQ(logo->Width(), 20);

  // No section: no logo and nothing to report.
  package::EmbeddedRange absent = good;
  // stored_size 0 marks the section absent: the result is ok, with no logo and no loader call.
  absent.stored_size = 0;
  loads = 0;
  const base::Result<std::optional<gfx::Bitmap32>> none =
      LoadLogo(*Saver(), absent, 0x0000FF00, counting);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());
  EXPECT_EQ(loads, 0);
  // A damaged section, and no package file: an error that says why.
  for (const base::Result<std::optional<gfx::Bitmap32>>& failed :
       {LoadLogo(*Saver(), WriteSection(Png(Picture(20, 10)), ".png", true), 0, counting),
        LoadLogo(package::PackageFile{}, good, 0, counting)}) {
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().empty());
  }

  // Anchor 4 with 10, 10: right and bottom edges 10 pixels in.
  gfx::Bitmap32 frame(200, 100);
  frame.Clear(gfx::kOpaqueBlack);
  // The 20 x 10 logo sits at bottom-right with offsets 10, 10 on 200 x 100. Its right edge is x =
  // 200 - 10 - 1 = 189 and its bottom edge y = 89. Its top-left marker therefore lands at (170,
  // 80).
  DrawLogo(frame, &*logo, LogoPlacement{kAnchorBottomRight, 10, 10});
  EXPECT_EQ(frame.GetPixel(189, 89), kFill);
  EXPECT_EQ(frame.GetPixel(170, 80), kMarker);
  EXPECT_EQ(frame.GetPixel(190, 89), gfx::kOpaqueBlack);
  EXPECT_EQ(frame.GetPixel(189, 90), gfx::kOpaqueBlack);
  DrawLogo(frame, nullptr, LogoPlacement{});  // no logo: nothing happens
}

// A logo whose picture file ends early is left out of the show, and says so in one line.
TEST_F(BackdropTest, ALogoCutShortIsLeftOutAndSaysSo) {
  // The 200 x 60 PNG is cut to half its bytes. With LoadFullPicture the build still succeeds, but
  // without a logo, and the loss is reported in the skip report's line format.
  const QByteArray whole = Png(Picture(200, 60));
  BackdropSources sources;
  sources.Package = Saver();
  sources.Logo = WriteSection(whole.left(whole.size() / 2), ".png");
  sources.Logo->kind = package::EmbeddedKind::Logo;
  BackdropState state;
  testsupport::StderrCapture err;
  ASSERT_TRUE(
      BuildBackdrop(state, {}, sources, 100, 50, ScriptedRandom{}.Fn(), LoadFullPicture).ok());
  EXPECT_FALSE(state.LogoBitmap.has_value());
  EXPECT_NE(err.Text().find("slidesaver: logo (.png): not shown: the picture cannot be read"),
            std::string::npos)
      << err.Text();
}

TEST_F(BackdropTest, CaptionOnlyForAKnownItemWithText) {
  std::vector<package::SlideItemRecord> items(2);
  items[0].CaptionText = "";
  items[0].CaptionTransparent = 0;  // a box would show if anything were drawn
  items[1].CaptionText = "Caf\xc3\xa9";
  items[1].CaptionTransparent = 0;
  items[1].CaptionBackColor = 0x000000FF;
  gfx::Bitmap32 frame(160, 80);
  frame.Clear(gfx::kOpaqueBlack);
  const gfx::Bitmap32 before = frame;
  // Index -1, the empty caption at 0 and index 2 past the end each draw nothing; all 160 * 80
  // pixels are compared to confirm it.
  for (int index : {-1, 0, 2}) DrawSlideCaption(index, items, frame);
  EXPECT_TRUE(std::equal(frame.Bits(), frame.Bits() + 160 * 80, before.Bits()));
  DrawSlideCaption(1, items, frame);
  // The box margin right of the text, in the item's box colour.
  const gfx::Rect text = TextBlockRect(160, 80, package::PackageText(items[1].CaptionText),
                                       TextBlockFont{"", 12, 0}, 0, 0, 0);
  EXPECT_EQ(frame.GetPixel(text.Right + 2, text.Top + 2), gfx::ColorToPixel(0x000000FF));

  // PackageText reads valid UTF-8 as such and otherwise falls back to Latin-1, so both spellings
  // give the same QString.
  EXPECT_EQ(package::PackageText("Caf\xc3\xa9"), QString::fromUtf8("Caf\xc3\xa9"));
  EXPECT_EQ(package::PackageText("Caf\xe9"), QString::fromUtf8("Caf\xc3\xa9"));  // Latin-1 byte
}

}  // namespace
}  // namespace slideshow
