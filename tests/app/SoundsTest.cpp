// The slideshow's music and enter sounds, heard through a private PulseAudio null sink.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>

#include "SaverFixture.h"
#include "app/TSSWindow.h"
#include "package/Settings.h"
#include "package/UserPlaylist.h"
#include "platform/Registry.h"
#include "platform/TempFolder.h"
#include "sound/MusicPlaylist.h"
#include "support/Application.h"
#include "support/Images.h"
#include "support/PulseAudioServer.h"
#include "support/Saver.h"
#include "support/TestMedia.h"
#include "support/Wait.h"
#include "trans/Engine.h"

namespace app {
namespace {

using testsupport::Bytes;

class SoundsTest : public testing::WindowTest {
 protected:
  // The server comes before the test program's first player.
  static void SetUpTestSuite() { testsupport::SharedPulseAudio(); }

  void SetUp() override {
    ASSERT_TRUE(testsupport::SharedPulseAudio().running)
        << "no sound server: " << testsupport::SharedPulseAudio().error.toStdString();
    WindowTest::SetUp();
  }

  // One picture slide; `melodies` WAV melodies of `seconds` each; an enter sound on the
  // slide when asked.
  static package::PackageDescription Package(int melodies, double seconds, bool enter_sound) {
    package::PackageDescription d = testing::TwoSlidePackage();
    d.slides.resize(1);
    d.trailer.AllowPresentation = true;
    for (int i = 0; i < melodies; ++i) {
      package::MelodyEntry m;
      m.record.FileExt = ".wav";
      m.media.bytes = Bytes(testsupport::WavBytes(seconds, 330 + 110 * i));
      m.media.compressed = i % 2 == 1;
      d.melodies.push_back(m);
    }
    if (enter_sound) {
      package::EnterSoundEntry e;
      e.record.FileExt = ".wav";
      e.media.bytes = Bytes(testsupport::WavBytes(0.5, 880));
      d.enter_sounds.push_back(e);
      d.slides[0].record.EnterSoundIndex = 0;
    }
    return d;
  }

  void StoreSettings(const package::PackageDescription& d,
                     const std::function<void(package::SaverSettings&)>& change) {
    package::SaverSettings s = package::DefaultSettings(d.trailer, d.strings);
    change(s);
    ASSERT_TRUE(package::WriteSettings(platform::UserRegistry(), d.strings.Title, s).ok());
  }

  // Starts the package as a presentation and records what comes out for `ms`, or until
  // `done` holds (`ms` at most).
  std::vector<int16_t> RunAndRecord(
      const package::PackageDescription& d, int ms, std::unique_ptr<TSSWindow>* window,
      const std::function<bool()>& done = [] { return false; }, bool from_other_file = false) {
    const std::string exe = testsupport::WriteSaverIn(dir_.path(), "show.exe", d);
    QString error;
    testsupport::MonitorRecording rec(dir_.filePath("monitor.raw"));
    EXPECT_TRUE(rec.Start(&error)) << error.toStdString();
    TSSWindow::StartInfo start;
    start.package_path = QString::fromStdString(exe);
    if (from_other_file) {
      // The bare run-time playing the package at the end of another file.
      start.own_package = false;
      start.presentation = true;
    }
    *window = std::make_unique<TSSWindow>(start);
    EXPECT_FALSE((*window)->EndRequested());
    (*window)->show();
    testsupport::WaitUntil(done, ms);
    return rec.Stop();
  }

