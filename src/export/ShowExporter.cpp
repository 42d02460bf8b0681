#include "export/ShowExporter.h"

#include <QObject>
#include <QTimer>
#include <memory>

#include "export/ClipDecoder.h"
#include "export/DecodingPlayer.h"
#include "export/FlashCapture.h"
#include "gfx/Color.h"
#include "gfx/RecordingCanvas.h"
#include "package/ItemLabel.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/SkipReport.h"
#include "slideshow/Backdrop.h"
#include "slideshow/DisplayPanel.h"
#include "slideshow/FlashSlide.h"
#include "slideshow/GifAnimation.h"
#include "slideshow/ItemKind.h"
#include "slideshow/Logo.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/SlideComposer.h"
#include "slideshow/SwfHeader.h"
#include "sound/EnterSound.h"
#include "sound/MusicPlaylist.h"
#include "trans/Engine.h"
#include "trans/Random.h"
#include "trans/Synchronizer.h"
#include "trans/TransThread.h"

namespace showexport {
namespace {

int ShowRandom(int n) { return trans::Random(n); }

}  // namespace

std::vector<std::string> FlashMovieLabels(const package::PackageFile& package) {
  std::vector<std::string> labels;
  for (size_t i = 0; i < package.items.size(); ++i) {
    if (slideshow::KindOfExtension(package.items[i].FileExt) == slideshow::ItemKind::kFlash) {
      labels.push_back(package::ItemLabel(package::SlideItemRange(package, static_cast<int>(i))));
    }
  }
  return labels;
}

ShowExporter::ShowExporter(const package::PackageFile& package,
                           const package::SaverSettings& settings, const ExportOptions& options)
    : package_(package), settings_(settings), options_(options) {
  package::ApplySettings(settings_, &package_.trailer, &package_.strings);
  trans::RandSeed(options_.seed);
  PlanOptions plan_options;
  plan_options.width = options_.width;
  plan_options.loops = options_.loops;
  plan_options.skip_movies = options_.skip_movies;
  plan_ = PlanShow(package_, settings_, plan_options);
}

// One run's state: the canvas the show is drawn on, the clock in output frames and
// audio samples, and the sound players.
class ShowExporter::Session {
 public:
  Session(ShowExporter& owner, Encoder& encoder, const std::atomic<bool>& cancel)
      : owner_(owner),
        encoder_(encoder),
        cancel_(cancel),
        canvas_(owner.options_.width, owner.options_.height),
        gif_(&timer_owner_) {
    // The display starts black, as an empty window shows.
    canvas_.Image().Clear(0xFF000000u);
  }

  base::Status Run(const std::function<void(const ExportProgress&)>& progress);

 private:
  // Writes every output frame shown before `ms` (show time), and the sound up to it.
  bool EmitUntil(int64_t ms);
  bool MixUntil(int64_t sample);
  void StartSounds();
  void StartEnterSound(int index);
  // Plays the transition to `frame` from show time `start`; returns when it ends there.
  bool PlayTransition(const gfx::Bitmap32& frame, const PlannedSlide& slide, int64_t start,
                      int64_t* end);
  // Runs the slide's GIF frames by their delays from `start` until `end`.
  bool AnimateGif(int64_t start, int64_t end);
  // How a clip or movie slide went: played, not playable (`why` says why; nothing was
  // shown), or the export stopped on the way.
  struct MediaOutcome {
    enum class Kind { kPlayed, kNotPlayable, kStopped };
    Kind kind = Kind::kPlayed;
    std::string why;
  };
  static MediaOutcome Played() { return {MediaOutcome::Kind::kPlayed, {}}; }
  static MediaOutcome NotPlayable(std::string why) {
    return {MediaOutcome::Kind::kNotPlayable, std::move(why)};
  }
  static MediaOutcome Stopped() { return {MediaOutcome::Kind::kStopped, {}}; }
  static constexpr MediaOutcome::Kind kPlayed = MediaOutcome::Kind::kPlayed;
  static constexpr MediaOutcome::Kind kStopped = MediaOutcome::Kind::kStopped;
  // Plays a clip slide from `start`: the backdrop and logo, then the clip's pictures in its
  // panel and its sound. *end: when its last picture ends.
  MediaOutcome PlayClip(const slideshow::ComposedSlide& composed, const PlannedSlide& slide,
                        int64_t start, int64_t* end);
  // Plays a Flash slide from `start` as PlayClip plays a clip: the movie's frames from the
  // player, one per output frame, until the slide's interval or the movie's end.
  MediaOutcome PlayFlash(const slideshow::ComposedSlide& composed, const PlannedSlide& slide,
                         int64_t start, int64_t* end);
  slideshow::SlideSources Sources();
  // Why the run stopped: interrupted, or the encoder's error.
  base::Status Failed() const {
    if (cancel_.load()) return base::Status::Error("interrupted");
    if (!encoder_.Error().empty())
      return base::Status::Error("the encoder failed: " + encoder_.Error());
    return base::Status::Error("");
  }

