// F2's wallpaper: the stored picture of the shown slide written as a bitmap file, its
// values in our store, the notice on screen, and failures that leave the old wallpaper.
#include "extras/Wallpaper.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <thread>

#include "display/DisplayWidget.h"
#include "platform/Registry.h"
#include "platform/TempFolder.h"
#include "slideshow/ExifTestJpeg.h"
#include "slideshow/PictureLoader.h"
#include "support/Application.h"
#include "support/EnvGuard.h"
#include "support/Files.h"
#include "support/Saver.h"
#include "support/Wait.h"

namespace extras {
namespace {

// A picture whose every pixel differs from its neighbours, so a lossy or shifted copy shows.
QImage Pattern(int w, int h) {
  // RGB32 carries no alpha, so a saved copy can be compared pixel for pixel. Up to 37 pixels wide,
  // red rises by 7 per column without wrapping, and green rises by 13 per row. For example, (1, 1)
  // is (7, 13, 1) and (2, 1) is (14, 13, 2).
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
  }
  return image;
}

// The five desktop values the wallpaper code writes, as text. Each is empty where the value is
// absent.
struct StoredValues {
  std::string wallpaper, tile, style, origin_x, origin_y;
};

// Gives nullopt when the desktop key cannot be opened. NoPictureSlideChangesNothing relies on that
// to show that nothing was stored at all.
std::optional<StoredValues> ReadStoredValues() {
  platform::RegistryKey key;
  if (!key.Open(platform::RegistryHive::kCurrentUser, "\\Control Panel\\Desktop", false).ok() ||
      !key.is_open()) {
    return std::nullopt;
  }
  // A value missing reads as empty.
  const auto text = [&key](std::string_view name) {
    base::Result<std::string> value = key.ReadString(name);
    return value.ok() ? value.value() : std::string();
  };
  return StoredValues{text("Wallpaper"), text("TileWallpaper"), text("WallpaperStyle"),
                      text("WallpaperOriginX"), text("WallpaperOriginY")};
}

// Each test gets its own temporary folder for config, data and runtime, so the wallpaper file, the
// stored values and any temporary files never mix with the user's or another test's.
class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    env_.Set("XDG_CONFIG_HOME", dir_.filePath("config").toStdString());
    env_.Set("XDG_DATA_HOME", dir_.filePath("data").toStdString());
    env_.Set("XDG_RUNTIME_DIR", dir_.filePath("run").toStdString());
    // The picture-uri and picture-options calls that the stretch test expects are checked with
    // this desktop in place.
    env_.Set("XDG_CURRENT_DESKTOP", "GNOME");
    QDir().mkpath(dir_.filePath("run"));
    // The XDG base directory rules expect the runtime folder to be reachable by its owner only, so
    // it is made owner-only.
    QFile(dir_.filePath("run"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // A saver with these slides, read back.
  void MakeSaver(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& slides,
                 bool compressed = false) {
    package::PackageDescription d;
    d.strings.Title = "Wallpaper Test";
    for (const auto& [ext, bytes] : slides) {
      package::SlideEntry e;
      e.record.FileExt = ext;
      e.media.bytes = bytes;
      e.media.compressed = compressed;
      d.slides.push_back(e);
    }
    // Writes the saver into the test folder and reads it back fully; exe_ receives the saver's
    // path.
    std::optional<package::PackageFile> saver =
        testsupport::WriteAndReadSaver(dir_.path(), d, package::ReadForm::Full, &exe_);
    ASSERT_TRUE(saver.has_value());
    // The package is kept in the fixture because SetFrom points the source at package_, so it must
    // outlive every call.
    package_ = std::move(*saver);
  }

  // Sets the wallpaper from slide `item` of package_. Pictures are decoded with the run-time's own
  // full loader. Desktop tools are never started: each call is recorded as "program args" in
  // tool_calls_ and reported as a success.
  WallpaperResult SetFrom(int item, int stretch, display::DisplayWidget* display = nullptr) {
    WallpaperSource s;
    s.package = &package_;
    s.current_item = item;
    s.stretch = stretch;
    s.load_picture = &slideshow::LoadFullPicture;
    s.display = display;
    s.run_tool = [this](const QString& p, const QStringList& a) {
      tool_calls_.push_back(p + " " + a.join(' '));
      return std::optional<platform::ToolResult>(platform::ToolResult{});
    };
    return SetCurrentImageAsWallpaper(s);
  }

  QString WallpaperFile() const {
    return dir_.filePath("data/slidesaver/Screen Saver Wallpaper.bmp");
  }

  QTemporaryDir dir_;
  testsupport::EnvGuard env_;
  std::string exe_;
  package::PackageFile package_;
  std::vector<QString> tool_calls_;
};

TEST_F(WallpaperTest, BmpIsCopiedByteForByteOtherPicturesAreConverted) {
  const QImage pattern = Pattern(37, 23);  // odd width: BMP rows are padded
  QImage transparent(4, 2, QImage::Format_ARGB32);
  transparent.fill(Qt::transparent);
  transparent.setPixel(1, 0, qRgba(10, 20, 30, 255));
  const std::vector<uint8_t> bmp = testsupport::EncodeBytes(pattern, "BMP");
  const std::vector<uint8_t> jpeg = testsupport::EncodeBytes(pattern, "JPG", 60);
  // Items 0 and 3 are the same BMP under ".BMP" and ".bmp". Passing true stores every slide
  // compressed, so the code must expand a slide before copying or decoding it.
  MakeSaver({{".BMP", bmp},
             {".JPG", jpeg},
             {".png", testsupport::EncodeBytes(transparent, "PNG")},
             {".bmp", bmp}},
            true);

  // The ".BMP" slide: the very bytes, whatever its letter case.
  for (int item : {0, 3}) {
    const WallpaperResult r = SetFrom(item, 0);
    ASSERT_EQ(r.outcome, WallpaperOutcome::kApplied) << r.error;
    EXPECT_EQ(QString::fromStdString(r.file), WallpaperFile());
    EXPECT_EQ(
        testsupport::ReadFile(WallpaperFile()),
        QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())));
  }

