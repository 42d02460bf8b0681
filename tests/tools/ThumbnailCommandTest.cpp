// saverpack thumbnail: the first slide the show can put on screen, composed as the show
// does it, scaled to the asked size; clear errors that name the command and the file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include "support/Images.h"
#include "tools/SaverpackFixture.h"

namespace {

constexpr QRgb kBackdrop = 0xFF008000;  // BackColor1 = BackColor2 = 0x00008000
constexpr QRgb kPicture = 0xFF0000FF;
constexpr QRgb kCaptionBox = 0xFFFF0000;  // CaptionBackColor 0x000000FF

std::string Png(int w, int h, QRgb color) {
  return testsupport::Encode(testsupport::Plain(color, w, h), "png").toStdString();
}

// Within a few steps of each channel: scaling and PNG keep solid areas exact, but edges
// are blended.
bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 &&
         std::abs(qBlue(a) - qBlue(b)) < 8;
}

class ThumbnailTest : public SaverpackTest {
 protected:
  // A saver whose slides are `slides` (manifest entries); a solid green backdrop.
  fs::path BuildSaver(const QJsonArray& slides) {
    Save(dir_ / "blue.png", Png(80, 60, kPicture));
    Save(dir_ / "broken.png", Noise(300, 3));
    const QJsonObject manifest{
        {"settings",
         QJsonObject{{"BackColor1", 0x008000}, {"BackColor2", 0x008000}, {"Stretch", 2}}},
        {"strings", QJsonObject{{"Title", "Thumbs"}}},
        {"slides", slides}};
    const fs::path saver = dir_ / "Show.scr";
    const ToolRun built =
        Saverpack({"build", Q(WriteManifest(manifest)), "-o", Q(saver), "--runtime", Q(runtime_)});
    EXPECT_EQ(built.code, 0) << built.err;
    return saver;
  }

  QImage Thumbnail(const fs::path& saver, const QStringList& extra = {}) {
    const fs::path png = dir_ / "thumb.png";
    const ToolRun run = Saverpack(QStringList{"thumbnail", Q(saver), Q(png)} + extra);
    EXPECT_EQ(run.code, 0) << run.err;
    return QImage(Q(png));
  }
};

QJsonObject Slide(const char* file, int size_mode = -1) {
  return QJsonObject{{"file", file}, {"SizeMode", size_mode}};
}

TEST_F(ThumbnailTest, ComposesTheFirstSlideOnItsBackdropAtTheAskedSize) {
  struct Case {
    int size_mode;
    QRgb centre;
    QRgb corner;
  };
  // Centred unscaled, the 80 x 60 picture covers the middle of a 320 x 240 screen only;
  // stretched, it covers all of it.
  for (const Case& c : {Case{2, kPicture, kBackdrop}, Case{1, kPicture, kPicture}}) {
    SCOPED_TRACE(c.size_mode);
    const fs::path saver =
        BuildSaver(QJsonArray{Slide("blue.png", c.size_mode), Slide("broken.png")});
    const QImage thumb = Thumbnail(saver, {"--screen", "320x240", "--size", "160"});
    ASSERT_EQ(thumb.size(), QSize(160, 120));
    EXPECT_TRUE(Near(thumb.pixel(80, 60), c.centre)) << std::hex << thumb.pixel(80, 60);
    EXPECT_TRUE(Near(thumb.pixel(4, 4), c.corner)) << std::hex << thumb.pixel(4, 4);
    // The picture's edge in the centred mode: 120 of 320 screen pixels in, halved.
    if (c.size_mode == 2) {
      EXPECT_TRUE(Near(thumb.pixel(57, 60), kBackdrop));
      EXPECT_TRUE(Near(thumb.pixel(63, 60), kPicture));
    }
  }
}

TEST_F(ThumbnailTest, KeepsTheScreensShapeWithinTheSize) {
  const fs::path saver = BuildSaver(QJsonArray{Slide("blue.png", 1)});
  EXPECT_EQ(Thumbnail(saver, {"--screen", "400x200", "--size", "100"}).size(), QSize(100, 50));
  // The thumbnailer's default: a 16:9 screen within 256 x 256.
  EXPECT_EQ(Thumbnail(saver).size(), QSize(256, 144));
}

TEST_F(ThumbnailTest, DrawsTheCaptionAsTheShowDoes) {
  QJsonObject slide = Slide("blue.png", 1);
  slide["CaptionText"] = "Caption";
  slide["CaptionPosition"] = 3;  // bottom-left
  slide["CaptionSize"] = 20;
  slide["CaptionBackColor"] = 0x0000FF;
  slide["CaptionTransparent"] = 0;
  const QImage thumb =
      Thumbnail(BuildSaver(QJsonArray{slide}), {"--screen", "320x240", "--size", "320"});
  ASSERT_EQ(thumb.size(), QSize(320, 240));
  EXPECT_TRUE(Near(thumb.pixel(2, 237), kCaptionBox)) << std::hex << thumb.pixel(2, 237);
  EXPECT_TRUE(Near(thumb.pixel(300, 10), kPicture));
}

TEST_F(ThumbnailTest, PassesOverASlideThatCannotBeShown) {
  const fs::path saver = BuildSaver(QJsonArray{Slide("broken.png", 1), Slide("blue.png", 1)});
  const QImage thumb = Thumbnail(saver, {"--screen", "320x240", "--size", "64"});
  EXPECT_TRUE(Near(thumb.pixel(32, 24), kPicture)) << std::hex << thumb.pixel(32, 24);
}

TEST_F(ThumbnailTest, FailsClearlyAndWritesNothing) {
  const fs::path broken_only = BuildSaver(QJsonArray{Slide("broken.png")});
  Save(dir_ / "notes.scr", "not a saver at all");
  const fs::path out = dir_ / "out.png";
  struct Case {
    QStringList args;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {{Q(dir_ / "missing.scr"), Q(out)}, 1, (dir_ / "missing.scr").string()},
      {{Q(dir_ / "notes.scr"), Q(out)}, 1, (dir_ / "notes.scr").string()},
      {{Q(broken_only), Q(out)}, 1, "no slide can be shown"},
      {{Q(broken_only)}, 2, "needs FILE and OUTPUT.png"},
      {{Q(broken_only), Q(out), "--size", "0"}, 2, "--size"},
      {{Q(broken_only), Q(out), "--screen", "wide"}, 2, "--screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun run = Saverpack(QStringList{"thumbnail"} + c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find("saverpack thumbnail: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
