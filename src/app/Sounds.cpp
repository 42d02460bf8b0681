// The main window's music, enter sounds and the playlist editor: the sound subsystem given
// the package's data and the settings.
#include <QFile>

#include "app/TSSWindow.h"
#include "package/ItemLabel.h"
#include "package/UserPlaylist.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/SkipReport.h"
#include "platform/Trace.h"
#include "slideshow/VideoSlide.h"
#include "sound/EnterSoundPlayer.h"
#include "sound/MediaPlayer.h"
#include "sound/MusicPlaylist.h"
#include "sound/TPlaylistWindow.h"

namespace app {
namespace {

// A sound that cannot be extracted is not played; the line on standard error says why.
bool ExtractRange(const package::PackageFile& package, const package::EmbeddedRange& range,
                  const std::string& dest) {
  const base::Status extracted = package.Extract(range, dest);
  if (!extracted.ok())
    platform::ReportSkipped(package::ItemLabel(range), "not played", extracted.error());
  return extracted.ok();
}

}  // namespace

// Prepares the playlist from the package and the settings and starts the first melody,
// unless muted. Slideshow modes only.
void TSSWindow::StartMusic() {
  SndPlay = std::make_unique<sound::MediaPlayer>();
  EnterSndPlay = std::make_unique<sound::MediaPlayer>();
  music_ = std::make_unique<sound::MusicPlaylist>(*SndPlay, [this](int n) { return Random(n); });

  const sound::MusicSettings music = sound::MusicSettingsOf(settings_);
  std::vector<std::string> custom;
  if (music.UseCustomPlaylist)
    custom = package::LoadCustomPlaylist(platform::UserRegistry(), package_.strings.Title);
  music_->Prepare(music, &package_.melodies, std::move(custom),
                  [this](int index, const std::string& dest) {
                    return ExtractRange(package_, package::MelodyRange(package_, index), dest);
                  });
  // Decoded now and played through a stream opened now, so that each slide's sound is
  // heard as the slide appears.
  if (!music.Mute && !run_mode_.PreviewActive && !package_.enter_sounds.empty()) {
    std::vector<sound::EnterSoundBank::Source> sources;
    // The worker extracts from its own copy, whatever becomes of the window's.
    auto package = std::make_shared<const package::PackageFile>(package_);
    for (int i = 0; i < static_cast<int>(package_.enter_sounds.size()); ++i) {
      const package::EmbeddedRange range = package::EnterSoundRange(package_, i);
      sources.push_back(
          {range.ext, package::ItemLabel(range),
           [package, range](const std::string& dest) { return package->Extract(range, dest); }});
    }
    enter_sound_ = std::make_unique<sound::EnterSoundPlayer>(*EnterSndPlay, std::move(sources));
  }
  music_->Start();
  platform::Trace(QStringLiteral("music started"));
}

void TSSWindow::LoadEnterSound(int index) {
  if (!enter_sound_ || index < 0 || index >= static_cast<int>(package_.enter_sounds.size())) return;
  enter_sound_->LoadEnterSound(index);
  platform::Trace(QStringLiteral("enter sound %1 started").arg(index));
}

// Stops every sound and the clip of a video slide and removes their temporary files; the
// user's own files stay.
void TSSWindow::StopSounds() {
  if (video_) video_->CloseVideo();
  if (coming_clip_) coming_clip_->Drop();
  if (music_) music_->Stop();
  if (enter_sound_) enter_sound_->Stop();
}

void TSSWindow::btnPlaylistEditorClick() {
  if (!playlist_editor_) {
    playlist_preview_ = std::make_unique<sound::MediaPlayer>();
    playlist_editor_ = std::make_unique<sound::TPlaylistWindow>(
        *playlist_preview_, QString::fromStdString(package_.strings.Title), this);
  }
  if (const base::Status saved = sound::EditCustomPlaylist(
          *playlist_editor_, platform::UserRegistry(), package_.strings.Title);
      !saved.ok()) {
    platform::ShowMessage(windowTitle(), QString::fromStdString(saved.error()),
                          platform::MessageIcon::kWarning, this);
  }
}

}  // namespace app