  // The JPEG slide: a bitmap file whose pixels are the decoder's, at full size.
  ASSERT_EQ(SetFrom(1, 0).outcome, WallpaperOutcome::kApplied);
  // "BM" is the signature at the start of every bitmap file.
  EXPECT_TRUE(testsupport::ReadFile(WallpaperFile()).startsWith("BM"));
  // The JPEG goes through the same loader from a file of its own, which gives the reference pixels
  // the written bitmap must match exactly.
  const QString jpeg_file = dir_.filePath("slide.jpg");
  QFile out(jpeg_file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size()));
  out.close();
  const std::optional<QImage> decoded = slideshow::LoadFullPicture(jpeg_file.toStdString());
  ASSERT_TRUE(decoded.has_value());
  const QImage written(WallpaperFile(), "BMP");
  ASSERT_EQ(written.size(), QSize(37, 23));
  EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
            decoded->convertToFormat(QImage::Format_RGB32));
  EXPECT_NE(written.convertToFormat(QImage::Format_RGB32), pattern);  // lossy: really decoded

  // A transparent picture becomes an opaque bitmap, white where nothing was drawn.
  ASSERT_EQ(SetFrom(2, 0).outcome, WallpaperOutcome::kApplied);
  // The 4 x 2 picture is transparent except for one opaque pixel at (1, 0). Flattening puts it on
  // white, so (0, 0) reads white and (1, 0) keeps its colour.
  const QImage flat(WallpaperFile(), "BMP");
  ASSERT_EQ(flat.size(), QSize(4, 2));
  EXPECT_FALSE(flat.hasAlphaChannel());
  EXPECT_EQ(flat.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(flat.pixel(1, 0), qRgb(10, 20, 30));

  // Nothing of the extraction is left behind.
  const QDir temp(QString::fromStdString(platform::GetTempFolder()));
  // Finding no SSWIMG* files in the temp folder shows that the extracted copies of all three
  // conversions were removed.
  EXPECT_TRUE(temp.entryList({"SSWIMG*"}, QDir::Files).isEmpty());
}

// A link someone left at the wallpaper's name is replaced by the file, on both ways of
// writing it; the file it pointed to stays as it was.
TEST_F(WallpaperTest, ALinkAtTheWallpapersNameIsReplacedNotWrittenThrough) {
  // Item 0 takes the byte-copy path and item 1 takes the conversion path. Both must replace the
  // link rather than open it for writing.
  const QImage pattern = Pattern(5, 3);
  MakeSaver({{".bmp", testsupport::EncodeBytes(pattern, "BMP")},
             {".png", testsupport::EncodeBytes(pattern, "PNG")}});
  const QString victim = dir_.filePath("victim");
  for (int item : {0, 1}) {
    QFile::remove(victim);
    QFile::remove(WallpaperFile());
    QFile precious(victim);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("precious");
    precious.close();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(WallpaperFile()).path()));
    // The wallpaper's name becomes a symbolic link to the victim file before each run.
    ASSERT_TRUE(QFile::link(victim, WallpaperFile()));

    ASSERT_EQ(SetFrom(item, 0).outcome, WallpaperOutcome::kApplied) << item;
    EXPECT_EQ(testsupport::ReadFile(victim), QByteArray("precious")) << item;
    EXPECT_FALSE(QFileInfo(WallpaperFile()).isSymLink()) << item;
    // Both the copied BMP and the converted PNG must decode to the lossless 5 x 3 pattern.
    EXPECT_EQ(QImage(WallpaperFile(), "BMP").convertToFormat(QImage::Format_RGB32), pattern)
        << item;
  }
}