  QStringList SoundFilesLeft() const {
    const QDir temp(QString::fromStdString(platform::GetTempFolder()));
    return temp.entryList({"SSSND*", "SSSnd*"}, QDir::Files);
  }
};

struct HeardCase {
  const char* name;
  int melodies;
  bool enter_sound;
  bool mute;
  bool heard;
};
void PrintTo(const HeardCase& c, std::ostream* os) { *os << c.name; }

class SoundsHeardTest : public SoundsTest, public ::testing::WithParamInterface<HeardCase> {};

// Music alone, the enter sound alone, both, and both muted; Esc then leaves no sound file.
TEST_P(SoundsHeardTest, WhatPlaysIsHeardAndLeavesNoFile) {
  const HeardCase& c = GetParam();
  package::PackageDescription d = Package(c.melodies, 0.6, c.enter_sound);
  StoreSettings(d, [&](package::SaverSettings& s) {
    s.Mute = c.mute;
    s.Loop = false;
  });
  std::unique_ptr<TSSWindow> w;
  const bool music = c.melodies > 0 && !c.mute;
  // With music, until both melodies have played (0.6 s each) and the list has run out.
  const std::vector<int16_t> samples = RunAndRecord(d, music ? 15000 : 1500, &w, [&] {
    return music && w && w->Music() && w->Music()->CurrentMelody() == 2;
  });
  if (c.heard) {
    EXPECT_GT(testsupport::Peak(samples), 1000) << "silence";
  } else {
    EXPECT_EQ(testsupport::Peak(samples), 0) << "sound while muted";
  }
  if (music) {
    EXPECT_EQ(w->Music()->CurrentMelody(), 2) << "both melodies end";
  }
  w->HandleMessage(QueuedMessage{kWmKeyDown, kVkEscape, {}});
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(SoundFilesLeft().isEmpty()) << SoundFilesLeft().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundsHeardTest,
                         ::testing::Values(HeardCase{"Music", 2, false, false, true},
                                           HeardCase{"EnterSound", 0, true, false, true},
                                           HeardCase{"Both", 2, true, false, true},
                                           HeardCase{"Muted", 2, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's own list plays instead of the built-in melodies, and his files stay.
TEST_F(SoundsTest, UsersOwnPlaylistIsHeardAndKept) {
  package::PackageDescription d = Package(1, 0.3, false);
  const QString own = dir_.filePath("own.wav");
  ASSERT_TRUE(testsupport::WriteFile(own, testsupport::WavBytes(3.0, 523)));
  StoreSettings(d, [](package::SaverSettings& s) { s.UseCustomPlaylist = true; });
  ASSERT_TRUE(
      package::SaveCustomPlaylist(platform::UserRegistry(), d.strings.Title, {own.toStdString()})
          .ok());
  std::unique_ptr<TSSWindow> w;
  const std::vector<int16_t> samples = RunAndRecord(d, 1000, &w);
  EXPECT_GT(testsupport::Peak(samples), 1000);
  EXPECT_EQ(w->Music()->CustomPlaylist(), std::vector<std::string>{own.toStdString()});
  EXPECT_EQ(w->Music()->CurrentMelody(), 0);
  w->HandleMessage(QueuedMessage{kWmKeyDown, kVkEscape, {}});
  EXPECT_TRUE(QFile::exists(own));
}

// The sounds come from the file that holds the package, not from the program's own file.
TEST_F(SoundsTest, PackageOfAnotherFileIsHeard) {
  package::PackageDescription d = Package(1, 0.4, true);
  StoreSettings(d, [](package::SaverSettings& s) { s.Loop = false; });
  std::unique_ptr<TSSWindow> w;
  const std::vector<int16_t> samples = RunAndRecord(
      d, 15000, &w, [&] { return w && w->Music() && w->Music()->CurrentMelody() == 1; }, true);
  EXPECT_GT(testsupport::Peak(samples), 1000);
  EXPECT_EQ(w->Music()->CurrentMelody(), 1) << "the melody played to its end";
}

// Pausing the presentation leaves the music playing.
TEST_F(SoundsTest, PausedPresentationKeepsTheMusic) {
  package::PackageDescription d = Package(1, 4.0, false);
  std::unique_ptr<TSSWindow> w;
  RunAndRecord(d, 300, &w);
  w->ActPauseExecute();
  QString error;
  testsupport::MonitorRecording rec(dir_.filePath("paused.raw"));
  ASSERT_TRUE(rec.Start(&error)) << error.toStdString();
  EXPECT_TRUE(rec.WaitUntilHeard(1000, 10000));
  EXPECT_GT(testsupport::Peak(rec.Stop()), 1000);
  w->close();
  EXPECT_TRUE(SoundFilesLeft().isEmpty()) << "closing by the panel also removes the files";
}

}  // namespace
}  // namespace app
