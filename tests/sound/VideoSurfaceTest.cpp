// Clips through the real player onto its display: each decoder's frames (4:4:4 H.264,
// 4:2:0 VP8 and WMV) reach the panel's picture in the clip's own colour, drawn without
// OpenGL, so a grab of the widget shows them.
#include "sound/VideoSurface.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "support/Application.h"
#include "support/TestMedia.h"
#include "support/Wait.h"
#include "sound/MediaPlayer.h"

namespace sound {
namespace {

// One decoder under test: `name` labels its instance of the test, `encoder` is the gst-launch
// fragment that encodes and muxes, and `extension` ends the clip's file name.
struct ColourCase {
  const char* name;
  const char* encoder;
  const char* extension;
};

class VideoSurfaceTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(VideoSurfaceTest, TheClipsColourReachesThePanel) {
  testsupport::EnsureQtApplication();
  QTemporaryDir dir;
  // The clip lives in the temporary folder, so it is removed when the test ends.
  const QString clip = dir.filePath(QStringLiteral("clip") + GetParam().extension);
  QString error;
  // Twenty-five blue 96 x 64 frames at 25 per second, about one second of video; %1 takes the
  // case's encoder and muxer, %2 the clip's path.
  ASSERT_TRUE(testsupport::RunGstLaunch(
      QStringLiteral("videotestsrc num-buffers=25 pattern=blue ! "
                     "video/x-raw,width=96,height=64,framerate=25/1 ! videoconvert ! %1 ! "
                     "filesink location=%2")
          .arg(GetParam().encoder, clip),
      &error))
      << error.toStdString();

  QWidget panel;
  panel.resize(200, 150);
  MediaPlayer player;
  // The player draws onto the plain widget, over its whole rectangle.
  player.SetDisplay(&panel);
  player.SetDisplayRect(panel.rect());
  player.SetFileName(clip);
  ASSERT_TRUE(player.Open());
  player.SetVolume(0.0f);
  player.Play();
  // Declared outside the check so the failure message shows the last pixel grabbed.
  QRgb centre = 0;
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        const QImage shown = panel.grab().toImage();
        centre = shown.pixel(100, 75);
        // The centre of the 200 x 150 panel; the loose bounds let lossy encoding pass, while grabs
        // taken before the first frame fail and keep the wait polling.
        return qBlue(centre) > 200 && qRed(centre) < 60 && qGreen(centre) < 60;
      },
      10000))
      << "centre " << std::hex << centre;
  player.Close();
}

// Each instance is named after its case's `name`, so a failure reads as h264, vp8 or wmv.
INSTANTIATE_TEST_SUITE_P(Decoders, VideoSurfaceTest,
                         ::testing::Values(ColourCase{"h264", "x264enc ! mp4mux", ".mp4"},
                                           ColourCase{"vp8", "vp8enc ! webmmux", ".webm"},
                                           ColourCase{"wmv", "avenc_wmv2 ! asfmux", ".wmv"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sound