TEST_F(WallpaperTest, JpegIsTurnedAsItsOrientationSays) {
  // Stored 40 x 20 on its side; orientation 6 shows it 20 x 40.
  std::vector<uint8_t> jpeg = testsupport::EncodeBytes(Pattern(40, 20), "JPG");
  const std::string exif = testsupport::ExifSegment(6, false);
  jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());  // right after the start marker
  MakeSaver({{".jpg", jpeg}});
  ASSERT_EQ(SetFrom(0, 0).outcome, WallpaperOutcome::kApplied);
  EXPECT_EQ(QImage(WallpaperFile(), "BMP").size(), QSize(20, 40));
}

// Stretch 1 stores style "2" and tells the desktop 'stretched'. Every other value tried (0, 2, 5)
// stores "0" and 'centered'. The tile and origin values stay "0" in each case.
TEST_F(WallpaperTest, StoredValuesFollowTheStretchSettingAndTheDesktopIsTold) {
  MakeSaver({{".BMP", testsupport::EncodeBytes(Pattern(3, 3), "BMP")}});
  const struct {
    int stretch;
    const char* style;
    const char* option;
  } cases[] = {{1, "2", "'stretched'"},
               {0, "0", "'centered'"},
               {2, "0", "'centered'"},
               {5, "0", "'centered'"}};
  for (const auto& c : cases) {
    tool_calls_.clear();
    ASSERT_EQ(SetFrom(0, c.stretch).outcome, WallpaperOutcome::kApplied);
    const std::optional<StoredValues> v = ReadStoredValues();
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->wallpaper, WallpaperFile().toStdString());
    EXPECT_EQ(v->tile, "0");
    EXPECT_EQ(v->style, c.style) << c.stretch;
    EXPECT_EQ(v->origin_x, "0");
    EXPECT_EQ(v->origin_y, "0");
    // Three desktop calls per setting. Only the first (picture-uri) and the third
    // (picture-options) are checked.
    ASSERT_EQ(tool_calls_.size(), 3u);
    EXPECT_TRUE(tool_calls_[0].startsWith(
        "gsettings set org.gnome.desktop.background picture-uri 'file://"));
    EXPECT_EQ(tool_calls_[2],
              QString("gsettings set org.gnome.desktop.background picture-options ") + c.option);
  }
}

// The first tool call blocks until the test releases it. If the tools ran on the calling thread,
// ApplyWallpaper would never return, because the release comes only afterwards, so the test would
// hang.
TEST_F(WallpaperTest, DesktopToolsInTheBackgroundDoNotHoldTheShow) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<QStringList> first_call;
  std::atomic<int> calls{0};
  const ToolRunner blocking = [&](const QString&, const QStringList& args) {
    if (calls++ == 0) {
      first_call.set_value(args);
      released.wait();  // the tool "hangs" until the test lets it go
    }
    return std::optional<platform::ToolResult>(platform::ToolResult{});
  };
  ASSERT_TRUE(ApplyWallpaper("/w.bmp", kStyleStretched, 0, 0, blocking, true).ok());
  // Back while the first tool still runs; the store already holds the new values.
  EXPECT_EQ(ReadStoredValues()->wallpaper, "/w.bmp");
  // The arguments are "set", the schema, then the key, so index 2 names the key the first call
  // changes.
  EXPECT_EQ(first_call.get_future().get().value(2), "picture-uri");
  release.set_value();
  // The wait is bounded to 5 s. The equality that follows also shows that no call beyond the third
  // was made.
  testsupport::WaitUntil([&] { return calls.load() >= 3; }, 5000);
  EXPECT_EQ(calls.load(), 3);
}