  ShowExporter& owner_;
  Encoder& encoder_;
  const std::atomic<bool>& cancel_;
  gfx::RecordingCanvas canvas_;
  bool canvas_changed_ = true;
  int64_t next_sample_ = 0;
  QObject timer_owner_;
  slideshow::GifAnimation gif_;
  slideshow::BackdropState backdrop_;
  slideshow::SlideComposer composer_;
  slideshow::SlidePictureLoadFn slide_loader_;
  std::unique_ptr<DecodingPlayer> music_player_;
  std::unique_ptr<DecodingPlayer> enter_player_;
  std::unique_ptr<DecodingPlayer> clip_player_;
  std::unique_ptr<sound::MusicPlaylist> music_;
  std::unique_ptr<sound::EnterSound> enter_sound_;
  std::vector<package::MelodyRecord> melodies_;
  std::vector<float> mix_;
  std::function<void()> on_frame_;
};

bool ShowExporter::Session::MixUntil(int64_t sample) {
  while (next_sample_ < sample) {
    const int frames = static_cast<int>(std::min<int64_t>(sample - next_sample_, 4096));
    mix_.assign(static_cast<size_t>(frames) * kAudioChannels, 0.0f);
    if (music_player_) music_player_->MixInto(mix_.data(), frames);
    if (enter_player_) enter_player_->MixInto(mix_.data(), frames);
    if (clip_player_) clip_player_->MixInto(mix_.data(), frames);
    for (float& s : mix_) s = std::clamp(s, -1.0f, 1.0f);
    if (!encoder_.PushAudio(mix_.data(), frames, next_sample_)) return false;
    next_sample_ += frames;
  }
  return true;
}

bool ShowExporter::Session::EmitUntil(int64_t ms) {
  const int fps = owner_.options_.fps;
  int64_t& frame = owner_.next_frame_;
  while (frame * 1000 < ms * fps) {
    if (cancel_.load()) return false;
    const bool ok =
        canvas_changed_ ? encoder_.PushFrame(canvas_.Image(), frame) : encoder_.RepeatFrame(frame);
    if (!ok) return false;
    canvas_changed_ = false;
    ++frame;
    // The sound that plays while this frame is shown.
    if (!MixUntil(frame * kAudioRate / fps)) return false;
    if (on_frame_) on_frame_();
  }
  return MixUntil(ms * kAudioRate / 1000);
}

slideshow::SlideSources ShowExporter::Session::Sources() {
  const ExportOptions& o = owner_.options_;
  slideshow::SlideSources s;
  s.package = &owner_.package_;
  s.global_size_mode = owner_.settings_.Stretch;
  s.backdrop = &backdrop_.Backdrop;
  s.logo = backdrop_.LogoBitmap ? &*backdrop_.LogoBitmap : nullptr;
  s.logo_placement = backdrop_.Logo;
  s.load_picture = &slideshow::LoadFullPicture;
  if (!slide_loader_) slide_loader_ = slideshow::MakeSlidePictureLoader(o.width, o.height);
  s.load_slide_picture = slide_loader_;
  s.load_slide_part = slideshow::MakeSlidePartLoader();
  s.random = &ShowRandom;
  s.gif_key_color = gfx::ColorToPixel(backdrop_.Settings.BackColor1);
  return s;
}

void ShowExporter::Session::StartSounds() {
  const package::SaverSettings& settings = owner_.settings_;
  const package::PackageFile& package = owner_.package_;
  music_player_ = std::make_unique<DecodingPlayer>();
  enter_player_ = std::make_unique<DecodingPlayer>();
  clip_player_ = std::make_unique<DecodingPlayer>();
  music_ = std::make_unique<sound::MusicPlaylist>(*music_player_, &ShowRandom);
  enter_sound_ = std::make_unique<sound::EnterSound>(*enter_player_);
  const sound::MusicSettings music = sound::MusicSettingsOf(settings);
  melodies_ = package.melodies;
  music_->Prepare(music, &melodies_, owner_.options_.custom_playlist,
                  [&package](int index, const std::string& dest) {
                    const package::EmbeddedRange range = package::MelodyRange(package, index);
                    const base::Status extracted = package.Extract(range, dest);
                    if (!extracted.ok())
                      platform::ReportSkipped(package::ItemLabel(range), "not played",
                                              extracted.error());
                    return extracted.ok();
                  });
  music_->Start();
}

void ShowExporter::Session::StartEnterSound(int index) {
  const package::PackageFile& package = owner_.package_;
  if (owner_.settings_.Mute || index < 0 || index >= static_cast<int>(package.enter_sounds.size()))
    return;
  const package::EmbeddedRange range = package::EnterSoundRange(package, index);
  enter_sound_->LoadEnterSound(
      range.ext,
      [&package, range](const std::string& dest) {
        const base::Status extracted = package.Extract(range, dest);
        if (!extracted.ok())
          platform::ReportSkipped(package::ItemLabel(range), "not played", extracted.error());
        return extracted.ok();
      },
      package::ItemLabel(range));
}

bool ShowExporter::Session::PlayTransition(const gfx::Bitmap32& frame, const PlannedSlide& slide,
                                           int64_t start, int64_t* end) {
  *end = start;
  if (slide.effect == 0) {
    canvas_.CopyRect(frame.BoundsRect(), frame, frame.BoundsRect());
    canvas_changed_ = true;
    return true;
  }
  // The worker's own body on this thread with no frame delay: the clock is ours, and each
  // step's picture is sampled at the times it is on screen.
  trans::DirectSynchronizer sync;
  trans::Engine engine(sync);
  engine.PrepareDirectRun(slide.steps);
  trans::TTransThread worker(engine, slide.effect, canvas_, frame, 0);
  // Each frame is on screen from its start until the next one starts, one frame delay
  // later when it waits, at once when it does not; the final copy follows the last.
  int64_t now = start;
  bool ok = true;
  const auto emit_until_now = [&] {
    if (ok && !EmitUntil(now)) {
      ok = false;
      engine.SetTransitionAbort(true);
    }
  };
  worker.FrameHook = [&](trans::TTransThread::Event) {
    canvas_.ClearCopies();
    emit_until_now();
    canvas_changed_ = true;
  };
  worker.WaitHook = [&] {
    canvas_changed_ = true;
    now += kStepMs;
    emit_until_now();
  };
  worker.Execute();
  canvas_.ClearCopies();
  canvas_changed_ = true;
  *end = now;
  return ok;
}

bool ShowExporter::Session::AnimateGif(int64_t start, int64_t end) {
  if (!gif_.Loaded()) return true;
  QTimer* timer = gif_.GifTimer();
  // The show starts the frames 1 ms after the slide is complete; each then waits its delay.
  gif_.AnimateGif();
  int64_t at = start + (timer->isActive() ? timer->interval() : 0);
  while (timer->isActive() && at < end) {
    timer->stop();
    if (!EmitUntil(at)) return false;
    gif_.GifTimerTimer();
    at += timer->isActive() ? std::max(timer->interval(), 1) : 0;
  }
  gif_.StopGif();
  return true;
}

ShowExporter::Session::MediaOutcome ShowExporter::Session::PlayClip(
    const slideshow::ComposedSlide& composed, const PlannedSlide& slide, int64_t start,
    int64_t* end) {
  const ExportOptions& o = owner_.options_;
  const package::SlideItemRecord& item = owner_.package_.items[slide.item];
  base::Result<std::unique_ptr<ClipDecoder>> opened = ClipDecoder::Open(composed.temp_file);
  if (!opened.ok()) return NotPlayable(opened.error());
  ClipDecoder& clip = *opened.value();
  ClipDecoder::Frame frame;
  if (!clip.Next(&frame))
    return NotPlayable(clip.Error().empty() ? "the clip has no picture" : clip.Error());
  if (slideshow::MediaFrameTooLarge(frame.picture.Width(), frame.picture.Height(), o.width,
                                    o.height)) {
    return NotPlayable("the clip's pictures are far larger than the frame");
  }
  const int mode = item.SizeMode == -1 ? owner_.settings_.Stretch : item.SizeMode;
  const gfx::Rect panel = slideshow::PlaceDisplayPanel(
      mode, {0, 0, frame.picture.Width(), frame.picture.Height()}, o.width, o.height, &ShowRandom);
  // The slide's backdrop and logo around the panel, shown at once.
  gfx::Bitmap32 base = composed.frame;
  slideshow::DrawLogo(base, backdrop_.LogoBitmap ? &*backdrop_.LogoBitmap : nullptr,
                      backdrop_.Logo);
  canvas_.CopyRect(base.BoundsRect(), base, base.BoundsRect());
  canvas_changed_ = true;
  if (!MixUntil(start * kAudioRate / 1000)) return Stopped();
  clip_player_->SetFileName(QString::fromStdString(composed.temp_file));
  if (clip_player_->Open()) {
    clip_player_->SetVolume(owner_.package_.trailer.MuteVideo ? 0.0f : 1.0f);
    clip_player_->Play();
  }
  int64_t shown_until = 0;
  do {
    if (!EmitUntil(start + frame.start_ms)) {
      clip_player_->Close();
      return Stopped();
    }
    frame.picture.SetDrawMode(gfx::DrawMode::kOpaque);
    frame.picture.SetFilter(gfx::StretchFilter::kLinear);
    canvas_.Image().DrawStretched(panel, frame.picture);
    canvas_changed_ = true;
    shown_until = std::max(shown_until, frame.end_ms);
  } while (clip.Next(&frame));
  // A clip that fails on the way ends like one that has run out.
  if (!clip.Error().empty()) {
    platform::ReportSkipped(
        package::ItemLabel(package::SlideItemRange(owner_.package_, slide.item)), "ended early",
        clip.Error());
  }
  *end = start + shown_until;
  const bool ok = EmitUntil(*end);
  clip_player_->Close();
  return ok ? Played() : Stopped();
}

ShowExporter::Session::MediaOutcome ShowExporter::Session::PlayFlash(
    const slideshow::ComposedSlide& composed, const PlannedSlide& slide, int64_t start,
    int64_t* end) {
  const ExportOptions& o = owner_.options_;
  const package::SlideItemRecord& item = owner_.package_.items[slide.item];
  if (o.flash_player_dir.empty()) return NotPlayable("no Flash player");
  const std::optional<slideshow::SwfFrameSize> size =
      slideshow::ReadSwfFrameSize(composed.temp_file);
  if (!size || !slideshow::SwfHeaderComplete(composed.temp_file))
    return NotPlayable("the movie's header cannot be read");
  if (slideshow::MediaFrameTooLarge(size->width, size->height, o.width, o.height))
    return NotPlayable("the movie's frames are too large to show");
  const int mode = item.SizeMode == -1 ? owner_.settings_.Stretch : item.SizeMode;
  const gfx::Rect panel = slideshow::PlaceDisplayPanel(mode, {0, 0, size->width, size->height},
                                                       o.width, o.height, &ShowRandom);
  base::Result<std::unique_ptr<FlashCapture>> started = FlashCapture::Start(
      o.flash_player_dir, composed.temp_file, panel.Width(), panel.Height(), o.fps);
  if (!started.ok()) return NotPlayable(started.error());
  FlashCapture& movie = *started.value();
  // The show's end: the slide's interval, or the movie's end (seen by the show's 100 ms
  // check, the next slide 1 ms later) unless the slide plays on whatever the movie does.
  int64_t length = slide.interval_ms;
  if (item.Duration != slideshow::kFlashNoEnd) {
    const auto timeline = slideshow::ReadSwfTimeline(composed.temp_file);
    const std::optional<int> play_ms = timeline ? timeline->PlayLengthMs() : std::nullopt;
    if (play_ms) {
      const int64_t seen = (static_cast<int64_t>(*play_ms) + 99) / 100 * 100 + 1;
      length = item.Duration < 0 ? seen : std::min(length, seen);
    }
  }
  *end = start + length;
  gfx::Bitmap32 base = composed.frame;
  slideshow::DrawLogo(base, backdrop_.LogoBitmap ? &*backdrop_.LogoBitmap : nullptr,
                      backdrop_.Logo);
  canvas_.CopyRect(base.BoundsRect(), base, base.BoundsRect());
  canvas_changed_ = true;
  if (!EmitUntil(start)) return Stopped();
  gfx::Bitmap32 frame;
  while (owner_.next_frame_ * 1000 < *end * o.fps) {
    if (const base::Status next = movie.Next(&frame); !next.ok()) {
      // A player that fails on the way ends the slide like the movie's end, at once.
      platform::ReportSkipped(
          package::ItemLabel(package::SlideItemRange(owner_.package_, slide.item)), "ended early",
          next.error());
      *end = std::max(start, owner_.next_frame_ * 1000 / o.fps);
      break;
    }
    canvas_.CopyRect(panel, frame, frame.BoundsRect());
    canvas_changed_ = true;
    // Exactly this output frame.
    if (!EmitUntil((owner_.next_frame_ + 1) * 1000 / o.fps)) return Stopped();
  }
  if (!EmitUntil(*end)) return Stopped();
  return Played();
}

base::Status ShowExporter::Session::Run(
    const std::function<void(const ExportProgress&)>& progress) {
  const ExportOptions& o = owner_.options_;
  package::PackageFile& package = owner_.package_;
  const package::PackageTrailer& t = package.trailer;

  slideshow::BackdropSources sources;
  sources.Package = &package;
  if (t.BackgroundPackedSize != 0)
    sources.Background = package::SectionRange(package, package::EmbeddedKind::Background);
  if (t.LogoPackedSize > 0)
    sources.Logo = package::SectionRange(package, package::EmbeddedKind::Logo);
  sources.LogoTransparentColor = t.LogoTransparentColor;
  sources.Placement = slideshow::LogoPlacement{t.LogoAnchor, t.LogoX, t.LogoY};
  slideshow::BackdropSettings backdrop_settings = slideshow::BackdropSettingsFromTrailer(t);
  // A desktop snapshot belongs to a screen; the export draws the gradient instead.
  backdrop_settings.DesktopBackground = false;
  if (base::Status built =
          slideshow::BuildBackdrop(backdrop_, backdrop_settings, sources, o.width, o.height,
                                   &ShowRandom, &slideshow::LoadFullPicture);
      !built.ok()) {
    return built;
  }

  StartSounds();
  ExportProgress state;
  state.slides = static_cast<int>(owner_.plan_.size());
  state.total_ms = owner_.LengthMs();
  int64_t last_report = -1;
  on_frame_ = [&] {
    const int64_t shown = owner_.next_frame_ * 1000 / o.fps;
    if (shown / 1000 == last_report / 1000) return;
    last_report = shown;
    state.shown_ms = shown;
    if (progress) progress(state);
  };

  int64_t now = 0;
  for (const PlannedSlide& slide : owner_.plan_) {
    ++state.slide;
    gif_.StopGif();
    slideshow::RefreshBackdrop(backdrop_, &ShowRandom);
    slideshow::ComposedSlide composed =
        composer_.Compose(Sources(), slide.item, false, o.width, o.height);
    // Each slide is composed once: the composer's own copies of its picture would only
    // hold memory while the encoder needs it most.
    composer_.ItemPicture = gfx::Bitmap32();
    composer_.ItemMask.reset();
    if (!composer_.IsGif) composer_.GifBase = gfx::Bitmap32();
    using Status = slideshow::ComposedSlide::Status;
    if (progress) {
      state.shown_ms = now;
      progress(state);
    }
    int64_t shown_from = now;
    bool clip_played = false;
    bool flash_played = false;  // shown_from is then the slide's end
    if (composed.status == Status::kMedia && composed.kind == slideshow::ItemKind::kVideo) {
      const MediaOutcome played = PlayClip(composed, slide, now, &shown_from);
      clip_played = played.kind == kPlayed;
      if (!clip_played) {
        package::DeleteTempFile(composed.temp_file);
        if (played.kind == kStopped) return Failed();
        // The previous slide stays for the interval, as on screen.
        platform::ReportSkipped(package::ItemLabel(package::SlideItemRange(package, slide.item)),
                                "not shown", played.why);
      }
    } else if (composed.status == Status::kMedia && composed.kind == slideshow::ItemKind::kFlash) {
      const MediaOutcome played = PlayFlash(composed, slide, now, &shown_from);
      flash_played = played.kind == kPlayed;
      if (!flash_played) {
        package::DeleteTempFile(composed.temp_file);
        if (played.kind == kStopped) return Failed();
        platform::ReportSkipped(package::ItemLabel(package::SlideItemRange(package, slide.item)),
                                "not shown", played.why);
        shown_from = now;
      }
    } else if (composed.status != Status::kPicture) {
      // The previous slide stays for the interval, as on screen.
      platform::ReportSkipped(package::ItemLabel(package::SlideItemRange(package, slide.item)),
                              "not shown", composed.error);
    } else {
      if (composed.kind == slideshow::ItemKind::kGif &&
          gif_.LoadGif(QString::fromStdString(composed.temp_file))) {
        slideshow::GifAnimation::Target target;
        target.gif_base = &composer_.GifBase;
        target.item_rect = composer_.ItemRect;
        target.back_color = gfx::ColorToPixel(backdrop_.Settings.BackColor1);
        target.show = [this](const gfx::Bitmap32& work) {
          canvas_.CopyRect(work.BoundsRect(), work, work.BoundsRect());
          canvas_changed_ = true;
        };
        gif_.SetTarget(std::move(target));
      }
      if (!MixUntil(now * kAudioRate / 1000)) return Failed();
      StartEnterSound(package.items[slide.item].EnterSoundIndex);
      if (!PlayTransition(composed.frame, slide, now, &shown_from)) {
        package::DeleteTempFile(composed.temp_file);
        return Failed();
      }
    }
    package::DeleteTempFile(composed.temp_file);
    // A clip's end brings the next slide at once (the slide timer at 1 ms).
    const int64_t slide_end = flash_played  ? shown_from
                              : clip_played ? shown_from + 1
                                            : shown_from + slide.interval_ms;
    if (!AnimateGif(shown_from, slide_end) || !EmitUntil(slide_end)) return Failed();
    now = slide_end;
  }
  if (music_) music_->Stop();
  if (enter_sound_) enter_sound_->Stop();
  return base::Status::Ok();
}

base::Status ShowExporter::Run(Encoder& encoder,
                               const std::function<void(const ExportProgress&)>& progress,
                               const std::atomic<bool>& cancel) {
  next_frame_ = 0;
  Session session(*this, encoder, cancel);
  return session.Run(progress);
}

}  // namespace showexport
