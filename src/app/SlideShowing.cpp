// The slideshow as the main window runs it: each slide composed off screen, written to
// the display without a repaint, then shown directly or through a transition; the slide
// timer and the transition's completion.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/TSSWindow.h"
#include "display/DisplayWidget.h"
#include "package/ItemLabel.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/SkipReport.h"
#include "platform/Trace.h"
#include "slideshow/PictureLoader.h"
#include "slideshow/PictureSource.h"
#include "slideshow/PreviewPicture.h"
#include "slideshow/SlideEffect.h"
#include "slideshow/SlideTimerPolicy.h"
#include "sound/MediaPlayer.h"
#include "trans/Engine.h"
#include "trans/QtSynchronizer.h"

namespace app {

slideshow::SlideSources TSSWindow::Sources() {
  slideshow::SlideSources s;
  s.package = &package_;
  s.global_size_mode = settings_.Stretch;
  s.backdrop = &backdrop_.Backdrop;
  s.logo = backdrop_.LogoBitmap ? &*backdrop_.LogoBitmap : nullptr;
  s.logo_placement = backdrop_.Logo;
  s.load_picture = &slideshow::LoadFullPicture;
  if (!slide_loader_) {
    slide_loader_ =
        slideshow::MakeSlidePictureLoader(Image32->Bitmap().Width(), Image32->Bitmap().Height());
  }
  s.load_slide_picture = slide_loader_;
  s.load_slide_part = slideshow::MakeSlidePartLoader();
  s.random = [this](int n) { return Random(n); };
  s.gif_key_color = gfx::ColorToPixel(backdrop_.Settings.BackColor1);
  return s;
}

void TSSWindow::ShowFrameDirectly(const gfx::Bitmap32& frame) {
  const gfx::Rect all = frame.BoundsRect();
  Image32->CopyRect(all, frame, all);
  if (DualMonitor && SecondMonitorImage) {
    SecondMonitorImage->CopyRect(all, frame, all);
    SecondMonitorImage->Bitmap().CopyRect(0, 0, all, frame);
  }
}

void TSSWindow::RepaintDisplays() {
  Image32->Repaint();
  if (DualMonitor && SecondMonitorImage) SecondMonitorImage->Repaint();
}

void TSSWindow::ShowMediaBackdrop(gfx::Bitmap32& frame) {
  slideshow::DrawLogo(frame, backdrop_.LogoBitmap ? &*backdrop_.LogoBitmap : nullptr,
                      backdrop_.Logo);
  if (DualMonitor && SecondMonitorImage) {
    SecondMonitorImage->Bitmap().CopyRect(0, 0, frame.BoundsRect(), frame);
  }
  Image32->Bitmap().CopyRect(0, 0, frame.BoundsRect(), frame);
  RepaintDisplays();
}

bool TSSWindow::StartVideoSlide(int index, slideshow::ComposedSlide& slide) {
  platform::Trace(QStringLiteral("video slide start"));
  ShowMediaBackdrop(slide.frame);
  const package::SlideItemRecord& item = package_.items[index];
  const int mode = item.SizeMode == -1 ? settings_.Stretch : item.SizeMode;
  const bool mute = package_.trailer.MuteVideo;
  std::optional<slideshow::PreparedClip> prepared = coming_clip_->Take(index);
  if (prepared) package::DeleteTempFile(slide.temp_file);  // the prepared clip has its own copy
  const base::Status started = prepared ? video_->StartVideoSlide(mode, std::move(*prepared), mute)
                                        : video_->StartVideoSlide(mode, slide.temp_file, mute);
  if (!started.ok()) {
    slide.error = started.error();
    return false;
  }
  Timer->stop();
  settings_.DesktopStart = false;
  package_.trailer.DesktopStart = false;
  return true;
}

bool TSSWindow::StartFlashSlide(int index, slideshow::ComposedSlide& slide) {
  platform::Trace(QStringLiteral("flash slide start"));
  ShowMediaBackdrop(slide.frame);
  package::SlideItemRecord& item = package_.items[index];
  const int mode = item.SizeMode == -1 ? settings_.Stretch : item.SizeMode;
  if (const base::Status started =
          flash_->StartFlashSlide(item, mode, slide.temp_file, settings_.ExitMouseMove);
      !started.ok()) {
    slide.error = started.error();
    return false;
  }
  // The movie's file stays in the temporary folder for the player.
  settings_.DesktopStart = false;
  package_.trailer.DesktopStart = false;
  return true;
}

void TSSWindow::LoadGif(const std::string& file, display::DisplayWidget* target) {
  if (!gif_->LoadGif(QString::fromStdString(file))) return;  // the first frame stays
  slideshow::GifAnimation::Target t;
  t.gif_base = &composer_.GifBase;
  t.item_rect = composer_.ItemRect;
  t.back_color = gfx::ColorToPixel(backdrop_.Settings.BackColor1);
  t.show = [target](const gfx::Bitmap32& work) {
    target->Bitmap().CopyRect(0, 0, work.BoundsRect(), work);
    target->Repaint();
  };
  gif_->SetTarget(std::move(t));
}

void TSSWindow::LoadImage(int index, bool desktop_start) {
  platform::Trace(QStringLiteral("load slide %1").arg(index));
  gif_->StopGif();
  slideshow::RefreshBackdrop(backdrop_, [this](int n) { return Random(n); });
  const int frame_width = Image32->Bitmap().Width();
  const int frame_height = Image32->Bitmap().Height();
  // A slide composed ahead is used only when it is what composing it now would give (the
  // preparer checks the item, the size and the backdrop just refreshed).
  std::optional<slideshow::PreparedSlide> prepared;
  if (!desktop_start) {
    prepared = preparer_.Take(Sources(), index, frame_width, frame_height);
    if (prepared) {
      platform::Trace(QStringLiteral("slide %1 was prepared").arg(index));
    } else {
      // Composed now, on the worker all the same: the frame-sized work bitmaps of the
      // composition then live in one thread only.
      preparer_.Prepare(Sources(), index, frame_width, frame_height);
      prepared = preparer_.Take(Sources(), index, frame_width, frame_height);
    }
  }
  slideshow::ComposedSlide slide;
  if (prepared) {
    composer_.Adopt(std::move(prepared->composer));
    slide = std::move(prepared->slide);
  } else {
    slide = composer_.Compose(Sources(), index, desktop_start, frame_width, frame_height);
  }
  composer_.ReleasePicture();
  using Status = slideshow::ComposedSlide::Status;
  if (desktop_start && !slide.frame.Empty()) {
    Image32->Bitmap().CopyRect(0, 0, slide.frame.BoundsRect(), slide.frame);
  }
  if (slide.status == Status::kNoItem) return;
  if (slide.status == Status::kFailed) {
    // The previous slide stays; the show goes on at the normal interval.
    platform::ReportSkipped(package::ItemLabel(package::SlideItemRange(package_, index)),
                            "not shown", slide.error);
    return;
  }
  if (slide.status == Status::kMedia) {
    // A clip or movie that cannot play leaves the previous slide on screen.
    const bool started = slide.kind == slideshow::ItemKind::kFlash ? StartFlashSlide(index, slide)
                                                                   : StartVideoSlide(index, slide);
    // Opening a player waits in an event loop, where the run may have ended (a signal, a
    // key): its slides are freed then, and the clip must not outlive it.
    if (closing_) {
      if (video_->VideoPlaying()) video_->CloseVideo();
      if (slide.kind == slideshow::ItemKind::kVideo) package::DeleteTempFile(slide.temp_file);
      return;
    }
    if (!started) {
      platform::ReportSkipped(package::ItemLabel(package::SlideItemRange(package_, index)),
                              "not shown", slide.error);
      // A movie's file stays for its player as long as the run; a clip's goes with it.
      if (slide.kind == slideshow::ItemKind::kVideo) package::DeleteTempFile(slide.temp_file);
    }
    SkipNextTransition = false;
    return;
  }

  display::DisplayWidget* target = Image32;
  if (!desktop_start) {
    UseMainMonitor = DualMonitor ? !UseMainMonitor : true;
    target = UseMainMonitor || !SecondMonitorImage ? Image32 : SecondMonitorImage;
    target->BeginUpdate();
    target->Bitmap().CopyRect(0, 0, slide.frame.BoundsRect(), slide.frame);
    target->EndUpdate();
  }

  if (slide.kind == slideshow::ItemKind::kGif && !desktop_start) LoadGif(slide.temp_file, target);
  const int enter_sound = package_.items[index].EnterSoundIndex;
  if (enter_sound >= 0 && !settings_.Mute && !run_mode_.PreviewActive) LoadEnterSound(enter_sound);

  if (SkipNextTransition || run_mode_.PreviewActive) {
    ShowFrameDirectly(slide.frame);
    platform::Trace(QStringLiteral("slide shown at once"));
    gif_->AnimateGif();
  } else {
    const slideshow::SlideEffect chosen = slideshow::ChooseSlideEffect(
        package_.items[index], settings_.EffectList, settings_.EffectSpeed, width(),
        [this](int n) { return Random(n); });
    paints_at_transition_start_ = target->PaintCount();
    const trans::StartResult started =
        engine_->StartTransition(*target, slide.frame, chosen.effect, 9, chosen.steps,
                                 [this, target] { TraceTransitionEnd(*target); });
    if (started == trans::StartResult::kRunning) {
      platform::Trace(
          QStringLiteral("transition %1 started: %2 steps").arg(chosen.effect).arg(chosen.steps));
    } else {
      // Without an effect the frame is already on screen and no completion follows.
      gif_->AnimateGif();
    }
  }
  package::DeleteTempFile(slide.temp_file);
  SkipNextTransition = false;
}

slideshow::SlideTimerState TSSWindow::TimerState() const {
  slideshow::SlideTimerState s;
  s.item_count = package_.trailer.ItemCount;
  s.only_item_is_movie = slideshow::OnlyItemIsMovie(package_.items, s.item_count);
  s.slide_interval_ms =
      slideshow::ShownSlideInterval(package_.items, composer_.ShownItem, settings_.Seconds);
  s.preview = run_mode_.PreviewActive;
  s.presentation_paused = run_mode_.PresentationMode && !run_mode_.PresentationPlaying;
  s.video_playing = video_->VideoPlaying();
  s.transition_busy = engine_->TransitionBusy();
  // A movie whose player has not shown it yet gets its time from its first frame (one
  // that never shows counts as ended, which the movie's own watch handles).
  s.movie_unseen = flash_->FlashPlaying() && !flash_->MovieShown();
  return s;
}

void TSSWindow::ApplyTimerArming(const slideshow::TimerArming& arming) {
  if (arming.interval_ms) Timer->setInterval(*arming.interval_ms);
  switch (arming.action) {
    case slideshow::TimerArming::Action::kStop:
      Timer->stop();
      break;
    case slideshow::TimerArming::Action::kStart:
      Timer->start();
      break;
    case slideshow::TimerArming::Action::kKeep:
    case slideshow::TimerArming::Action::kStartAtMovieFrame:  // the movie's first frame does
      break;
  }
}

void TSSWindow::ChooseNextCounter() {
  if (!sequencer_) return;
  if (sequencer_->ChooseNextCounter()) {
    settings_.EffectList.clear();
    package_.strings.EffectList.clear();
  }
}

void TSSWindow::PrepareComingSlide() {
  if (!sequencer_ || run_mode_.PreviewActive) return;
  const int next = sequencer_->NextItem;
  const bool known = next >= 0 && next < static_cast<int>(package_.items.size());
  // A show of one slide never changes it; a backdrop painted anew for every slide would
  // make a frame composed now differ from the one due.
  const bool repainted =
      backdrop_.Settings.RedrawBackground && !backdrop_.Settings.DesktopBackground;
  if (known && package_.trailer.ItemCount > 1 && !repainted) {
    // At 4K the kept transition frames and a composition's decode buffers together are
    // what a show's memory peaks on: the frames give way to the composition and are made
    // again after it, long before the slide's change needs them.
    const int width = Image32->Bitmap().Width();
    const int height = Image32->Bitmap().Height();
    trans::Engine* engine = engine_.get();  // outlives the preparer's worker
    slideshow::SlidePreparer::Hooks hooks;
    hooks.before = [engine] { engine->ReleaseKeptFrames(); };
    hooks.after = [engine, width, height] { engine->MakeKeptFrames(width, height); };
    preparer_.Prepare(Sources(), next, width, height, std::move(hooks));
  } else {
    preparer_.Drop();
  }
  flash_->PrepareFor(known && slideshow::KindOfExtension(package_.items[next].FileExt) ==
                                  slideshow::ItemKind::kFlash,
                     settings_.ExitMouseMove);
  PrepareComingClip();
}

void TSSWindow::PrepareComingClip() {
  if (!sequencer_ || run_mode_.PreviewActive || closing_) return;
  const int next = sequencer_->NextItem;
  const bool known = next >= 0 && next < static_cast<int>(package_.items.size());
  // A single clip replays in its own player.
  if (!known || package_.trailer.ItemCount <= 1 ||
      slideshow::KindOfExtension(package_.items[next].FileExt) != slideshow::ItemKind::kVideo) {
    coming_clip_->Drop();
    return;
  }
  // Opening a clip takes the processors for a moment: a clip playing gets its first frame
  // first (its picture calls back here).
  if (video_->VideoPlaying() && !video_->PictureShown()) return;
  coming_clip_->Prepare(next, package_.items[next].FileExt);
}

void TSSWindow::TimerTimer() {
  if (closing_) return;
  if (engine_->TransitionAbort()) {
    FinishScreenSaver(true);
    return;
  }
  Timer->stop();
  timer_policy_.TimerStopped();
  gif_->StopGif();
  if (flash_->FlashPlaying()) {
    flash_->CloseAndStopFlash();
    RepaintDisplays();
  }
  // Only Next, Back or Play come here while a clip plays (its end stops it first): the
  // viewer asked for another slide, so the clip gives way.
  if (video_->VideoPlaying()) video_->CloseVideo();
  if (run_mode_.PreviewActive) {
    LoadPreviewImage();
  } else if (sequencer_) {
    LoadImage(sequencer_->NextItem, false);
  }
  if (closing_) return;  // ended while the slide loaded
  ChooseNextCounter();
  // A transition has the processors first; its end prepares the coming slide.
  if (!engine_->TransitionBusy()) PrepareComingSlide();
  ApplyTimerArming(timer_policy_.AfterSlide(TimerState()));
}

void TSSWindow::TraceTransitionEnd(const display::DisplayWidget& target) {
  // Frames the worker played and paints that reached the window: a pace measurement
  // compares these with the time between the two trace lines.
  platform::Trace(QStringLiteral("transition ended: %1 frames, %2 paints")
                      .arg(engine_->TransitionFrames())
                      .arg(target.PaintCount() - paints_at_transition_start_));
  PrepareComingSlide();
  RestartTimer();
}

void TSSWindow::RestartTimer() {
  platform::Trace(QStringLiteral("Restart Timer"));
  // A transition skipped by Next or Back finishes after the next one has started; that
  // one's own completion re-arms the timer.
  if (engine_->TransitionBusy()) return;
  ApplyTimerArming(slideshow::SlideTimerPolicy::AfterTransition(TimerState()));
  if (engine_->TransitionAbort()) {
    FinishScreenSaver(true);
    ShowExitBanner();
  } else {
    gif_->AnimateGif();
  }
}

void TSSWindow::LoadPreviewImage() {
  const std::optional<QImage> picture =
      slideshow::LoadPreviewPicture(QFile::encodeName(start_.package_path).toStdString());
  if (!picture) return;  // stays black
  Image32->hide();
  PrImage->setPixmap(QPixmap::fromImage(*picture));
  PrImage->setGeometry(rect());
  PrImage->show();
}

}  // namespace app