// Style 0 tiles ("1") and is stored with style "0". Style 3 alone keeps its origin, negative
// included (5, -6); every other style stores "0" for both origins. An unknown style such as 10 is
// stored as given.
TEST_F(WallpaperTest, ApplyWallpaperStyleTable) {
  const struct {
    int style, x, y;
    StoredValues expected;
  } cases[] = {
      {0, 5, 6, {"/w.bmp", "1", "0", "0", "0"}},   {1, 5, 6, {"/w.bmp", "0", "0", "0", "0"}},
      {2, 5, 6, {"/w.bmp", "0", "2", "0", "0"}},   {3, 5, -6, {"/w.bmp", "0", "0", "5", "-6"}},
      {10, 5, 6, {"/w.bmp", "0", "10", "0", "0"}},
  };
  for (const auto& c : cases) {
    // This runner returns an empty optional, as if no tool could be run. ApplyWallpaper must still
    // succeed once the values are stored.
    ASSERT_TRUE(ApplyWallpaper("/w.bmp", c.style, c.x, c.y, [](const QString&, const QStringList&) {
                  return std::optional<platform::ToolResult>();
                }).ok());
    const std::optional<StoredValues> v = ReadStoredValues();
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->wallpaper, c.expected.wallpaper);
    EXPECT_EQ(v->tile, c.expected.tile) << c.style;
    EXPECT_EQ(v->style, c.expected.style) << c.style;
    EXPECT_EQ(v->origin_x, c.expected.origin_x) << c.style;
    EXPECT_EQ(v->origin_y, c.expected.origin_y) << c.style;
  }
}

TEST_F(WallpaperTest, NoPictureSlideChangesNothing) {
  MakeSaver({{".BMP", testsupport::EncodeBytes(Pattern(3, 3), "BMP")}});
  display::DisplayWidget display;
  display.Bitmap().SetSize(400, 300);
  display.Bitmap().Clear(0xFF000000u);
  // -1 is before the first slide, and 1 and 99 are past the only one. None of them has a picture.
  for (int item : {-1, 1, 99}) {
    EXPECT_EQ(SetFrom(item, 1, &display).outcome, WallpaperOutcome::kNoPicture);
  }
  EXPECT_FALSE(QFile::exists(WallpaperFile()));
  EXPECT_FALSE(ReadStoredValues().has_value());
  EXPECT_TRUE(tool_calls_.empty());
  // (110, 205) lies inside the box where the notice would be drawn, so black there means no
  // notice.
  EXPECT_EQ(display.Bitmap().GetPixel(110, 205), 0xFF000000u);  // no notice either
}

TEST_F(WallpaperTest, UnreadablePictureKeepsThePreviousWallpaperButShowsTheNotice) {
  MakeSaver({{".BMP", testsupport::EncodeBytes(Pattern(5, 5), "BMP")},
             {".JPG", std::vector<uint8_t>(300, 0x5A)}});
  // Stretch 1 stores style "2", which the failed attempt below must leave in place.
  ASSERT_EQ(SetFrom(0, 1).outcome, WallpaperOutcome::kApplied);
  const QByteArray before = testsupport::ReadFile(WallpaperFile());
  tool_calls_.clear();

  display::DisplayWidget display;
  display.resize(400, 300);
  display.Bitmap().SetSize(400, 300);
  display.Bitmap().Clear(0xFF000000u);
  const WallpaperResult r = SetFrom(1, 0, &display);
  EXPECT_EQ(r.outcome, WallpaperOutcome::kFailed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(testsupport::ReadFile(WallpaperFile()), before);
  EXPECT_EQ(ReadStoredValues()->style, "2");  // still the stretched one from before
  EXPECT_TRUE(tool_calls_.empty());
  EXPECT_TRUE(QDir(QString::fromStdString(platform::GetTempFolder()))
                  .entryList({"SSWIMG*"}, QDir::Files)
                  .isEmpty());

  // The notice: black text on a white box from (100, 200), shown on the surface at once.
  const gfx::Bitmap32& surface = display.Surface();
  int white = 0, black = 0;
  for (int y = 200; y < 215; ++y) {
    for (int x = 100; x < 300; ++x) {
      // The mask drops the alpha byte, so only the colour is compared.
      const gfx::Pixel p = surface.GetPixel(x, y) & 0x00FFFFFFu;
      white += p == 0xFFFFFFu;
      black += p == 0u;
    }
  }
  // The scanned strip is 200 x 15 = 3000 points. More than 500 white and more than 50 black means
  // a box with text, not a stray pixel.
  EXPECT_GT(white, 500);
  EXPECT_GT(black, 50);
  // These points sit one pixel left of and one pixel above the box's corner at (100, 200), and
  // must stay black.
  EXPECT_EQ(surface.GetPixel(99, 205) & 0x00FFFFFFu, 0u);  // nothing left of (100, 200)
  EXPECT_EQ(surface.GetPixel(150, 199) & 0x00FFFFFFu, 0u);
}

}  // namespace
}  // namespace extras
