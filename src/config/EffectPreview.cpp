/*
 * Plays the selected effect in a small framed display, using a transition engine of its own. Start
 * paints both pictures once and shows the second. A click aborts the running transition and marks
 * a preview as pending. Each 200 ms tick starts at most one transition, and only when the engine
 * is idle, then switches the target picture. Stop halts the timer and drops the pending mark, and
 * once any transition has started it also aborts and stops the engine.
 */
#include "config/EffectPreview.h"

#include <QTimer>

#include "config/PreviewPictures.h"
#include "display/DisplayWidget.h"
#include "trans/Engine.h"
#include "trans/QtSynchronizer.h"

namespace config {

EffectPreview::EffectPreview(std::function<int()> selected_effect, QWidget* parent)
    : QFrame(parent), selected_effect_(std::move(selected_effect)) {
  setObjectName(QStringLiteral("Panel3"));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  // One pixel of frame line on each side, with the display placed at (1, 1) inside it.
  setFixedSize(kPreviewWidth + 2, kPreviewHeight + 2);
  ImgPreviewTrans = new display::DisplayWidget(this);
  ImgPreviewTrans->setObjectName(QStringLiteral("ImgPreviewTrans"));
  ImgPreviewTrans->setGeometry(1, 1, kPreviewWidth, kPreviewHeight);
  ImgPreviewTrans->SetBackground(Qt::black);
  tmrPreviewTrans = new QTimer(this);
  tmrPreviewTrans->setObjectName(QStringLiteral("tmrPreviewTrans"));
  tmrPreviewTrans->setInterval(kIntervalMs);
  connect(tmrPreviewTrans, &QTimer::timeout, this, [this] { tmrPreviewTransTimer(); });
  sync_ = std::make_unique<trans::QtSynchronizer>();
  // The engine is built from the synchronizer; sync_ is declared first, so it is destroyed after
  // the engine that refers to it.
  engine_ = std::make_unique<trans::Engine>(*sync_);
}

EffectPreview::~EffectPreview() { Stop(); }

void EffectPreview::Start() {
  if (ImgPT1.Empty()) {
    ImgPT1 = PaintCloudySky();
    ImgPT2 = PaintSunsetOverWater();
  }
  ImgPreviewTrans->Bitmap() = ImgPT2;
  ImgPreviewTrans->Changed();
  tmrPreviewTrans->start();
}

void EffectPreview::Stop() {
  tmrPreviewTrans->stop();
  PreviewPending_ = false;
  // If no transition has ever been started, the engine has nothing to end.
  if (started_count_ == 0) return;
  // A preview still running needs this thread for its copies until it has ended.
  engine_->SetTransitionAbort(true);
  engine_->Stop();
}

void EffectPreview::lbEffectsClick() {
  engine_->SetTransitionAbort(true);
  PreviewPending_ = true;
}

void EffectPreview::tmrPreviewTransTimer() {
  if (engine_->TransitionBusy() || !PreviewPending_) return;
  const int effect = selected_effect_ ? selected_effect_() : 0;
  if (effect <= 0) return;
  PreviewPending_ = false;
  // PreviewToggle starts false, so the first preview plays ImgPT1 over the ImgPT2 that Start
  // showed, and the next one plays ImgPT2 again.
  const gfx::Bitmap32& frame = PreviewToggle ? ImgPT2 : ImgPT1;
  ++started_count_;
  last_started_effect_ = effect;
  // No completion handler: the next tick looks at TransitionBusy.
  (void)engine_->StartTransition(*ImgPreviewTrans, frame, effect, kFrameDelayMs, kSteps, nullptr);
  PreviewToggle = !PreviewToggle;
}

}  // namespace config
